// File events through the directory watcher, the watcher inbox and the change handler against a
// local fake service: how many events are handled per second and which share of that time goes
// to waiting on the service. Beside it, the same requests sent straight through the service
// client: the rate the service alone would allow.
//   bench_changehandler [events]    (default: 2,000 files moved into a repository, one event each)
#include "core/Dialogs.h"
#include "core/ServiceClient.h"
#include "tests/support/FakeService.h"
#include "tests/workfolder/WorkFixture.h"
#include "watcher/DirectoryWatcherBuilder.h"
#include "workfolder/FileEventHandler.h"
#include "workfolder/WatcherInbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <thread>

namespace {

constexpr int folderCount = 20;

// The context with the time spent in service requests added up.
class TimedContext final : public TestWorkContext {
public:
    QString post(const QString& url, const JsonBody& body, const QString& token) override
    {
        QElapsedTimer clock;
        clock.start();
        QString reply = TestWorkContext::post(url, body, token);
        serviceNs += clock.nsecsElapsed();
        ++requests;
        return reply;
    }
    qint64 serviceNs = 0;
    int requests = 0;
};

// A message would stop the run: none is expected, each is counted.
class CountingDialogs final : public Dialogs {
public:
    void showMsg(const QString&) override { ++shown; }
    DlgButton messageBox(DlgIcon, const QString&, const QString&, const QList<DlgButton>&) override
    {
        ++shown;
        return DlgButton::None;
    }
    std::optional<QString> inputQuery(const QString&, const QString&, const QString&) override
    {
        ++shown;
        return std::nullopt;
    }
    int shown = 0;
};

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

bool writeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int events = qMax(1, argc > 1 ? QByteArray(argv[1]).toInt() : 2000);
    QTextStream out(stdout);

    DataFolder data;
    QTemporaryDir staging;
    if (!data.isValid() || !staging.isValid() || !data.makeRepo(QStringLiteral("repo"), QStringLiteral("acme"))) {
        out << "cannot make the folders\n";
        return 2;
    }
    for (int folder = 0; folder < folderCount; ++folder) {
        if (!data.mkdir(QStringLiteral("repo/d%1").arg(folder, 2, 10, QLatin1Char('0')))) {
            out << "cannot make the folders\n";
            return 2;
        }
    }
    QStringList sources, targets;
    for (int i = 0; i < events; ++i) {
        sources << staging.filePath(QStringLiteral("f%1.txt").arg(i, 5, 10, QLatin1Char('0')));
        targets << data.path(QStringLiteral("repo/d%1/f%2.txt").arg(i % folderCount, 2, 10, QLatin1Char('0')).arg(i, 5, 10, QLatin1Char('0')));
        if (!writeFile(sources.last())) {
            out << "cannot write " << sources.last() << "\n";
            return 2;
        }
    }

    FakeService service;
    service.setDefault(QStringLiteral("checkFileEngagement"), FakeReply::text(QStringLiteral("NOTENGAGED")));
    service.setDefault(QStringLiteral("setUserEngagement"), FakeReply::text(QStringLiteral("OK")));
    CountingDialogs dialogs;
    installDialogs(&dialogs);

    TimedContext context;
    context.settingsValues.systemApiUrl = service.baseUrl();
    context.sessionValues.orgName = QStringLiteral("acme");
    context.identityText = QStringLiteral("u");
    context.sessionValues.sessionId = QStringLiteral("s1");
    context.sessionValues.pbToken = QStringLiteral("t1");
    context.sessionValues.versionText = QStringLiteral("1.0.0.1");
    context.tree = data.root();
    context.list = data.root();

    int handled = 0;
    bool ready = false;
    qint64 handlingNs = 0;
    QElapsedTimer runClock;
    qint64 lastHandledNs = 0;
    WatcherInbox inbox([&](const WatcherInbox::Item& item) {
        if (item.path.contains(QLatin1String("sentinel"))) {
            ready = true;
            return;
        }
        QElapsedTimer clock;
        clock.start();
        FileEventHandler(context).handle(item.path, item.type);
        handlingNs += clock.nsecsElapsed();
        ++handled;
        lastHandledNs = runClock.nsecsElapsed();
    });
    IDirectoryWatcherPtr watcher = TDirectoryWatcherBuilder::New()
                                       ->WatchDirectory(data.root())
                                       .Recursively(true)
                                       .SkipFoldersNamed({QStringLiteral(".git")})
                                       .OnChangeTrigger(inbox.eventCallback(inbox.open()))
                                       .Build();
    watcher->Start();
    // The watcher walks the tree on its own thread first: a file in the last folder tells it is done.
    // One written before the walk got there goes unseen, so another comes every 250 ms.
    int sentinels = 0;
    QElapsedTimer sinceSentinel;
    const bool started = waitUntil(
        [&] {
            if (sentinels == 0 || sinceSentinel.elapsed() > 250) {
                (void)writeFile(data.path(QStringLiteral("repo/d%1/sentinel-%2")
                                              .arg(folderCount - 1, 2, 10, QLatin1Char('0'))
                                              .arg(++sentinels)));
                sinceSentinel.start();
            }
            return ready;
        },
        30000);
    if (!started) {
        out << "the watcher did not start\n";
        return 2;
    }

    // The files arrive from another thread while the main thread handles what came already.
    runClock.start();
    std::thread mover([&] {
        for (int i = 0; i < events; ++i)
            QFile::rename(sources.at(i), targets.at(i));
    });
    const bool complete = waitUntil([&] { return handled >= events; }, 600000);
    mover.join();
    if (!complete) {
        out << "only " << handled << " of " << events << " events were handled\n";
        return 1;
    }
    const double runSeconds = lastHandledNs / 1e9;
    const double handlerRate = handled / runSeconds;
    const double serviceShare = double(context.serviceNs) / double(handlingNs);

    // The reference: the same two requests per event, straight through the service client.
    const int requestsBefore = service.requestCount();
    QElapsedTimer bareClock;
    bareClock.start();
    for (int i = 0; i < events; ++i) {
        (void)httpPostJson(service.url(QStringLiteral("checkFileEngagement")),
                           JsonBody().str(QStringLiteral("orgname"), QStringLiteral("acme")), QStringLiteral("t1"));
        (void)httpPostJson(service.url(QStringLiteral("setUserEngagement")),
                           JsonBody().str(QStringLiteral("orgname"), QStringLiteral("acme")), QStringLiteral("t1"));
    }
    const double bareSeconds = bareClock.nsecsElapsed() / 1e9;
    const double bareRate = events / bareSeconds;
    installDialogs(nullptr);

    out << "events: " << handled << " moved into " << folderCount << " folders of one repository, "
        << context.requests << " requests to the fake service (" << service.requestCount() - requestsBefore
        << " more for the reference), " << dialogs.shown << " messages\n";
    out << qSetRealNumberPrecision(4);
    out << "                           change handler    service client alone (2 requests per event)\n";
    out << "events per second          " << qSetFieldWidth(14) << handlerRate << qSetFieldWidth(0) << "    "
        << bareRate << "\n";
    out << "seconds in all             " << qSetFieldWidth(14) << runSeconds << qSetFieldWidth(0) << "    "
        << bareSeconds << "\n";
    out << "share waiting on service   " << qSetFieldWidth(14) << serviceShare << qSetFieldWidth(0) << "    1\n";
    out << "ratio (handler / service alone): " << handlerRate / bareRate << "\n";
    return context.requests == 2 * events && dialogs.shown == 0 ? 0 : 1;
}
