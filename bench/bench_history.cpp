// The commit history of a repository of 100,000 commits through the real window, in turns with
// `git log` run with the same arguments in the same repository (the reference): from the folder
// menu's command until the whole history is in the log and the log has painted it, until the log
// shows the first commits, and how soon clicks in the log (queued as the window system queues them,
// every 150 ms while the history loads) are answered. Each window run is a process of its own, so
// that its peak memory is its own; git's is measured by /usr/bin/time.
//   bench_history [rounds] [commits]    (default 5 rounds, 100000 commits)
// Exits non-zero when a history did not come whole or no click was answered while one loaded.
#include "bench/BenchChild.h"
#include "bench/BenchFigures.h"
#include "bench/BenchStart.h"
#include "bench/BenchWindow.h"
#include "bench/ClickProbe.h"
#include "bench/PaintWatch.h"
#include "core/window/TForm1.h"
#include "core/window/MainActions.h"
#include "git/window/LogPage.h"
#include "workfolder/window/WorkPage.h"
#include "git/CommitHistory.h"
#include "git/CommitHistoryLoader.h"
#include "git/GitContext.h"
#include "tests/support/LongHistory.h"
#include "tests/support/WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>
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

int windowRun(const QString& dataDir)
{
    WindowOptions options;
    options.ini = QStringLiteral("[Work]\nWorkFolderRoot=") + dataDir + QLatin1Char('\n');
    WindowFixture fixture(options);
    if (!fixture.isValid())
        return 2;
    TForm1* form = bench::showLoggedIn(fixture);
    if (!form || !form->workPage().selectTreeFolder(dataDir + repoName + QLatin1Char('/')))
        return 2;
    bench::waitFor([] { return false; }, 300, 50);

    QElapsedTimer clock;
    // The first paint after the history's first lines, and the first after the whole history.
    QWidget* viewport = form->logPage().MemoLog->viewport();
    bench::PaintWatch first(viewport, clock);
    bench::PaintWatch whole(viewport, clock);
    CommitHistoryLoader& loader = form->gitContext().historyLoader();
    bench::ClickProbe clicks(viewport, QPoint(20, 20), QPoint(60, 20), clock, [&loader] { return loader.loading(); });
    bool loaded = false;
    QObject::connect(&loader, &CommitHistoryLoader::loaded, form, [&] {
        loaded = true;
        whole.arm();
    });

    form->logPage().MemoLog->clear();
    QObject::connect(form->logPage().MemoLog->document(), &QTextDocument::contentsChanged, form, [&] { first.arm(); },
                     Qt::SingleShotConnection);
    const bench::PeakGrowth peak;
    clock.start();
    clicks.start(clickEveryMs);
    form->actions().gitCommitHistory->trigger();
    bench::waitFor([&] { return loaded && whole.paintedNs() >= 0; }, 600000, 5);
    clicks.stop();
    bench::waitFor([&] { return false; }, 2 * clickEveryMs, 20); // the last click's release
    // Before the log's text is copied out to count its commits.
    const double peakMb = peak.mb();
    double slowestClickMs = -1;
    for (const double ms : std::as_const(clicks.answered))
        slowestClickMs = qMax(slowestClickMs, ms);
    const QString text = form->logPage().MemoLog->toPlainText();
    const qsizetype commits = text.count(QStringLiteral("\nID:")) + (text.startsWith(QLatin1String("ID:")) ? 1 : 0);
    bench::reportToParent({whole.paintedNs() / 1e6, first.paintedNs() / 1e6, slowestClickMs,
                           double(clicks.answeredWhileLoading), peakMb, double(commits)});
    return loaded ? 0 : 1;
}

WindowRun child(const QString& dataDir)
{
    const QList<double> figures = bench::runInChild({QStringLiteral("--window"), dataDir}, 6);
    WindowRun r;
    if (!figures.isEmpty()) {
        r.wholeMs = figures[0];
        r.firstMs = figures[1];
        r.clickMs = figures[2];
        r.clicks = int(figures[3]);
        r.peakMb = figures[4];
        r.commits = qint64(figures[5]);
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
    r.peakMb = bench::timePeakMb(git.readAllStandardError());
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
    bench::printSpread("git log's own peak, MB", gitPeak, 1);
    bench::printSpread("slowest click while loading, ms", clickMs, 1);
    bench::printSpread("clicks answered while loading", clickCounts, 0);
    return complete ? 0 : 1;
}
