#pragma once
#include <QString>

class GitContext;
struct SettingsValues;

// The data-folder question: when `folder` lies outside the data folder and the settings ask for the
// warning, asks whether to stop. True: go on.
[[nodiscard]] bool checkIfNotInWatchFolder(const SettingsValues& settings, const QString& folder);

// The checks the Git commands make before they start their script, and the member's key for a
// repository.
class GitGuards {
public:
    explicit GitGuards(GitContext& context) : context_(context) {}

    // Asks, when the selected folder lies outside the data folder, whether to stop; true: go on.
    [[nodiscard]] bool checkIfNotInWatchFolder();
    // A repository folder whose configuration names a remote needs the member's key; false: stop.
    [[nodiscard]] bool checkRemoteAndKeys(const QString& repoName);
    // Copies the member's key for the repository to ".zav-sshpriv-key"; with `setUser`, sets the
    // repository's Git user name to the member's full name. False when no key is in place.
    [[nodiscard]] bool prepareMemberKey(const QString& repoName, bool setUser);
    // For the push, pull and add-commit-push commands: the repository of the selected folder, after
    // the running-script and data-folder guards; empty when the command stops there.
    [[nodiscard]] QString repoOfSelectedFolder();

private:
    GitContext& context_;
};
