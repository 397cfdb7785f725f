/*
 * Turns the list of repositories with unpushed work into a file beside the executable. When the
 * write fails, the member gets the list and the reason, or the text goes to the shutdown report
 * sink when one is set.
 */
#include "core/EarlierWork.h"

#include "core/AppException.h"
#include "core/Dialogs.h"
#include "core/Translations.h"

#include "platform/Paths.h"
#include "platform/SecretFile.h"

bool writeEarlierWorkFile(const QString& path, const QStringList& entries, QString* error)
{
    QByteArray bytes;
    // Every entry ends in CR LF, the last one included, so the entries "a" and "b" give the bytes
    // "a\r\nb\r\n".
    for (const QString& entry : entries)
        bytes += entry.toUtf8() + "\r\n";
    return platform::writeFileWhole(path, bytes, error);
}

void saveEarlierWork(const QStringList& entries)
{
    QString error;
    if (!writeEarlierWorkFile(platform::Paths::besideExe(QStringLiteral("earlierwork.txt")), entries, &error))
        reportEarlierWorkNotWritten(entries, error);
}

void reportEarlierWorkNotWritten(const QStringList& entries, const QString& error)
{
    const QString text = trFmt(QStringLiteral("msg011b"), {error, entries.join(QLatin1Char('\n'))});
    // This is checked before any dialog, so while a sink is set no message box opens.
    if (shutdownReportSinkSet()) {
        reportDuringShutdown(text);
        return;
    }
    dialogs().messageBox(DlgIcon::Warning, ::tr(QStringLiteral("msg011")), text, {DlgButton::Ok});
}
