// The trigger thread: the reduction of one period's events, grouping by first sight, and the
// thread's periods, lock and ending.
#include "watcher/EventTriggerThread.h"
#include "watcher/WatcherThreads.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTest>

#include <atomic>
#include <semaphore>
#include <thread>

namespace {

// Maps any letter other than 'A' or 'R' to a modification, so a test row's type letters need only
// those three.
TDirectoryEventType typeOf(QChar letter)
{
    return letter == QLatin1Char('A') ? detAdded : letter == QLatin1Char('R') ? detRemoved : detModified;
}

QString letterOf(TDirectoryEventType type)
{
    return type == detAdded ? QStringLiteral("A") : type == detRemoved ? QStringLiteral("R") : QStringLiteral("M");
}

// What one period delivers, as "path:letter" lines, from events written the same way.
QStringList deliver(const QStringList& events)
{
    // Simulates one period without a thread: events are grouped per path, and each group is
    // reduced and delivered before the next group.
    PendingEvents pending;
    for (const QString& event : events)
        pending.add(event.section(QLatin1Char(':'), 0, 0), typeOf(event.section(QLatin1Char(':'), 1, 1).at(0)));
    QStringList delivered;
    while (!pending.empty()) {
        // Groups come out in the order their paths were first added, each with its types in
        // arrival order.
        auto [path, types] = pending.takeFirst();
        // Reduces the group's list in place, so only what survives is delivered.
        reduceModifications(types);
        for (TDirectoryEventType type : types)
            delivered << path + QLatin1Char(':') + letterOf(type);
    }
    return delivered;
}

// Records deliveries from the trigger thread.
struct Recorder {
    // Guards lines, because the callback runs on the trigger thread while the test reads snapshots
    // on its own thread.
    QMutex mutex;
    QStringList lines;

    TDirectoryEventCallback callback()
    {
        // Captures this, so each Recorder is declared before the trigger that uses it and is
        // destroyed after the thread has ended.
        return [this](const QString& path, TDirectoryEventType type) {
            QMutexLocker locker(&mutex);
            lines << path + QLatin1Char(':') + letterOf(type);
        };
    }
    QStringList snapshot()
    {
        QMutexLocker locker(&mutex);
        // Returns a copy taken under the lock, so QTRY can compare it while deliveries go on.
        return lines;
    }
};

} // namespace

class TestTriggerThread : public QObject {
    Q_OBJECT

private slots:
    void onePeriod_data();
    void onePeriod();

    void eachPeriodReducesItsOwn();
    void addWaitsWhileACallbackRuns();
    void terminateDeliversPendingOnce();
    void idleTerminateDoesNotWaitAPeriod();
    void failingCallbackEndsDeliveriesOnly();
};

void TestTriggerThread::onePeriod_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("delivered");

    QTest::newRow("nothing") << QStringList{} << QStringList{};
    // Trace: path A collects A, M, M and R, which reduce to A, M and R. Path B collects M and M,
    // which become one M. A's group comes first because A was seen first.
    QTest::newRow("two paths interleaved")
        << QStringList{"A:A", "B:M", "A:M", "A:M", "B:M", "A:R"} << QStringList{"A:A", "A:M", "A:R", "B:M"};
    // The earlier M is dropped and the last one keeps its place after R, so P:A, P:R, P:M is
    // delivered.
    QTest::newRow("last modification stays in place") << QStringList{"P:A", "P:M", "P:R", "P:M"}
                                                       << QStringList{"P:A", "P:R", "P:M"};
    QTest::newRow("earlier modification goes") << QStringList{"P:M", "P:A", "P:M"} << QStringList{"P:A", "P:M"};
    QTest::newRow("no modification to reduce") << QStringList{"P:M", "P:R", "P:A"}
                                               << QStringList{"P:M", "P:R", "P:A"};
    QTest::newRow("added then modified twice") << QStringList{"P:A", "P:M", "P:M"} << QStringList{"P:A", "P:M"};
    QTest::newRow("additions all kept") << QStringList{"P:A", "P:A", "P:R", "P:R"}
                                        << QStringList{"P:A", "P:A", "P:R", "P:R"};
    QTest::newRow("grouped by first sight")
        << QStringList{"first:M", "second:A", "second:M", "first:R"}
        << QStringList{"first:M", "first:R", "second:A", "second:M"};
    // Paths are compared case-sensitively: File and file form two groups, and the two File
    // modifications merge into one.
    QTest::newRow("case matters") << QStringList{"/d/File:M", "/d/file:M", "/d/File:M"}
                                  << QStringList{"/d/File:M", "/d/file:M"};
}

void TestTriggerThread::onePeriod()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, delivered);
    QCOMPARE(deliver(events), delivered);
}

// Two modifications in one period merge into one delivery. A third one after that delivery falls
// in a new period and is delivered again.
void TestTriggerThread::eachPeriodReducesItsOwn()
{
    Recorder recorder;
    TEventTriggerThread trigger(recorder.callback());
    trigger.Start();
    trigger.AddEvent(QStringLiteral("P"), detModified);
    trigger.AddEvent(QStringLiteral("P"), detModified);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.snapshot(), QStringList{"P:M"}, 5000);
    trigger.AddEvent(QStringLiteral("P"), detModified);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.snapshot(), (QStringList{"P:M", "P:M"}), 5000);
    trigger.Terminate();
    trigger.Join();
}

void TestTriggerThread::addWaitsWhileACallbackRuns()
{
    // Holds the callback for "first" until the producer thread is about to call AddEvent.
    std::binary_semaphore release(0);
    std::atomic<bool> inCallback = false;
    std::atomic<bool> added = false;
    std::atomic<bool> addedDuringCallback = false;
    Recorder recorder;
    TEventTriggerThread trigger([&](const QString& path, TDirectoryEventType type) {
        if (path == QLatin1String("first")) {
            inCallback = true;
            release.acquire();
            addedDuringCallback = added.load();
        }
        recorder.callback()(path, type);
    });
    trigger.Start();
    trigger.AddEvent(QStringLiteral("first"), detAdded);
    QTRY_VERIFY_WITH_TIMEOUT(inCallback.load(), 5000);

    std::atomic<bool> adding = false;
    std::thread producer([&] {
        adding = true;
        trigger.AddEvent(QStringLiteral("second"), detAdded);
        added = true;
    });
    // Releases the callback only once the producer has started. If AddEvent could return during
    // the callback, added would already be true when it is read.
    QTRY_VERIFY_WITH_TIMEOUT(adding.load(), 5000);
    release.release();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.snapshot(), (QStringList{"first:A", "second:A"}), 5000);
    producer.join();
    QVERIFY(!addedDuringCallback); // the producer could not add while the callback held the lock
    trigger.Terminate();
    trigger.Join();
}

void TestTriggerThread::terminateDeliversPendingOnce()
{
    // Counts threads relative to this baseline, since earlier tests may have left threads running.
    const int baseline = liveWatcherThreads();
    Recorder recorder;
    {
        // A long period, so the request surely comes during the sleep.
        TEventTriggerThread trigger(recorder.callback(), std::chrono::milliseconds(300));
        trigger.Start();
        QCOMPARE(liveWatcherThreads(), baseline + 1);
        trigger.AddEvent(QStringLiteral("a"), detAdded);
        trigger.AddEvent(QStringLiteral("a"), detModified);
        trigger.AddEvent(QStringLiteral("b"), detRemoved);
        // Terminate arrives during the 300 ms sleep. The pending events are then delivered once,
        // and a's A and M are both kept.
        trigger.Terminate();
        trigger.Join();
        QCOMPARE(recorder.snapshot(), (QStringList{"a:A", "a:M", "b:R"}));
        QCOMPARE(liveWatcherThreads(), baseline);
        // After the run nothing is delivered any more.
        trigger.AddEvent(QStringLiteral("late"), detAdded);
    }
    QCOMPARE(recorder.snapshot(), (QStringList{"a:A", "a:M", "b:R"}));
}

void TestTriggerThread::idleTerminateDoesNotWaitAPeriod()
{
    Recorder recorder;
    // The 30 s period is set against the 10 s bound below, so Terminate must wake the sleeping
    // thread rather than wait out the period.
    TEventTriggerThread trigger(recorder.callback(), std::chrono::seconds(30));
    trigger.Start();
    QElapsedTimer timer;
    timer.start();
    trigger.Terminate();
    trigger.Join();
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(recorder.snapshot().isEmpty());
}

void TestTriggerThread::failingCallbackEndsDeliveriesOnly()
{
    const int baseline = liveWatcherThreads();
    std::atomic<int> calls = 0;
    // The first call throws, which ends the thread. "b" is never delivered, so the count of calls
    // stays at 1.
    TEventTriggerThread trigger([&](const QString&, TDirectoryEventType) {
        ++calls;
        throw std::runtime_error("callback failed");
    });
    trigger.Start();
    trigger.AddEvent(QStringLiteral("a"), detAdded);
    trigger.AddEvent(QStringLiteral("b"), detAdded);
    QTRY_COMPARE_WITH_TIMEOUT(liveWatcherThreads(), baseline, 5000);
    QCOMPARE(calls.load(), 1);
    // Returning from this call shows AddEvent does not block after the failure.
    trigger.AddEvent(QStringLiteral("c"), detAdded); // the lock was released
    trigger.Terminate();
    trigger.Join();
    QCOMPARE(calls.load(), 1);
}

QTEST_GUILESS_MAIN(TestTriggerThread)
#include "tst_triggerthread.moc"
