// File events as members feel them: the real main window, logged in against a local fake service,
// its own directory watcher on the data folder, files moved into a repository by another thread.
// Every event costs the window two requests (the engagement check and the report); the reference is
// the same two requests per event sent straight through the service client, in turns with the
// window's rounds. The repository has an ignore file, as nearly every repository has: each event
// matches its file's name against it.
// The window's rate is given twice: from the first event handled to the last (the headline), and
// from the first move, which includes the watcher's fixed first period of 50 ms before anything is
// delivered (for 500 events at a few thousand a second, a large part of the whole).
// Each mode exits non-zero when the work was not complete (an event not reported, a click that did
// nothing).
//
//   bench_changehandler rates [events] [rounds] [sizes]
//       events per second into folders already holding each size of files (default 500 events,
//       5 rounds, sizes 0,100,1000,10000)
//   bench_changehandler many [files] [slices] [prefilled] [sliceLimitS]
//       that many new files into one folder (default 50,000 in 10 slices, the folder empty at
//       first); each slice in turn with as many request pairs sent directly
//   bench_changehandler click [rounds] [backlog]
//       how soon a click (queued as the window system queues it) on a page tab takes effect:
//       with nothing to do, and while a backlog of file events is being handled (default 5
//       rounds, a backlog of 2,000 files each; the click comes after a tenth of it)
#include "bench/BenchFigures.h"
#include "bench/BenchStart.h"
#include "bench/BenchWindow.h"
#include "bench/EventRequests.h"
#include "core/window/TForm1.h"
#include "git/window/LogPage.h"
#include "git/RepoFileCache.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowSystemInput.h"
#include "workfolder/window/WorkPage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTabBar>
#include <QTabWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// The data folder with one repository of the organisation, and files waiting outside it.
class World {
public:
    explicit World(WindowFixture& fixture) : fixture_(fixture) {}

    bool makeRepo()
    {
        TempInstall& install = fixture_.install();
        return install.writeDataFile(QStringLiteral("repo/.git/hooks/pre-push"),
                                     "#!/bin/sh\ncurl https://x/handlePrePush/acme/repo/ann/\n")
               && install.writeDataFile(QStringLiteral("repo/.git/config"), "[remote \"origin\"]\n\turl = x/repo.git\n")
               && install.writeDataFile(QStringLiteral("repo/.gitignore"),
                                        "# build output\n*.o\n*.obj\nbuild*\n*.tmp\n*.bak\n*.swp\n~$*\n.DS_Store\n"
                                        "Thumbs.db\nnode_modules\n*.log\n")
               && QDir().mkpath(staging());
    }
    // A folder of the repository holding `count` files already.
    bool makeFolder(const QString& relative, int count)
    {
        return bench::stageFiles(folder(relative), QStringLiteral("old"), count).has_value();
    }
    // Files outside the data folder, to be moved in: each arrives as one addition. None when they
    // could not be written.
    QStringList stage(const QString& stem, int count) { return bench::stageFiles(staging(), stem, count).value_or(QStringList()); }
    QString folder(const QString& relative) const { return fixture_.data(QStringLiteral("repo/") + relative + QLatin1Char('/')); }
    QString staging() const { return fixture_.install().root() + QStringLiteral("staging/"); }

private:
    WindowFixture& fixture_;
};

// Moves the files into `folder` on a thread of its own, as an unpacking program would.
class Mover {
public:
    Mover(QStringList files, QString folder) : files_(std::move(files)), folder_(std::move(folder))
    {
        thread_ = std::thread([this] {
            for (const QString& file : files_)
                QFile::rename(file, folder_ + file.mid(file.lastIndexOf(QLatin1Char('/')) + 1));
        });
    }
    ~Mover() { thread_.join(); }

private:
    QStringList files_;
    QString folder_;
    std::thread thread_;
};

class Bench {
public:
    bool setUp(const std::function<bool(World&)>& prepare)
    {
        WindowOptions options;
        options.ini = QStringLiteral("[System]\nCountRepo=0\n");
        fixture_ = std::make_unique<WindowFixture>(options);
        QElapsedTimer made;
        made.start();
        world_ = std::make_unique<World>(*fixture_);
        if (!fixture_->isValid() || !world_->makeRepo() || !world_->makeFolder(QStringLiteral("ready"), 0)
            || !prepare(*world_)) {
            std::fprintf(stderr, "cannot set up: %s\n", qPrintable(fixture_->errorString()));
            return false;
        }
        form_ = bench::startWatched(*fixture_, world_->folder(QStringLiteral("ready")) + QStringLiteral("sentinel.txt"));
        if (!form_)
            return false;
        // A member's repository was not made a moment before the burst: the window keeps the texts
        // of its configuration, hook and ignore file only once they have not changed for a while.
        const qint64 settledMs = RepoFileCache::settleNs / 1'000'000 + 200;
        bench::waitFor([] { return false; }, int(qMax<qint64>(0, settledMs - made.elapsed())), 100);
        return true;
    }

    struct Rates {
        double fromMove = 0;  // events per second from the first move to the last request
        double fromFirst = 0; // from the first request to the last
    };
    // Moves the files into the folder and waits until the window has sent both requests of each
    // event (at most `limitMs`). The times are the service's own, taken as each request came in: a
    // frequent look from here would itself cost the window time in each of its waits for a reply.
    Rates handle(const QStringList& files, const QString& folder, int limitMs, int* handledOut = nullptr)
    {
        FakeService& api = fixture_->api();
        const int baseline = api.requestCount();
        const int target = baseline + 2 * int(files.size());
        const qint64 startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count();
        bool done = false;
        {
            Mover mover(files, folder);
            done = bench::waitFor([&] { return api.requestCount() >= target; }, limitMs, 50);
        }
        const QList<qint64> received = api.receivedTimes(baseline);
        const int handled = int(received.size()) / 2;
        if (handledOut)
            *handledOut = handled;
        if (!done)
            std::fprintf(stderr, "only %d of %lld events were handled in %d s\n", handled,
                         static_cast<long long>(files.size()), limitMs / 1000);
        Rates rates;
        if (received.isEmpty())
            return rates;
        const qint64 firstNs = received.first();
        const qint64 lastNs = received.last();
        if (lastNs > startNs)
            rates.fromMove = handled / ((lastNs - startNs) / 1e9);
        if (lastNs > firstNs)
            rates.fromFirst = (received.size() - 1) / 2.0 / ((lastNs - firstNs) / 1e9);
        return rates;
    }

    // The window's two requests of an event, straight through the service client: pairs per second.
    double direct(int pairs)
    {
        const bench::EventRequests requests(fixture_->api(), QStringLiteral("many/new000001.txt"));
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < pairs; ++i) {
            requests.check();
            requests.report();
        }
        return pairs / (clock.nsecsElapsed() / 1e9);
    }

    World& world() { return *world_; }
    TForm1& form() { return *form_; }
    FakeService& api() { return fixture_->api(); }

private:
    std::unique_ptr<WindowFixture> fixture_;
    std::unique_ptr<World> world_;
    TForm1* form_ = nullptr;
};

QList<int> intList(const char* text)
{
    QList<int> values;
    for (const QByteArray& part : QByteArray(text).split(','))
        values.append(part.toInt());
    return values;
}

int rates(int argc, char** argv)
{
    const int events = argc > 2 ? qMax(1, atoi(argv[2])) : 500;
    const int rounds = argc > 3 ? qMax(1, atoi(argv[3])) : 5;
    const QList<int> sizes = argc > 4 ? intList(argv[4]) : QList<int>{0, 100, 1000, 10000};
    const auto folderName = [](int size, int round) { return QStringLiteral("s%1r%2").arg(size).arg(round); };
    Bench bench;
    QHash<QString, QStringList> staged;
    if (!bench.setUp([&](World& world) {
            for (int size : sizes)
                for (int round = 0; round < rounds; ++round) {
                    const QString name = folderName(size, round);
                    staged[name] = world.stage(name + QStringLiteral("-new"), events);
                    if (!world.makeFolder(name, size) || staged[name].isEmpty())
                        return false;
                }
            return true;
        }))
        return 2;
    QMap<int, bench::Paired> fromMove, fromFirst;
    bool complete = true;
    for (int round = 0; round < rounds; ++round)
        for (int size : sizes) {
            const QString name = folderName(size, round);
            int handled = 0;
            const Bench::Rates window = bench.handle(staged[name], bench.world().folder(name), 600000, &handled);
            if (handled < events) {
                std::fprintf(stderr, "round %d, %d files: %d of %d events reported\n", round + 1, size, handled, events);
                complete = false;
            }
            const double direct = bench.direct(events);
            fromMove[size].add(window.fromMove, direct);
            fromFirst[size].add(window.fromFirst, direct);
        }
    std::printf("File events through the real window (watcher, inbox, change handler, Work page) against a local\n"
                "fake service; reference: the same two requests per event sent directly. %d events a round, %d rounds.\n",
                events, rounds);
    bench::printHeader("events per second");
    for (int size : sizes)
        bench::printRow(QStringLiteral("%1 files, from the first event handled").arg(size), fromFirst[size]);
    std::printf("The same, from the first move: with the watcher's fixed first period of 50 ms.\n");
    for (int size : sizes)
        bench::printRow(QStringLiteral("%1 files, from the first move").arg(size), fromMove[size]);
    return complete ? 0 : 1;
}

int many(int argc, char** argv)
{
    const int files = argc > 2 ? qMax(1, atoi(argv[2])) : 50000;
    const int slices = argc > 3 ? qBound(1, atoi(argv[3]), files) : 10;
    const int prefilled = argc > 4 ? qMax(0, atoi(argv[4])) : 0;
    const int limitS = argc > 5 ? qMax(1, atoi(argv[5])) : 3600;
    QList<QStringList> staged;
    Bench bench;
    if (!bench.setUp([&](World& world) {
            const QStringList all = world.stage(QStringLiteral("new"), files);
            for (int s = 0; s < slices; ++s)
                staged.append(all.mid(qsizetype(s) * files / slices, qsizetype(s + 1) * files / slices - qsizetype(s) * files / slices));
            return !all.isEmpty() && world.makeFolder(QStringLiteral("many"), prefilled);
        }))
        return 2;
    bench::Paired paired;
    QElapsedTimer total;
    total.start();
    int handled = 0;
    for (const QStringList& slice : staged) {
        int inSlice = 0;
        const double window = bench.handle(slice, bench.world().folder(QStringLiteral("many")), limitS * 1000, &inSlice).fromMove;
        handled += inSlice;
        paired.add(window, bench.direct(int(slice.size())));
        std::printf("slice %lld: %.1f events per second (reference %.1f)\n", static_cast<long long>(paired.measured.size()),
                    paired.measured.last(), paired.reference.last());
        std::fflush(stdout);
        if (inSlice < slice.size())
            break;
    }
    std::printf("%d new files moved into one folder of the real window's data folder (holding %d at first), in\n"
                "%d slices; each slice's rate beside as many request pairs sent directly. %d of %d reported;\n"
                "%.1f s in all (with the direct requests).\n",
                files, prefilled, slices, handled, files, total.nsecsElapsed() / 1e9);
    bench::printHeader("events per second");
    bench::printRow(QStringLiteral("one folder, rate per slice"), paired);
    return handled == files ? 0 : 1;
}

int click(int argc, char** argv)
{
    const int rounds = argc > 2 ? qMax(1, atoi(argv[2])) : 5;
    const int backlog = argc > 3 ? qMax(10, atoi(argv[3])) : 2000;
    QList<QStringList> staged;
    Bench bench;
    if (!bench.setUp([&](World& world) {
            for (int round = 0; round < rounds; ++round) {
                staged.append(world.stage(QStringLiteral("c%1-").arg(round), backlog));
                if (staged.last().isEmpty() || !world.makeFolder(QStringLiteral("c%1").arg(round), 100))
                    return false;
            }
            return true;
        }))
        return 2;
    TForm1& form = bench.form();
    FakeService& api = bench.api();
    QTabWidget* pages = form.PageControl1;
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> queuedNs{-1};
    qint64 changedNs = -1;
    int requestsAtChange = 0;
    QObject::connect(pages, &QTabWidget::currentChanged, pages, [&] {
        if (changedNs < 0 && queuedNs.load() >= 0) {
            changedNs = clock.nsecsElapsed();
            requestsAtChange = api.requestCount();
        }
    });
    // A click on the tab of the page not shown.
    const auto nextClick = [&] {
        const int target = pages->currentWidget() == &form.logPage() ? pages->indexOf(&form.workPage()) : pages->indexOf(&form.logPage());
        queuedNs = -1;
        changedNs = -1;
        return clickOn(pages->tabBar(), pages->tabBar()->tabRect(target).center());
    };
    bench::Paired latency;
    QList<double> pending;
    for (int round = 0; round < rounds; ++round) {
        QueuedClick idle = nextClick();
        queuedNs = clock.nsecsElapsed();
        queueClick(idle);
        if (!bench::waitFor([&] { return changedNs >= 0; }, 60000, 1)) {
            std::fprintf(stderr, "the click without a backlog did nothing\n");
            return 1;
        }
        const double idleMs = (changedNs - queuedNs) / 1e6;

        QueuedClick busy = nextClick();
        const int baseline = api.requestCount();
        std::atomic<bool> stop{false};
        std::thread member([&] {
            while (!stop && api.requestCount() < baseline + 2 * (backlog / 10))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (stop)
                return;
            queuedNs = clock.nsecsElapsed();
            queueClick(busy);
        });
        int handled = 0;
        bench.handle(staged[round], bench.world().folder(QStringLiteral("c%1").arg(round)), 3600000, &handled);
        stop = true;
        member.join();
        bench::waitFor([&] { return changedNs >= 0; }, 60000, 1);
        if (changedNs < 0) {
            std::fprintf(stderr, "the click during the backlog did nothing\n");
            return 1;
        }
        if (handled < backlog) {
            std::fprintf(stderr, "round %d: %d of %d events of the backlog reported\n", round + 1, handled, backlog);
            return 1;
        }
        latency.add((changedNs - queuedNs) / 1e6, idleMs);
        pending.append(backlog - (requestsAtChange - baseline) / 2.0);
    }
    std::printf("A click on a page tab, queued as the window system queues it, while the real window handles a\n"
                "backlog of %d file events (the click comes after a tenth of them), beside the same click with\n"
                "nothing to do. %d rounds; the aim is 200 ms.\n",
                backlog, rounds);
    bench::printHeader("ms until the page changed");
    bench::printRow(QStringLiteral("click during a backlog vs idle"), latency, 1);
    bench::printSpread("events of the backlog still waiting then", pending, 0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startAsTheClientDoes();
    QApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("rates");
    if (mode == "rates")
        return rates(argc, argv);
    if (mode == "many")
        return many(argc, argv);
    if (mode == "click")
        return click(argc, argv);
    std::fprintf(stderr, "usage: bench_changehandler rates|many|click [...]\n");
    return 2;
}
