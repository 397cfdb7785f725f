// Work that arrives while a synchronous wait runs is deferred and runs, in order, after it.
#include "core/MainThreadGate.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <algorithm>

class TestMainThreadGate : public QObject {
    Q_OBJECT

private slots:
    void runsAtOnceWhenIdle();
    void defersDuringAWaitAndKeepsOrder();
    void nestedWaitsReleaseAfterTheOutermost();
    void workStartingAWaitDoesNotOvertakeLaterWork();
    void workTakingEventsDoesNotRunTheNextInside();
    void loopStartedByDeferredWorkTakesTheNext();
};

void TestMainThreadGate::runsAtOnceWhenIdle()
{
    int ran = 0;
    MainThreadGate::run([&] { ++ran; });
    QCOMPARE(ran, 1);
    QVERIFY(!MainThreadGate::busy());
}

void TestMainThreadGate::defersDuringAWaitAndKeepsOrder()
{
    QStringList order;
    {
        MainThreadGate::Wait wait;
        QVERIFY(MainThreadGate::busy());
        // A timer firing inside the wait's local loop hands its work to the gate.
        QEventLoop loop;
        QTimer::singleShot(0, [&] { MainThreadGate::run([&] { order << QStringLiteral("first"); }); });
        QTimer::singleShot(0, [&] { MainThreadGate::run([&] { order << QStringLiteral("second"); }); });
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
        order << QStringLiteral("call returned");
    }
    QVERIFY(order == QStringList{QStringLiteral("call returned")}); // not run inside the wait's frame either
    QTRY_COMPARE(order, (QStringList{QStringLiteral("call returned"), QStringLiteral("first"), QStringLiteral("second")}));
}

void TestMainThreadGate::nestedWaitsReleaseAfterTheOutermost()
{
    int ran = 0;
    {
        MainThreadGate::Wait outer;
        {
            MainThreadGate::Wait inner;
            MainThreadGate::run([&] { ++ran; });
        }
        // Sentinel: a queued call posted now arrives after anything the event loop could run meanwhile.
        bool sentinel = false;
        QMetaObject::invokeMethod(this, [&] { sentinel = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(sentinel);
        QCOMPARE(ran, 0);
    }
    QTRY_COMPARE(ran, 1);
}

void TestMainThreadGate::workStartingAWaitDoesNotOvertakeLaterWork()
{
    QStringList order;
    {
        MainThreadGate::Wait wait;
        MainThreadGate::run([&] {
            order << QStringLiteral("a starts");
            MainThreadGate::Wait inner; // e.g. a service call made by the deferred work
            MainThreadGate::run([&] { order << QStringLiteral("c"); });
            order << QStringLiteral("a ends");
        });
        MainThreadGate::run([&] { order << QStringLiteral("b"); });
    }
    QTRY_COMPARE(order.size(), 4);
    QCOMPARE(order, (QStringList{QStringLiteral("a starts"), QStringLiteral("a ends"), QStringLiteral("b"),
                                 QStringLiteral("c")}));
    // Work arriving while idle runs at once again.
    bool ran = false;
    MainThreadGate::run([&] { ran = true; });
    QVERIFY(ran);
}

void TestMainThreadGate::workTakingEventsDoesNotRunTheNextInside()
{
    // As a backlog of watcher events: each piece waits for the service itself, then takes what
    // came meanwhile. The next piece must not run in there, nor the one after it in that one.
    constexpr int pieces = 3000;
    int depth = 0;
    int deepest = 0;
    QList<int> order;
    {
        const MainThreadGate::Wait wait;
        for (int i = 0; i < pieces; ++i)
            MainThreadGate::run([&, i] {
                ++depth;
                deepest = std::max(deepest, depth);
                order << i;
                { const MainThreadGate::Wait report; }
                QCoreApplication::processEvents();
                --depth;
            });
    }
    QTRY_COMPARE(order.size(), pieces);
    for (int i = 0; i < pieces; ++i)
        QCOMPARE(order.at(i), i);
    QCOMPARE(deepest, 1);
}

void TestMainThreadGate::loopStartedByDeferredWorkTakesTheNext()
{
    // Deferred work waiting in a loop of its own for work that comes through the gate (a wait for
    // a batch's end, whose completion is deferred as well) gets it, after what was queued before.
    QStringList order;
    {
        const MainThreadGate::Wait wait;
        MainThreadGate::run([&] {
            order << QStringLiteral("a waits");
            QEventLoop loop;
            QTimer::singleShot(0, [&] {
                MainThreadGate::run([&] {
                    order << QStringLiteral("awaited");
                    loop.quit();
                });
            });
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            loop.exec();
            order << QStringLiteral("a ends");
        });
        MainThreadGate::run([&] { order << QStringLiteral("b"); });
    }
    QTRY_COMPARE(order.size(), 4);
    QCOMPARE(order, (QStringList{QStringLiteral("a waits"), QStringLiteral("b"), QStringLiteral("awaited"),
                                 QStringLiteral("a ends")}));
}

QTEST_GUILESS_MAIN(TestMainThreadGate)
#include "tst_mainthreadgate.moc"
