// The main window's inbox for watcher events: order, one event per turn, never the next while one
// is handled (also from inside a dialog's loop), deferral behind a synchronous wait, and the
// dropping of a released watcher's events.
#include "core/AppErrors.h"
#include "core/MainThreadGate.h"
#include "tests/support/ScriptedDialogs.h"
#include "workfolder/WatcherInbox.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <functional>
#include <thread>

namespace {

QString describe(const WatcherInbox::Item& item)
{
    return (item.kind == WatcherInbox::Item::Kind::Overflow ? QStringLiteral("lost ") : QString()) + item.path;
}

// Runs the event loop until `rounds` queued calls, each posted by the one before, have run: work
// that was already queued (and what it queues itself) gets its chance meanwhile.
void runQueued(int rounds)
{
    QEventLoop loop;
    std::function<void(int)> next = [&](int left) {
        if (left == 0)
            loop.quit();
        else
            QMetaObject::invokeMethod(&loop, [&next, left] { next(left - 1); }, Qt::QueuedConnection);
    };
    next(rounds);
    loop.exec();
}

// Runs the event loop until `done` holds, looking every few milliseconds; false after `timeoutMs`.
// A loop of its own, as the program's: QTRY's looks sleep between two turns of a backlog.
bool runUntil(const std::function<bool()>& done, int timeoutMs)
{
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    look.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

} // namespace

class TestWatcherInbox : public QObject {
    Q_OBJECT

private slots:
    void inOrderOnePerTurn();
    void notTheNextWhileOneIsHandled();
    void waitsBehindASynchronousWait();
    void releasedWatchersAreDropped();
    void overflowNoticeArrives();
    void callbacksOutliveTheInbox();
    void failingEventIsLoggedAndTheNextHandled();
    void backlogBehindWaitsIsHandledTurnAfterTurn_data();
    void backlogBehindWaitsIsHandledTurnAfterTurn();
};

void TestWatcherInbox::inOrderOnePerTurn()
{
    QStringList log;
    QObject context;
    WatcherInbox inbox([&](const WatcherInbox::Item& item) {
        log << describe(item);
        if (item.path == QLatin1String("e1")) // runs before the next event only if that waits a turn
            QMetaObject::invokeMethod(&context, [&log] { log << QStringLiteral("other work"); }, Qt::QueuedConnection);
    });
    const TDirectoryEventCallback callback = inbox.eventCallback(inbox.open());
    std::thread watcher([&] {
        for (const char* path : {"e1", "e2", "e3"})
            callback(QString::fromLatin1(path), detAdded);
    });
    watcher.join();
    QVERIFY(log.isEmpty()); // nothing runs on the watcher's thread
    QTRY_COMPARE(log, (QStringList{"e1", "other work", "e2", "e3"}));
}

void TestWatcherInbox::notTheNextWhileOneIsHandled()
{
    QStringList log;
    TDirectoryEventCallback callback;
    WatcherInbox inbox([&](const WatcherInbox::Item& item) {
        log << describe(item);
        if (item.path != QLatin1String("first"))
            return;
        // As a message window would: a loop of its own, in which the next event arrives.
        callback(QStringLiteral("second"), detRemoved);
        runQueued(10);
        log << QStringLiteral("dialog closed");
    });
    callback = inbox.eventCallback(inbox.open());
    callback(QStringLiteral("first"), detAdded);
    QTRY_COMPARE(log, (QStringList{"first", "dialog closed", "second"}));
}

void TestWatcherInbox::waitsBehindASynchronousWait()
{
    QStringList log;
    WatcherInbox inbox([&](const WatcherInbox::Item& item) { log << describe(item); });
    const TDirectoryEventCallback callback = inbox.eventCallback(inbox.open());
    {
        const MainThreadGate::Wait wait;
        callback(QStringLiteral("during the wait"), detModified);
        runQueued(10);
        QVERIFY(log.isEmpty());
    }
    QTRY_COMPARE(log, QStringList{"during the wait"});
}

void TestWatcherInbox::releasedWatchersAreDropped()
{
    QStringList log;
    WatcherInbox inbox([&](const WatcherInbox::Item& item) { log << describe(item); });
    const TDirectoryEventCallback first = inbox.eventCallback(inbox.open());
    first(QStringLiteral("queued before the release"), detAdded);
    inbox.close();
    first(QStringLiteral("after the release"), detAdded);
    runQueued(10);
    QVERIFY(log.isEmpty());

    const quint64 generation = inbox.open();
    const TDirectoryEventCallback second = inbox.eventCallback(generation);
    first(QStringLiteral("old watcher after the next start"), detAdded);
    second(QStringLiteral("new watcher"), detAdded);
    QTRY_COMPARE(log, QStringList{"new watcher"});

    // A new start also drops what the watcher before it still had queued.
    second(QStringLiteral("queued before the restart"), detAdded);
    const TDirectoryEventCallback third = inbox.eventCallback(inbox.open());
    third(QStringLiteral("third watcher"), detAdded);
    QTRY_COMPARE(log, (QStringList{"new watcher", "third watcher"}));
}

void TestWatcherInbox::overflowNoticeArrives()
{
    QList<WatcherInbox::Item> items;
    WatcherInbox inbox([&](const WatcherInbox::Item& item) { items << item; });
    const quint64 generation = inbox.open();
    std::thread watcher([notice = inbox.overflowCallback(generation)] { notice(QStringLiteral("/data/")); });
    watcher.join();
    QTRY_COMPARE(items.size(), 1);
    QCOMPARE(items.first().kind, WatcherInbox::Item::Kind::Overflow);
    QCOMPARE(items.first().path, QStringLiteral("/data/"));
}

void TestWatcherInbox::callbacksOutliveTheInbox()
{
    int handled = 0;
    TDirectoryEventCallback callback;
    TDirectoryOverflowCallback notice;
    {
        WatcherInbox inbox([&](const WatcherInbox::Item&) { ++handled; });
        const quint64 generation = inbox.open();
        callback = inbox.eventCallback(generation);
        notice = inbox.overflowCallback(generation);
        callback(QStringLiteral("queued when the inbox goes"), detAdded);
    }
    std::thread watcher([&] {
        callback(QStringLiteral("late"), detModified);
        notice(QStringLiteral("/data/"));
    });
    watcher.join();
    runQueued(10);
    QCOMPARE(handled, 0);
}

void TestWatcherInbox::failingEventIsLoggedAndTheNextHandled()
{
    // With descriptors gone or a folder removed every event may fail the same way: a message box
    // for each would stop the member and hold up every later change.
    ScriptedDialogs dialogs;
    DialogsInstaller installer(dialogs);
    QStringList handled;
    QStringList logged;
    WatcherInbox inbox([&](const WatcherInbox::Item& item) {
        handled << item.path;
        if (item.path.startsWith(QLatin1String("bad")))
            throw AppError(QStringLiteral("Too many open files"));
        if (item.path == QLatin1String("odd"))
            throw 42;
    });
    inbox.setFailureReport([&](const QString& line) { logged << line; });
    const TDirectoryEventCallback callback = inbox.eventCallback(inbox.open());
    for (const char* path : {"bad1", "good", "odd", "bad2", "last"})
        callback(QString::fromLatin1(path), detModified);
    QTRY_COMPARE(handled, (QStringList{"bad1", "good", "odd", "bad2", "last"}));
    QCOMPARE(logged, (QStringList{"The file event for bad1 could not be handled: Too many open files",
                                  "The file event for odd could not be handled: unknown error",
                                  "The file event for bad2 could not be handled: Too many open files"}));
    QVERIFY(dialogs.calls().isEmpty());
}

void TestWatcherInbox::backlogBehindWaitsIsHandledTurnAfterTurn_data()
{
    QTest::addColumn<int>("eventsPerWait");
    QTest::newRow("a command asking the service about each file") << 1;
    QTest::newRow("one slow reply") << 3000;
}

void TestWatcherInbox::backlogBehindWaitsIsHandledTurnAfterTurn()
{
    QFETCH(int, eventsPerWait);
    constexpr int backlog = 3000;
    QStringList log;
    WatcherInbox inbox([&](const WatcherInbox::Item& item) {
        log << describe(item);
        // Its report waits for the service; the end of that wait lets deferred work go, which the
        // input taken after the event would run.
        const MainThreadGate::Wait report;
    });
    const TDirectoryEventCallback callback = inbox.eventCallback(inbox.open());
    // The events come one by one, each looked at by the loop of the wait in progress.
    for (int sent = 0; sent < backlog;) {
        const MainThreadGate::Wait wait;
        for (int i = 0; i < eventsPerWait && sent < backlog; ++i, ++sent) {
            callback(QStringLiteral("e%1").arg(sent), detAdded);
            runQueued(2);
        }
    }
    QVERIFY(log.isEmpty());
    QVERIFY(runUntil([&] { return log.size() == backlog; }, 60000));
    for (int i = 0; i < backlog; ++i)
        QCOMPARE(log.at(i), QStringLiteral("e%1").arg(i));
    // Each turn ran from the event loop, none inside the frame of another.
    QCOMPARE(inbox.maxDepth(), 1);
}

QTEST_GUILESS_MAIN(TestWatcherInbox)
#include "tst_watcherinbox.moc"
