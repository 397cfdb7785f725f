#pragma once
#include <QString>

class GitContext;

// The commands that take the selected repository, or chosen files of it, back to the commit picked
// in the log, and the optional extra scripts. Each runs its guards and ends by starting its script,
// whose end is judged like every Git script's (BatchCompletion).
class RevertCommands {
public:
    explicit RevertCommands(GitContext& context) : context_(context) {}

    // The whole repository back to the picked commit, after a confirmation. The folder counts as
    // modified and the picked id is used up as soon as the script has started.
    void revertVersion();
    // The files selected in the list back to the picked commit; without a picked commit the
    // history is shown so that the member can pick one.
    void revertFiles();
    // "gExtra<number>.bat" (1 to 3) on the selected folder and file, with the repository's private
    // key fetched from the service first; a script that is not installed is told with "msg076".
    void extra(int number);

private:
    // Tells the member with "msg076" when the script is not installed; true when it is.
    [[nodiscard]] bool scriptInstalled(const QString& script);
    // The repository's private key from the service into ".zav-sshpriv-key"; an empty or error reply
    // leaves the file as it was.
    void fetchPrivateKey(const QString& repoName);

    GitContext& context_;
};
