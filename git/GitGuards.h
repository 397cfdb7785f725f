#pragma once
#include "git/RepoModel.h"

#include <QString>

class GitContext;
struct SettingsValues;

// The data-folder question: when `folder` lies outside the data folder and the settings ask for the
// warning, asks whether to stop. True: go on.
[[nodiscard]] bool checkIfNotInWatchFolder(const SettingsValues& settings, const QString& folder);

// The checks the Git commands make before they start their script, and the member's key and
// identity for a repository.
class GitGuards {
public:
    explicit GitGuards(GitContext& context) : context_(context) {}

    // Asks, when the selected folder lies outside the data folder, whether to stop; true: go on.
    [[nodiscard]] bool checkIfNotInWatchFolder();
    // A repository whose configuration names a remote needs the member's key; false: stop. `repo` is
    // the repository looked up from the selected folder, which may lie anywhere inside it; outside
    // every repository the command stops without a word.
    [[nodiscard]] bool checkRemoteAndKeys(const RepoLocation& repo);
    // Copies the member's key for the repository to ".zav-sshpriv-key"; with `identityFolder` (a
    // repository's folder), also writes the member's identity there and logs what git said. False
    // when no key is in place.
    [[nodiscard]] bool prepareMemberKey(const QString& repoName, const QString& identityFolder = QString());
    // Writes the member's identity into the repository at `folder` (ending with "/"), so that the
    // member can commit on a machine where Git knows nobody: the full name as "user.name", and, when
    // Git has no "user.email" for the repository from any of its settings, placeholderCommitEmail().
    // Returns what git printed (nothing when all went well).
    QString writeMemberIdentity(const QString& folder);
    // For the push, pull and add-commit-push commands: the repository of the selected folder, after
    // the running-script and data-folder guards; not found when the command stops there.
    [[nodiscard]] RepoLocation repoOfSelectedFolder();

private:
    GitContext& context_;
};
