#include "tests/support/FakeGitHostScripts.h"

#include "tests/support/TempInstall.h"

#include <QFile>

namespace {

// Every word NUL-terminated, each run closed by an RS byte (\036): the arguments; the shell's own
// command line, which is what ps shows every user; the secrets of its environment.
const QByteArray recordRun =
    "for a; do printf '%s\\0' \"$a\"; done >>\"$0.args\"\nprintf '\\036' >>\"$0.args\"\n"
    "{ cat \"/proc/$$/cmdline\"; printf '\\036'; } >>\"$0.cmdline\"\n"
    "{ [ -z \"${DUV_GITHOST_TOKEN+set}\" ] || printf 'DUV_GITHOST_TOKEN=%s\\0' \"$DUV_GITHOST_TOKEN\"\n"
    "  [ -z \"${DUV_WEBHOOK_SECRET+set}\" ] || printf 'DUV_WEBHOOK_SECRET=%s\\0' \"$DUV_WEBHOOK_SECRET\"\n"
    "  printf '\\036'; } >>\"$0.env\"\n";

QString shellQuoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

QString FakeGitHostScripts::file(const QString& batName, const char* suffix) const
{
    QString base = batName;
    if (base.endsWith(QLatin1String(".bat")))
        base.chop(4);
    return dir_ + base + QLatin1String(suffix);
}

bool FakeGitHostScripts::install(const QString& batName, const QByteArray& output, const QByteArray& before) const
{
    const QString script = file(batName, ".sh");
    const QByteArray body = recordRun + before + "\ncat \"$0.out\"\n";
    return TempInstall::writeFile(script, body) && setOutput(batName, output);
}

bool FakeGitHostScripts::setOutput(const QString& batName, const QByteArray& output) const
{
    return TempInstall::writeFile(file(batName, ".sh.out"), output);
}

QList<QStringList> FakeGitHostScripts::runs(const QString& batName) const
{
    return records(batName, ".sh.args");
}

QList<QStringList> FakeGitHostScripts::commandLines(const QString& batName) const
{
    return records(batName, ".sh.cmdline");
}

QList<QStringList> FakeGitHostScripts::secrets(const QString& batName) const
{
    return records(batName, ".sh.env");
}

QList<QStringList> FakeGitHostScripts::records(const QString& batName, const char* suffix) const
{
    QFile record(file(batName, suffix));
    if (!record.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> result;
    QList<QByteArray> chunks = record.readAll().split('\036');
    chunks.removeLast(); // after the last run's separator
    for (const QByteArray& chunk : std::as_const(chunks)) {
        QStringList args = QString::fromUtf8(chunk).split(QChar(0));
        args.removeLast(); // after the last word's NUL, or the one empty piece of a run without any
        result.append(args);
    }
    return result;
}

QByteArray FakeGitHostScripts::waitFor(const QString& file)
{
    return "while [ ! -e " + shellQuoted(file).toUtf8() + " ]; do sleep 0.02; done\n";
}
