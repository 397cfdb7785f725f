#include "platform/Process.h"

#include "platform/Paths.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

ResolvedProgram resolveProgram(const QString& exeOrName)
{
    ResolvedProgram result;
    const qsizetype slash = exeOrName.lastIndexOf(QLatin1Char('/'));
    const QString fileName = exeOrName.mid(slash + 1);
    if (fileName.endsWith(QLatin1String(".bat"), Qt::CaseInsensitive)) {
        QString base = fileName.chopped(4);
        while (base.startsWith(QLatin1Char('\\')))
            base.remove(0, 1);
        const QString folder = slash >= 0 ? exeOrName.left(slash + 1) : Paths::exeDir();
        result.file = folder + base + QStringLiteral(".sh");
        result.program = QStringLiteral("/bin/sh");
        result.leading = QStringList{result.file};
        result.script = true;
        return result;
    }
    if (slash < 0 && fileName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
        const QString name = fileName.chopped(4);
        // Windows names are written in any case; the programs here are lower-case.
        QString found = QStandardPaths::findExecutable(name);
        if (found.isEmpty())
            found = QStandardPaths::findExecutable(name.toLower());
        result.program = found.isEmpty() ? name : found;
        result.file = result.program;
        return result;
    }
    result.program = exeOrName;
    result.file = exeOrName;
    return result;
}

QStringList splitBatchArguments(const QString& text)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            qsizetype run = 1;
            while (i + run < text.size() && text.at(i + run) == QLatin1Char('\\'))
                ++run;
            const bool beforeQuote = i + run < text.size() && text.at(i + run) == QLatin1Char('"');
            // Only backslashes in front of a double quote escape anything; the others stay as typed.
            word += QString(beforeQuote ? run / 2 : run, QLatin1Char('\\'));
            inWord = true;
            i += run - 1;
            if (beforeQuote && run % 2 != 0) {
                word += QLatin1Char('"');
                ++i;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

QString quoteBatchWord(const QString& text)
{
    QString quoted(QLatin1Char('"'));
    qsizetype backslashes = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted += QString(backslashes * 2 + 1, QLatin1Char('\\'));
        } else {
            quoted += QString(backslashes, QLatin1Char('\\'));
        }
        backslashes = 0;
        quoted += c;
    }
    // The closing quote must stay a quote: backslashes in front of it are doubled.
    quoted += QString(backslashes * 2, QLatin1Char('\\'));
    quoted += QLatin1Char('"');
    return quoted;
}

QProcessEnvironment childEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.remove(QStringLiteral("LANGUAGE"));
    env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    return env;
}

void prepareChildProcess(QProcess& process)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessEnvironment(childEnvironment());
    // A session of its own: no controlling terminal, so an ssh asking for a passphrase fails at
    // once instead of waiting on the terminal the client was started from.
    // A pipe of 256 kB in place of 64 kB: a script that prints a lot is read in a quarter of the
    // turns, each waking it and the client; what one read takes stays small beside its output.
    process.setChildProcessModifier([] {
        ::setsid();
        (void)::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 256 * 1024);
    });
}

void endProcessTree(QProcess& process, int graceMs)
{
    const qint64 pid = process.processId();
    if (pid <= 0 || process.state() == QProcess::NotRunning) {
        process.waitForFinished(0);
        return;
    }
    // The child made a session of its own, so its process id names its group.
    const pid_t group = static_cast<pid_t>(pid);
    ::kill(-group, SIGTERM);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < graceMs) {
        process.waitForFinished(20); // reaps the script itself; its children are reaped by init
        if (::kill(-group, 0) != 0 && errno == ESRCH)
            return;
    }
    ::kill(-group, SIGKILL);
    process.kill();
    process.waitForFinished(-1);
}

QString joinCapturedLines(const QByteArray& output)
{
    if (output.isEmpty())
        return QString();
    QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast(); // the text ended with a line feed
    QString joined;
    joined.reserve(output.size() + lines.size());
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        joined += line;
        joined += QLatin1String("\r\n");
    }
    return joined;
}

} // namespace platform
