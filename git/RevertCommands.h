#pragma once
#include <QString>

class GitContext;

// The commands that take the selected repository, or chosen files of it, back to the commit picked
// in the log, and the optional extra scripts. Each runs its guards and ends by starting its script,
// whose end is judged like every Git script's (BatchCompletion).
class RevertCommands {
public:
    explicit RevertCommands(GitContext& context) : context_(context) {}

    // The whole repository of the selected folder (its own folder or one inside it) back to the
    // picked commit, after a confirmation. The repository counts as modified as soon as the script
    // has started; the pick stays for further reverts.
    void revertVersion();
    // The files selected in the list back to the picked commit, named by their paths below the
    // repository folder; without a picked commit the history is shown so that the member can pick
    // one. Files whose content the commit's would replace are named in a question first.
    void revertFiles();
    // "gExtra<number>.bat" (1 to 3) on the selected folder and file, with the repository's private
    // key fetched from the service first; a script that is not installed is told with "msg076".
    void extra(int number);

private:
    // Asks, naming them, before files of the repository whose content differs from the commit's
    // are replaced (what was not committed of them would be lost); true: go on. `paths` are below
    // the repository folder.
    [[nodiscard]] bool confirmReplacing(const QString& repoFolder, const QString& commitId, const QStringList& paths);
    // Tells the member with "msg076" when the script is not installed; true when it is.
    [[nodiscard]] bool scriptInstalled(const QString& script);
    // The repository's private key from the service into ".zav-sshpriv-key"; an empty or error reply
    // leaves the file as it was.
    void fetchPrivateKey(const QString& repoName);

    GitContext& context_;
};
