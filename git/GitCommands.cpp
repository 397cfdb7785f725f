/*
 * Builds the argument texts the everyday Git scripts receive and checks what the member typed for
 * a commit. The signature hashes signer, userMagic and the local time read as UTC seconds. Every
 * script word passes through quotedScriptWord, which hands it to platform::quoteBatchWord.
 * pathsGitNamed narrows a revert's paths to those git's NUL-separated output names.
 */
#include "git/GitCommands.h"

#include "core/TextTrim.h"
#include "platform/Process.h"

#include <QCryptographicHash>
#include <QTimeZone>

namespace {
const QString quote = QStringLiteral("\"");
}

qint64 localSecondsAsUtc(const QDateTime& localNow)
{
    const QTime t = localNow.time();
    // Rebuilding the time from hour, minute and second drops the milliseconds; read as UTC, local
    // 10:00:00.7 gives that day's 10:00:00 UTC seconds, whatever the offset.
    return QDateTime(localNow.date(), QTime(t.hour(), t.minute(), t.second()), QTimeZone::utc()).toSecsSinceEpoch();
}

QString commitSignature(const QString& signer, const QString& userMagic, const QDateTime& localNow)
{
    const QString seconds = QString::number(localSecondsAsUtc(localNow));
    const QByteArray digest =
        QCryptographicHash::hash((signer + userMagic + seconds).toUtf8(), QCryptographicHash::Md5).toHex();
    return QStringLiteral("{") + signer + QLatin1Char(':') + QString::fromLatin1(digest) + QLatin1Char(':') + seconds
        + QStringLiteral("} ");
}

bool commitMessageFits(const QString& trimmedMessage)
{
    // The limit counts UTF-8 bytes, not characters: 25 "é" (50 bytes) fit, 26 do not.
    return !trimmedMessage.isEmpty() && trimmedMessage.toUtf8().size() <= 50;
}

QString joinedDescription(const QString& memoText)
{
    QString text = memoText;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.remove(QLatin1Char('\r'));
    return trimCtl(text);
}

QString unescapedCommitText(const QString& checkedText)
{
    QString text = checkedText;
    text.replace(QStringLiteral("\\\""), quote);
    return text;
}

QString commitArgument(const QString& signedMessage)
{
    return quotedScriptWord(signedMessage);
}

QString addCommitPushArgument(const QString& addWhat, const QString& title, const QString& signedDescription)
{
    return quotedScriptWord(addWhat) + QLatin1Char(' ') + quotedScriptWord(title) + QLatin1Char(' ')
        + quotedScriptWord(signedDescription);
}

QString quotedScriptWord(const QString& text)
{
    return platform::quoteBatchWord(text);
}

QString revertPath(const QString& fullPath, const QString& repoFolder)
{
    // For example "/r/a/b.txt" below "/r/a/" gives "b.txt".
    return fullPath.startsWith(repoFolder) ? fullPath.mid(repoFolder.size()) : fullPath;
}

QStringList pathsGitNamed(const QString& output, const QStringList& paths)
{
    QStringList named;
    for (QString entry : output.split(QChar(u'\0'))) {
        // The captured output ends its one line with CR LF.
        if (entry.endsWith(QLatin1String("\r\n")))
            entry.chop(2);
        if (entry.isEmpty())
            continue;
        // One entry that is none of the paths means the output is not a list of names.
        if (!paths.contains(entry))
            return paths;
        named.append(entry);
    }
    // Walking `paths` keeps their order and lists each at most once, however often git named it.
    QStringList inOrder;
    for (const QString& path : paths)
        if (named.contains(path))
            inOrder.append(path);
    return inOrder;
}

QString revertFilesArgument(const QString& commitId, const QStringList& paths)
{
    // Each path adds its own leading blank, so two blanks follow the id; with no paths the text
    // ends in one blank.
    QString argument = commitId + QLatin1Char(' ');
    for (const QString& path : paths)
        argument += QLatin1Char(' ') + quotedScriptWord(path);
    return argument;
}

QString extraArgument(const QString& folder, const QString& file)
{
    return quotedScriptWord(folder) + QLatin1Char(' ') + quotedScriptWord(file);
}
