#include "tests/support/LongHistory.h"

#include <QByteArray>
#include <QDir>
#include <QProcess>

namespace {
constexpr qint64 firstSecond = 1600000000;

QString run(const QString& folder, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess git;
    git.setWorkingDirectory(folder);
    git.setProcessChannelMode(QProcess::MergedChannels);
    git.start(QStringLiteral("git"), arguments);
    if (!git.waitForStarted(30000))
        return QStringLiteral("git cannot start: ") + git.errorString();
    if (!input.isEmpty()) {
        git.write(input);
        git.closeWriteChannel();
    }
    if (!git.waitForFinished(300000)) {
        git.kill();
        git.waitForFinished(5000);
        return QStringLiteral("git ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(" did not end");
    }
    if (git.exitStatus() != QProcess::NormalExit || git.exitCode() != 0)
        return QStringLiteral("git ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ")
            + QString::fromUtf8(git.readAll());
    return {};
}
} // namespace

QString longHistorySignature(int number)
{
    if (number % 10 != 0)
        return {};
    return QStringLiteral("{Ann Lee:%1:%2}")
        .arg(QString::fromLatin1(QByteArray::number(number * 2654435761ULL, 16).rightJustified(32, '0')))
        .arg(firstSecond + number);
}

QString longHistoryAuthor(int number)
{
    return number % 2 ? QStringLiteral("Zoë Ünal") : QStringLiteral("Ann Lee");
}

QString longHistoryMessage(int number)
{
    const QString n = QString::number(number);
    if (number % 10 == 0)
        return longHistorySignature(number) + QStringLiteral(" Signed change ") + n + QStringLiteral("\n\nChecked by the service\n");
    if (number % 7 == 0)
        return QStringLiteral("Left ") + n + QStringLiteral(" | right\n");
    return QStringLiteral("Change ") + n + QStringLiteral(" of the work\n\nA body line for commit ") + n
        + QStringLiteral(" with größe ✓\n");
}

QString makeLongHistory(const QString& folder, int count)
{
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot make ") + folder;
    if (QString error = run(folder, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        !error.isEmpty())
        return error;
    QByteArray stream;
    stream.reserve(qsizetype(count) * 260);
    for (int i = 1; i <= count; ++i) {
        const QByteArray message = longHistoryMessage(i).toUtf8();
        const QByteArray author = longHistoryAuthor(i).toUtf8();
        const QByteArray when = QByteArray::number(firstSecond + qint64(i) * 60) + " +0100\n";
        const QByteArray content = QByteArray::number(i) + '\n';
        stream += "commit refs/heads/main\nmark :" + QByteArray::number(i) + '\n';
        stream += "author " + author + " <member@example.com> " + when;
        stream += "committer " + author + " <member@example.com> " + when;
        stream += "data " + QByteArray::number(message.size()) + '\n' + message;
        if (i > 1)
            stream += "from :" + QByteArray::number(i - 1) + '\n';
        stream += "M 644 inline f" + QByteArray::number(i % 100) + ".txt\ndata " + QByteArray::number(content.size())
            + '\n' + content + '\n';
    }
    return run(folder, {QStringLiteral("fast-import"), QStringLiteral("--quiet")}, stream);
}
