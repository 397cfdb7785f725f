// A Git script printing 50 MB, in turns: piped to cat by the shell (the reference), run to its
// completion through the batch runner alone, and run by the real main window from its start through
// its completion handler until the log shows the output. Each run of the client's side is a process
// of its own, so that its peak memory is its own.
//   bench_batchrunner [rounds]    (default 3)
#include "bench/BenchFigures.h"
#include "bench/BenchStart.h"
#include "core/window/TForm1.h"
#include "git/BatchRun.h"
#include "git/BatchRunner.h"
#include "git/GitContext.h"
#include "git/window/GitRuns.h"
#include "git/window/LogPage.h"
#include "git/Scripts.h"
#include "tests/support/TempInstall.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>

#include <cstdio>

namespace {

// 50 MiB, i.e. 52,428,800 bytes: the runner must deliver exactly this many, and the log must take
// at least this many characters.
constexpr qint64 outputBytes = 50LL * 1024 * 1024;

// `yes` repeats its line without end and `head -c` cuts the stream at exactly outputBytes, so the
// size does not depend on the line's length.
const QByteArray printingScript = "yes 'remote: Counting objects: 100% (12345/12345), done. 0123456789' | head -c "
    + QByteArray::number(outputBytes) + "\n";

// -1 in either figure means not measured; main treats a negative ms as a failed run.
struct Figures {
    double ms = -1;
    double peakMb = -1; // memory the run needed on top of what the process held before
};

// The child's last line of output, two figures split by a space, which child() reads back.
void report(const Figures& f)
{
    std::printf("%.3f %.3f\n", f.ms, f.peakMb);
}

// Mode "--runner": returns 2 when the install cannot be made, 1 when the delivered size differs, 0
// otherwise.
int runnerAlone()
{
    TempInstallOptions options;
    options.languages = QStringList{};
    options.extraFiles.insert(QStringLiteral("gPush.sh"), printingScript);
    TempInstall install(options);
    if (!install.isValid())
        return 2;
    BatchRunner runner;
    qint64 received = -1;
    QElapsedTimer clock;
    qint64 endedNs = -1; // read where the completion runs, not when the wait next looks
    // Resetting the peak first makes VmHWM afterwards the peak since here, so the growth is VmHWM
    // minus this VmRSS, in kB.
    bench::resetPeak();
    const qint64 before = bench::statusKb("VmRSS");
    clock.start();
    BatchRun run;
    run.script = scripts::push;
    run.folder = install.dataDir();
    runner.start(run, [&](const BatchRun& finished) {
        received = finished.output.size();
        endedNs = clock.nsecsElapsed();
    });
    // Up to ten minutes, looked at every 20 ms; on time-out endedNs stays -1, so ms becomes
    // -0.000001 and main sees a failure.
    bench::waitFor([&] { return received >= 0; }, 600000, 20);
    Figures f;
    f.ms = endedNs / 1e6;
    f.peakMb = (bench::statusKb("VmHWM") - before) / 1024.0;
    if (received != outputBytes)
        std::fprintf(stderr, "the runner delivered %lld characters of %lld\n", static_cast<long long>(received),
                     static_cast<long long>(outputBytes));
    report(f);
    return received == outputBytes ? 0 : 1;
}

// Notes when the first paint of the log after the run has ended is over: the filter sees the paint
// before the log paints, so the clock is read at the next turn of the event loop.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(const QElapsedTimer& clock) : clock_(clock) {}
    bool armed = false;
    bool painted = false;
    qint64 paintedNs = -1;
    // Returns false, so the paint still reaches the log.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (armed && !painted && event->type() == QEvent::Paint) {
            painted = true;
            // A zero-delay timer runs after the current paint event is handled, so the time
            // includes the log's own painting.
            QTimer::singleShot(0, this, [this] { paintedNs = clock_.nsecsElapsed(); });
        }
        return false;
    }

private:
    const QElapsedTimer& clock_;
};

// Mode "--window": 2 when the window cannot start, 1 when the log took less than the output, 0
// otherwise.
int wholePath()
{
    WindowOptions options;
    options.install.extraFiles.insert(QStringLiteral("gPush.sh"), printingScript);
    WindowFixture fixture(options);
    if (!fixture.isValid())
        return 2;
    TForm1* form = fixture.startLoggedIn();
    if (!form)
        return 2;
    form->resize(1000, 700);
    form->show();
    fixture.showPages();
    QElapsedTimer clock;
    PaintWatch watch(clock);
    // A QPlainTextEdit paints in its viewport, so the filter goes there.
    form->logPage().MemoLog->viewport()->installEventFilter(&watch);
    bool finished = false;
    // Only the completion arms the watch, so paints of partial output during the run are not
    // counted.
    QObject::connect(form, &TForm1::batchFinished, form, [&] {
        finished = true;
        watch.armed = true;
    });
    // The log's size before the run, so that only what the run adds is counted.
    const qsizetype logBefore = form->logPage().MemoLog->document()->characterCount();
    // A fixed 200 ms pause, since the condition never holds, letting pending events run before
    // measuring starts.
    bench::waitFor([] { return false; }, 200, 50);

    bench::resetPeak();
    const qint64 before = bench::statusKb("VmRSS");
    clock.start();
    form->gitRuns().RunExeBatch(scripts::push, QString(), QStringLiteral("repo"), BatchEnd::Everyday);
    // On time-out paintedNs stays -1, which gives a negative ms.
    bench::waitFor([&] { return finished && watch.paintedNs >= 0; }, 600000, 20);
    Figures f;
    f.ms = watch.paintedNs / 1e6;
    f.peakMb = (bench::statusKb("VmHWM") - before) / 1024.0;
    const qsizetype logged = form->logPage().MemoLog->document()->characterCount() - logBefore;
    if (logged < outputBytes)
        std::fprintf(stderr, "the log took %lld characters of %lld\n", static_cast<long long>(logged),
                     static_cast<long long>(outputBytes));
    report(f);
    return logged >= outputBytes ? 0 : 1;
}

// Runs this program again in `mode`, with its errors forwarded. Both figures stay -1 unless it
// exits with 0 and its last line has exactly two parts.
Figures child(const char* mode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
    process.waitForFinished(-1);
    const QList<QByteArray> parts = process.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    Figures f;
    if (process.exitCode() == 0 && parts.size() == 2) {
        f.ms = parts[0].toDouble();
        f.peakMb = parts[1].toDouble();
    }
    return f;
}

// The peak is measured by /usr/bin/time (the largest of the shell, yes, head and cat).
Figures throughCat(const QString& script)
{
    // With `sh -c`, the argument after the command string becomes $0, so the script's path reaches
    // `/bin/sh "$0"` unquoted by this side.
    const QStringList pipeline{QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("/bin/sh \"$0\" | cat >/dev/null"), script};
    // Without /usr/bin/time, peakMb stays -1 and only the time is taken.
    const bool timed = QFileInfo(QStringLiteral("/usr/bin/time")).isExecutable();
    QProcess shell;
    QElapsedTimer clock;
    clock.start();
    if (timed)
        shell.start(QStringLiteral("/usr/bin/time"), QStringList{QStringLiteral("-f"), QStringLiteral("%M")} + pipeline);
    else
        shell.start(pipeline.first(), pipeline.mid(1));
    shell.waitForFinished(-1);
    Figures f;
    f.ms = clock.nsecsElapsed() / 1e6;
    if (timed)
        f.peakMb = shell.readAllStandardError().trimmed().split('\n').last().trimmed().toLongLong() / 1024.0;
    return f;
}

} // namespace

// The first argument is either a child mode or the number of rounds.
int main(int argc, char** argv)
{
    bench::startAsTheClientDoes();
    QApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--runner")
        return runnerAlone();
    if (mode == "--window")
        return wholePath();
    // atoi gives 0 for "0" or non-numeric text, so qMax makes it 1 round.
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 3;

    TempInstall install;
    // The reference runs the script as print.sh, while the client's side runs it as gPush.sh in
    // the child's own install.
    if (!install.isValid() || !install.writeExeFile(QStringLiteral("print.sh"), printingScript))
        return 2;
    const QString script = install.exeFile(QStringLiteral("print.sh"));
    bench::Paired runnerTime, windowTime, runnerMemory, windowMemory;
    QList<double> catMemory;
    const double outputMb = outputBytes / 1048576.0;
    // Each round puts a cat run right before each child, so every client figure pairs with a
    // reference taken moments earlier.
    for (int round = 0; round < rounds; ++round) {
        const Figures catRunner = throughCat(script);
        const Figures runner = child("--runner");
        const Figures catWindow = throughCat(script);
        const Figures window = child("--window");
        if (runner.ms < 0 || window.ms < 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        runnerTime.add(runner.ms, catRunner.ms);
        windowTime.add(window.ms, catWindow.ms);
        // The memory reference is the output size, 50 MB, so a ratio of 1.0 means the peak grew by
        // as much as the output.
        runnerMemory.add(runner.peakMb, outputMb);
        windowMemory.add(window.peakMb, outputMb);
        // cat's peaks have no pair, so both of each round go into one list of 2 × rounds values.
        catMemory << catRunner.peakMb << catWindow.peakMb;
    }
    // outputBytes >> 20 gives 50, the size in whole MiB.
    std::printf("A script printing %lld MB: the client's side in turns with the script piped to cat, %d rounds.\n",
                static_cast<long long>(outputBytes >> 20), rounds);
    bench::printHeader("ms");
    bench::printRow(QStringLiteral("runner alone vs sh | cat"), runnerTime);
    bench::printRow(QStringLiteral("window: run, completion, log shown vs cat"), windowTime);
    bench::printHeader("MB");
    bench::printRow(QStringLiteral("runner alone: peak growth vs output"), runnerMemory);
    bench::printRow(QStringLiteral("window, whole path: peak growth vs output"), windowMemory);
    std::printf("%-44s %s\n", "sh | cat: largest process, MB", qPrintable(bench::triple(bench::spreadOf(catMemory), 1)));
    return 0;
}
