// A backlog of file events that builds up while the real window is busy, with its own watcher on
// the data folder, against a local fake service: files pasted through the Work page's menu (each
// checked with the service first, while the events of those before it wait), or a burst of files
// moved into a repository while a reply of the service is slow. Each round is timed from the
// paste's start until every file was reported; the reference is the same number of requests sent
// straight through the service client, in turns with the window's rounds. Beside the times: how
// many files were reported and the deepest nesting of the inbox's turns (1: none ran inside another).
//
//   bench_eventbacklog paste [files] [rounds]     (default 10,000 files, 3 rounds)
//   bench_eventbacklog burst [files] [rounds]     (default 20,000 files, 3 rounds)
//
// Exits with 1 when a round did not report every file or nested a turn.
#include "bench/AddedReports.h"
#include "bench/BenchFigures.h"
#include "bench/BenchStart.h"
#include "bench/BenchWindow.h"
#include "bench/EventRequests.h"
#include "core/window/MainActions.h"
#include "core/window/TForm1.h"
#include "tests/support/WindowFixture.h"
#include "workfolder/WatcherInbox.h"
#include "workfolder/window/WorkPage.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

bool pollUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.hasExpired(timeoutMs))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct Round {
    double ms = 0;       // from the start until every file was reported (or the limit)
    int files = 0;       // files reported
    int requests = 0;    // requests the window sent meanwhile
    int maxDepth = 0;    // the deepest nesting of the inbox's turns
    bool complete = false;
};

// One window, logged in, its watcher reporting, with a repository "repo" in the data folder.
class Window : public bench::RepoWindow {
public:
    bool start()
    {
        return RepoWindow::start({QStringLiteral("docs"), QStringLiteral("burst")})
               && form_->workPage().selectTreeFolder(fixture_->data(QStringLiteral("repo/docs/")));
    }

    // Waits until every one of `expected` was reported as added, at most `limitMs`.
    Round finish(const QSet<QString>& expected, const QElapsedTimer& since, int limitMs)
    {
        FakeService& api = fixture_->api();
        bench::AddedReports reports(api, expected);
        Round round;
        round.complete = bench::waitFor([&] { return reports.look(); }, int(std::max<qint64>(1, limitMs - since.elapsed())), 100);
        round.ms = since.nsecsElapsed() / 1e6;
        round.files = reports.count();
        round.requests = api.requestCount();
        round.maxDepth = form_->workPage().watcherInbox->maxDepth();
        return round;
    }

    Round paste(const QStringList& files, int limitMs)
    {
        QList<QUrl> urls;
        for (const QString& file : files)
            urls.append(QUrl::fromLocalFile(file));
        auto* offered = new QMimeData;
        offered->setUrls(urls);
        QApplication::clipboard()->setMimeData(offered);
        fixture_->dialogs().expectBox(TextMatch::key(QStringLiteral("msg158")), DlgButton::Yes);
        QElapsedTimer since;
        since.start();
        if (!WindowFixture::chooseFromPopup(form_->workPage().ShellListView1, form_->workPage().FilesMenu, form_->actions().pasteFile)) {
            std::fprintf(stderr, "the paste was not offered\n");
            return {};
        }
        QSet<QString> expected;
        for (const QString& file : files)
            expected.insert(QStringLiteral("docs/") + QFileInfo(file).fileName());
        return finish(expected, since, limitMs);
    }

    // The files come while the check of one pasted file waits for its reply, which comes once they
    // all wait in the inbox.
    Round burst(const QStringList& files, const QString& slow, int limitMs)
    {
        FakeService& api = fixture_->api();
        const WatcherInbox& inbox = *form_->workPage().watcherInbox;
        QApplication::clipboard()->setText(slow);
        api.enqueue(QStringLiteral("checkFileEngagement"), FakeReply::hanging());
        const QString into = fixture_->data(QStringLiteral("repo/burst/"));
        std::atomic<bool> moved{false};
        QElapsedTimer since;
        since.start();
        std::thread mover([&] {
            bool ok = pollUntil([&] { return api.hangingCount() == 1; }, 60000);
            // In slices, each once the one before has arrived: the system's queue never fills.
            for (qsizetype first = 0; ok && first < files.size(); first += 1000) {
                const qsizetype end = std::min<qsizetype>(first + 1000, files.size());
                for (qsizetype i = first; ok && i < end; ++i)
                    ok = QFile::rename(files.at(i), into + QFileInfo(files.at(i)).fileName());
                ok = ok && pollUntil([&] { return inbox.queued() >= end; }, 60000);
            }
            moved = ok;
            api.releaseHanging(FakeReply::text(QStringLiteral("NOTENGAGED")));
        });
        const bool chosen = WindowFixture::chooseFromPopup(form_->workPage().ShellListView1, form_->workPage().FilesMenu, form_->actions().pasteFile);
        mover.join();
        if (!chosen || !moved) {
            std::fprintf(stderr, "the burst did not come during the wait\n");
            return {};
        }
        QSet<QString> expected{QStringLiteral("docs/") + QFileInfo(slow).fileName()};
        for (const QString& file : files)
            expected.insert(QStringLiteral("burst/") + QFileInfo(file).fileName());
        return finish(expected, since, limitMs);
    }

    // `count` requests straight through the service client, checks and reports in turns: ms.
    double direct(int count)
    {
        const bench::EventRequests requests(fixture_->api(), QStringLiteral("docs/pasted 000001.txt"));
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < count; ++i) {
            if (i % 2)
                requests.report();
            else
                requests.check();
        }
        return clock.nsecsElapsed() / 1e6;
    }
};

int run(bool burst, int files, int rounds)
{
    bench::Paired times;
    QList<double> reported, depths;
    bool allComplete = true;
    for (int r = 0; r < rounds; ++r) {
        Window window;
        if (!window.start())
            return 2;
        const QString staging = window.fixture().install().root() + QStringLiteral("staging/");
        const std::optional<QStringList> staged =
            bench::stageFiles(staging, burst ? QStringLiteral("burst ") : QStringLiteral("pasted "), files);
        const QString slow = window.fixture().install().root() + QStringLiteral("slow.txt");
        if (!staged || !bench::writeFile(slow, "slow")) {
            std::fprintf(stderr, "cannot stage the files\n");
            return 2;
        }
        const Round round = burst ? window.burst(*staged, slow, 1800000) : window.paste(*staged, 1800000);
        const double reference = window.direct(round.requests);
        times.add(round.ms, reference);
        reported.append(round.files);
        depths.append(round.maxDepth);
        std::printf("round %d: %.0f ms, %d of %d files reported, %d requests, deepest nesting %d; reference %.0f ms\n",
                    r + 1, round.ms, round.files, burst ? files + 1 : files, round.requests, round.maxDepth, reference);
        std::fflush(stdout);
        allComplete = allComplete && round.complete && round.maxDepth == 1;
    }
    if (burst)
        std::printf("A burst of %d files moved into a repository of the real window (watcher on) while a check of the\n"
                    "service hangs, released once they all wait; timed from the start until every file was reported.\n",
                    files);
    else
        std::printf("%d files pasted through the real window's Work page menu into a repository (watcher on), each\n"
                    "checked with the service; timed from the paste until every file was reported.\n",
                    files);
    std::printf("Reference: as many requests as the window sent, straight through the service client. %d rounds.\n", rounds);
    bench::printHeader("ms");
    bench::printRow(burst ? QStringLiteral("burst until all reported") : QStringLiteral("paste until all reported"), times, 0);
    bench::printSpread("files reported", reported, 0);
    bench::printSpread("deepest nesting of turns", depths, 0);
    return allComplete ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startAsTheClientDoes();
    QApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("paste");
    const bool burst = mode == "burst";
    if (!burst && mode != "paste") {
        std::fprintf(stderr, "usage: bench_eventbacklog paste|burst [files] [rounds]\n");
        return 2;
    }
    const int files = argc > 2 ? std::max(1, atoi(argv[2])) : (burst ? 20000 : 10000);
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
    return run(burst, files, rounds);
}
