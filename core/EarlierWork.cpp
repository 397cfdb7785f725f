#include "core/EarlierWork.h"

#include "core/AppException.h"
#include "core/Dialogs.h"
#include "core/Translations.h"

#include <QSaveFile>

bool writeEarlierWorkFile(const QString& path, const QStringList& entries, QString* error)
{
    QByteArray bytes;
    for (const QString& entry : entries)
        bytes += entry.toUtf8() + "\r\n";
    // QSaveFile writes beside the target and renames; a failed write leaves no part behind.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

void reportEarlierWorkNotWritten(const QStringList& entries, const QString& error)
{
    const QString text = trFmt(QStringLiteral("msg011b"), {error, entries.join(QLatin1Char('\n'))});
    if (shutdownReportSinkSet()) {
        reportDuringShutdown(text);
        return;
    }
    dialogs().messageBox(DlgIcon::Warning, ::tr(QStringLiteral("msg011")), text, {DlgButton::Ok});
}
