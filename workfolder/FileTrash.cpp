/*
 * Sends files to the member's trash, first making sure the home trash folder exists so that the
 * moves go there. It then reports for each file whether it moved or was refused.
 */
#include "workfolder/FileTrash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

bool ensureHomeTrash(QString* reason)
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty()) {
        *reason = QStringLiteral("no data folder is known for the trash");
        return false;
    }
    const QString trash = dataHome + QStringLiteral("/Trash");
    // mkpath also succeeds when the folder already exists; the isDir check rejects a plain file
    // sitting at that path.
    if (!QDir().mkpath(trash) || !QFileInfo(trash).isDir()) {
        *reason = QStringLiteral("the trash folder %1 cannot be made").arg(QDir::toNativeSeparators(trash));
        return false;
    }
    return true;
}

TrashOutcome moveFilesToTrash(const QStringList& paths)
{
    TrashOutcome outcome;
    if (paths.isEmpty())
        return outcome;
    QString reason;
    if (!ensureHomeTrash(&reason)) {
        // Without the trash folder nothing is tried: each path is refused with the same reason.
        for (const QString& path : paths)
            outcome.refused.append({path, reason});
        return outcome;
    }
    for (const QString& path : paths) {
        QFile file(path);
        if (file.moveToTrash())
            outcome.moved.append(path);
        else
            outcome.refused.append({path, file.errorString()});
    }
    return outcome;
}
