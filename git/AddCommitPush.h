#pragma once
#include <QString>

// The three texts of the add-commit-push window as the member left them.
struct CommitTexts {
    QString addWhat;
    QString title;
    QString description; // the memo's text, line breaks kept
};

// What the add-commit-push window needs of the main window. Each companion window gets such a
// narrow interface of its own instead of reaching for the main window itself; the main window's
// side implements it, tests fake it.
class AddCommitPushHost {
public:
    virtual ~AddCommitPushHost() = default;
    // Redraws the main window, which the add-commit-push window covered, now rather than after the
    // command that follows.
    virtual void repaintMainWindow() = 0;
};
