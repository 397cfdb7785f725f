#pragma once
#include <QString>

class WorkContext;

// Locks and unlocks of files and whole repositories at the coordination service, and the four
// Work-page commands that ask for them.
class LockCommands {
public:
    explicit LockCommands(WorkContext& context) : context_(context) {}

    // Puts locks on (or removes them from) `paths` below the repository: "|"-joined, "*" for the
    // whole repository. A reply holding "rror:" is logged; with `show` the reply is shown whatever
    // it says. Without a repository name "msg059" is shown and nothing is sent. True when the
    // request was sent.
    bool addRemoveFileLocks(const QString& repoName, const QString& paths, bool remove, bool show);

    // The files selected in the list: locked, or unlocked with `remove`.
    void lockSelectedFiles(bool remove);
    // The repository of the folder selected in the tree, after the member confirmed: locked whole,
    // or with `remove` the member's locks and engagements in it taken away.
    void lockSelectedRepository(bool remove);

private:
    // The repository of the folder selected in the tree; false when its hook names another
    // organisation (the member is told) and the command must stop.
    bool lookUpSelectedFolder(QString& repoName);
    void logEvent(const QString& line);

    WorkContext& context_;
};
