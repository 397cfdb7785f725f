#pragma once
#include "git/RepoModel.h"

#include <QString>

class GitContext;

// The everyday Git commands of the folder menu on the selected folder: add, commit,
// add-commit-push, push and pull. Each runs its guards, asks what it needs and ends by starting its
// script, whose end judges it (BatchCompletion).
class RepoCommands {
public:
    explicit RepoCommands(GitContext& context) : context_(context) {}

    void add();
    void commit();
    void addCommitPush();
    void push();
    void pull();

    // The commit signature of `signer` at the injected clock's time ("{signer:md5:seconds} ").
    [[nodiscard]] QString signatureOf(const QString& signer) const;

private:
    // The repository of the selected folder once the guards passed: no script running, the data
    // folder, (with `checkHook`) its pre-push hook, nobody else engaged in it, the member's key.
    // Not found when the command stops.
    [[nodiscard]] RepoLocation readyRepo(bool checkHook);

    GitContext& context_;
};
