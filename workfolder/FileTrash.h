#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// What became of the files sent to the trash.
struct TrashOutcome {
    struct Refusal {
        QString path;
        QString reason; // the system's text
    };
    QStringList moved;      // in the order given
    QList<Refusal> refused; // each of these is still where it was
};

// Moves files to the member's trash (the freedesktop trash, where the desktop's file manager shows
// and restores them). Nothing is ever deleted for good: a file the trash does not take stays where it
// is and is listed as refused.
[[nodiscard]] TrashOutcome moveFilesToTrash(const QStringList& paths);

// Makes sure the member's own trash folder ("Trash" in the XDG data folder) exists. Without it Qt
// 6.4 builds a "files" and "info" folder in the current working folder and moves the files there.
// False, with the reason, when it cannot be made.
[[nodiscard]] bool ensureHomeTrash(QString* reason);
