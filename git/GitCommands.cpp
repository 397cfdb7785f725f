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
    return platform::quoteBatchWord(signedMessage);
}

QString addCommitPushArgument(const QString& addWhat, const QString& title, const QString& signedDescription)
{
    return platform::quoteBatchWord(addWhat) + QLatin1Char(' ') + platform::quoteBatchWord(title) + QLatin1Char(' ')
        + platform::quoteBatchWord(signedDescription);
}
