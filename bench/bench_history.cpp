// The commit history of a repository of 100,000 commits through the real window, in turns with
// `git log` run with the same arguments in the same repository (the reference): from the folder
// menu's command until the whole history is in the log and the log has painted it, until the log
// shows the first commits, and how soon clicks in the log (queued as the window system queues them,
// every 150 ms while the history loads) are answered. Each window run is a process of its own, so
// that its peak memory is its own; git's is measured by /usr/bin/time.
//   bench_history [rounds] [commits]    (default 5 rounds, 100000 commits)
// Exits non-zero when a history did not come whole or no click was answered while one loaded.
#include "bench/BenchFigures.h"
#include "bench/BenchStart.h"
#include "core/window/TForm1.h"
#include "core/window/MainActions.h"
#include "git/window/LogPage.h"
#include "workfolder/window/WorkPage.h"
#include "git/CommitHistory.h"
#include "git/CommitHistoryLoader.h"
#include "git/GitContext.h"
#include "tests/support/LongHistory.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowSystemInput.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QQueue>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <utility>

namespace {

const QString repoName = QStringLiteral("big");
constexpr int clickEveryMs = 150;

// What one run of the window measured.
struct WindowRun {
    double wholeMs = -1;  // until the whole history was painted
    double firstMs = -1;  // until the first commits were painted
    double clickMs = -1;  // the slowest click answered while the history loaded
    int clicks = 0;       // clicks answered while it loaded
    double peakMb = -1;   // memory the history needed on top of what the window held before
    qint64 commits = 0;   // "ID:" lines the history put into the log
};

// Notes when the log's first paint after an event is over: the filter sees the paint before the
// log paints, so the clock is read at the next turn of the event loop.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(const QElapsedTimer& clock) : clock_(clock) {}
    void arm() { armed_ = true; }
    [[nodiscard]] qint64 paintedNs() const { return paintedNs_; }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (armed_ && !seen_ && event->type() == QEvent::Paint) {
            seen_ = true;
            QTimer::singleShot(0, this, [this] { paintedNs_ = clock_.nsecsElapsed(); });
        }
        return false;
    }

private:
    const QElapsedTimer& clock_;
    bool armed_ = false;
    bool seen_ = false;
    qint64 paintedNs_ = -1;
};

// Clicks in the log, each timed from its queueing until the log has its release.
class ClickProbe final : public QObject {
public:
    ClickProbe(QWidget* target, const QElapsedTimer& clock, std::function<bool()> loading)
        : target_(target), clock_(clock), loading_(std::move(loading))
    {
    }
    void queueOne()
    {
        // Two places in turn, so that no two clicks make a double click.
        const QPoint at(turn_++ % 2 ? 60 : 20, 20);
        queued_.enqueue(clock_.nsecsElapsed());
        queueClick(clickOn(target_, at));
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == target_ && event->type() == QEvent::MouseButtonRelease && !queued_.isEmpty()) {
            answered.append((clock_.nsecsElapsed() - queued_.dequeue()) / 1e6);
            if (loading_())
                ++answeredWhileLoading;
        }
        return false;
    }
    QList<double> answered;
    int answeredWhileLoading = 0;

private:
    QWidget* target_;
    const QElapsedTimer& clock_;
    std::function<bool()> loading_;
    QQueue<qint64> queued_;
    int turn_ = 0;
};

int windowRun(const QString& dataDir)
{
    WindowOptions options;
    options.ini = QStringLiteral("[Work]\nWorkFolderRoot=") + dataDir + QLatin1Char('\n');
    WindowFixture fixture(options);
    if (!fixture.isValid())
        return 2;
    TForm1* form = fixture.startLoggedIn();
    if (!form)
        return 2;
    form->resize(1000, 700);
    form->show();
    fixture.showPages();
    if (!form->workPage().selectTreeFolder(dataDir + repoName + QLatin1Char('/')))
        return 2;
    bench::waitFor([] { return false; }, 300, 50);

    QElapsedTimer clock;
    PaintWatch first(clock);
    PaintWatch whole(clock);
    QWidget* viewport = form->logPage().MemoLog->viewport();
    viewport->installEventFilter(&first);
    viewport->installEventFilter(&whole);
    CommitHistoryLoader& loader = form->gitContext().historyLoader();
    ClickProbe clicks(viewport, clock, [&loader] { return loader.loading(); });
    viewport->installEventFilter(&clicks);
    bool loaded = false;
    QObject::connect(&loader, &CommitHistoryLoader::loaded, form, [&] {
        loaded = true;
        whole.arm();
    });
    QTimer clicker;
    clicker.setInterval(clickEveryMs);
    QObject::connect(&clicker, &QTimer::timeout, form, [&] {
        if (loader.loading())
            clicks.queueOne();
    });

    form->logPage().MemoLog->clear();
    QObject::connect(form->logPage().MemoLog->document(), &QTextDocument::contentsChanged, form, [&] { first.arm(); });
    bench::resetPeak();
    const qint64 before = bench::statusKb("VmRSS");
    clock.start();
    clicker.start();
    form->actions().gitCommitHistory->trigger();
    bench::waitFor([&] { return loaded && whole.paintedNs() >= 0; }, 600000, 5);
    clicker.stop();
    bench::waitFor([&] { return false; }, 2 * clickEveryMs, 20); // the last click's release
    WindowRun r;
    r.wholeMs = whole.paintedNs() / 1e6;
    r.firstMs = first.paintedNs() / 1e6;
    r.peakMb = (bench::statusKb("VmHWM") - before) / 1024.0;
    r.clicks = clicks.answeredWhileLoading;
    for (const double ms : std::as_const(clicks.answered))
        r.clickMs = qMax(r.clickMs, ms);
    const QString text = form->logPage().MemoLog->toPlainText();
    r.commits = text.count(QStringLiteral("\nID:")) + (text.startsWith(QLatin1String("ID:")) ? 1 : 0);
    std::printf("%.3f %.3f %.3f %d %.3f %lld\n", r.wholeMs, r.firstMs, r.clickMs, r.clicks, r.peakMb,
                static_cast<long long>(r.commits));
    return loaded ? 0 : 1;
}

WindowRun child(const QString& dataDir)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--window"), dataDir});
    process.waitForFinished(-1);
    const QList<QByteArray> parts = process.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    WindowRun r;
    if (process.exitCode() == 0 && parts.size() == 6) {
        r.wholeMs = parts[0].toDouble();
        r.firstMs = parts[1].toDouble();
        r.clickMs = parts[2].toDouble();
        r.clicks = parts[3].toInt();
        r.peakMb = parts[4].toDouble();
        r.commits = parts[5].toLongLong();
    }
    return r;
}

// git log as the client runs it, its output read by this process as it comes, under /usr/bin/time.
struct GitRun {
    double wholeMs = -1;
    double firstMs = -1;
    double peakMb = -1;
    qint64 bytes = 0;
};

GitRun gitLog(const QString& repo)
{
    QProcess git;
    git.setWorkingDirectory(repo);
    GitRun r;
    QElapsedTimer clock;
    QObject::connect(&git, &QProcess::readyReadStandardOutput, &git, [&] {
        if (r.firstMs < 0)
            r.firstMs = clock.nsecsElapsed() / 1e6;
        r.bytes += git.readAllStandardOutput().size();
    });
    clock.start();
    git.start(QStringLiteral("/usr/bin/time"),
              QStringList{QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("git")} + commitHistoryArguments());
    bench::waitFor([&] { return git.state() == QProcess::NotRunning; }, 600000, 1);
    r.bytes += git.readAllStandardOutput().size();
    r.wholeMs = clock.nsecsElapsed() / 1e6;
    r.peakMb = git.readAllStandardError().trimmed().split('\n').last().trimmed().toLongLong() / 1024.0;
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startAsTheClientDoes();
    QApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--window")
        return windowRun(QString::fromLocal8Bit(argv[2]));
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const int commits = argc > 2 ? qMax(1, atoi(argv[2])) : 100000;

    QTemporaryDir root;
    const QString dataDir = root.path() + QStringLiteral("/data/");
    const QString repo = dataDir + repoName;
    QElapsedTimer making;
    making.start();
    if (const QString error = makeLongHistory(repo, commits); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    std::printf("A repository of %d commits made in %.1f s.\n", commits, making.nsecsElapsed() / 1e9);
    std::fflush(stdout);

    bench::Paired whole, first, memory;
    QList<double> clickMs, clickCounts, gitPeak;
    qint64 gitBytes = 0;
    bool complete = true;
    for (int round = 0; round < rounds; ++round) {
        const GitRun git = gitLog(repo);
        const WindowRun window = child(dataDir);
        if (window.wholeMs < 0 || git.wholeMs < 0) {
            std::fprintf(stderr, "round %d: a run failed\n", round + 1);
            return 1;
        }
        if (window.commits != commits) {
            std::fprintf(stderr, "round %d: the log holds %lld commits of %d\n", round + 1,
                         static_cast<long long>(window.commits), commits);
            complete = false;
        }
        if (window.clicks == 0) {
            std::fprintf(stderr, "round %d: no click was answered while the history loaded\n", round + 1);
            complete = false;
        }
        gitBytes = git.bytes;
        whole.add(window.wholeMs, git.wholeMs);
        first.add(window.firstMs, git.firstMs);
        memory.add(window.peakMb, git.bytes / 1048576.0);
        gitPeak.append(git.peakMb);
        clickMs.append(window.clickMs);
        clickCounts.append(window.clicks);
    }
    std::printf("The commit history of %d commits (git prints %.1f MB) through the real window, in turns with\n"
                "git log and the same arguments reading its output, %d rounds. Aims: whole history <= 1.5 x git,\n"
                "memory <= 4 x git's output, every click answered within 200 ms.\n",
                commits, gitBytes / 1048576.0, rounds);
    bench::printHeader("ms");
    bench::printRow(QStringLiteral("whole history painted vs git log"), whole);
    bench::printRow(QStringLiteral("first commits painted vs git's first output"), first);
    bench::printHeader("MB");
    bench::printRow(QStringLiteral("peak growth vs git's output"), memory);
    std::printf("%-44s %s\n", "git log's own peak, MB", qPrintable(bench::triple(bench::spreadOf(gitPeak), 1)));
    std::printf("%-44s %s\n", "slowest click while loading, ms", qPrintable(bench::triple(bench::spreadOf(clickMs), 1)));
    std::printf("%-44s %s\n", "clicks answered while loading", qPrintable(bench::triple(bench::spreadOf(clickCounts), 0)));
    return complete ? 0 : 1;
}
