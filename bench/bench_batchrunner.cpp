// A Git script printing 50 MB run through the main window's batch runner to its completion, side by
// side with the same script piped to cat by the shell. Prints time and peak memory of both and their
// ratio.
#include "git/BatchRunner.h"
#include "git/BatchRun.h"
#include "git/Scripts.h"
#include "tests/support/TempInstall.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 outputBytes = 50LL * 1024 * 1024;
constexpr int rounds = 3;

const QByteArray printingScript = "yes 'remote: Counting objects: 100% (12345/12345), done. 0123456789' | head -c "
    + QByteArray::number(outputBytes) + "\n";

// A value of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when it cannot be read.
qint64 statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts a new peak: the kernel's high-water mark of the resident set is set back to the current size.
void resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

struct Figures {
    double ms = 0;
    qint64 peakKb = 0; // memory the run needed on top of what the process held before
};

Figures runThroughRunner(BatchRunner& runner, const QString& folder)
{
    Figures f;
    qint64 received = -1;
    resetPeak();
    const qint64 before = statusKb("VmRSS");
    QElapsedTimer clock;
    clock.start();
    BatchRun run;
    run.script = scripts::push;
    run.folder = folder;
    runner.start(run, [&](const BatchRun& finished) { received = finished.output.size(); });
    while (received < 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    f.ms = clock.nsecsElapsed() / 1e6;
    f.peakKb = statusKb("VmHWM") - before;
    if (received != outputBytes)
        std::fprintf(stderr, "runner delivered %lld characters, expected %lld\n", static_cast<long long>(received),
                     static_cast<long long>(outputBytes));
    return f;
}

// The peak is measured by /usr/bin/time (the largest of the shell, yes, head and cat): a child
// forked from this process would carry this process's own pages into its figure.
Figures runThroughCat(const QString& script, const QString& timeProgram)
{
    Figures f;
    const QStringList pipeline{QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("/bin/sh \"$0\" | cat >/dev/null"), script};
    QProcess shell;
    QElapsedTimer clock;
    clock.start();
    if (timeProgram.isEmpty())
        shell.start(pipeline.first(), pipeline.mid(1));
    else
        shell.start(timeProgram, QStringList{QStringLiteral("-f"), QStringLiteral("%M")} + pipeline);
    shell.waitForFinished(-1);
    f.ms = clock.nsecsElapsed() / 1e6;
    const QList<QByteArray> lines = shell.readAllStandardError().trimmed().split('\n');
    f.peakKb = timeProgram.isEmpty() ? -1 : lines.last().trimmed().toLongLong();
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    TempInstallOptions options;
    options.languages = QStringList{};
    options.extraFiles.insert(QStringLiteral("gPush.sh"), printingScript);
    TempInstall install(options);
    if (!install.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(install.errorString()));
        return 1;
    }
    BatchRunner batchRunner;

    const QString timeProgram = QFileInfo(QStringLiteral("/usr/bin/time")).isExecutable() ? QStringLiteral("/usr/bin/time") : QString();
    QList<Figures> runner, cat;
    for (int i = 0; i < rounds; ++i) {
        runner.append(runThroughRunner(batchRunner, install.dataDir()));
        cat.append(runThroughCat(install.exeFile(QStringLiteral("gPush.sh")), timeProgram));
    }
    auto bestMs = [](const QList<Figures>& all) {
        return std::min_element(all.begin(), all.end(), [](const Figures& a, const Figures& b) { return a.ms < b.ms; })->ms;
    };
    auto maxPeak = [](const QList<Figures>& all) {
        return std::max_element(all.begin(), all.end(), [](const Figures& a, const Figures& b) { return a.peakKb < b.peakKb; })->peakKb;
    };
    const double runnerMs = bestMs(runner), catMs = bestMs(cat);
    std::printf("A script printing %lld MB, best of %d runs\n", static_cast<long long>(outputBytes >> 20), rounds);
    std::printf("%-34s %10s %16s\n", "", "time ms", "peak memory MB");
    std::printf("%-34s %10.1f %16.1f\n", "batch runner to its completion", runnerMs, maxPeak(runner) / 1024.0);
    if (timeProgram.isEmpty())
        std::printf("%-34s %10.1f %16s\n", "sh script | cat >/dev/null", catMs, "n/a (no /usr/bin/time)");
    else
        std::printf("%-34s %10.1f %16.1f\n", "sh script | cat >/dev/null", catMs, maxPeak(cat) / 1024.0);
    std::printf("ratio runner / cat: %.2f\n", catMs > 0 ? runnerMs / catMs : 0.0);
    std::printf("(runner memory: growth of the client's resident set; cat: the largest child process)\n");
    return 0;
}
