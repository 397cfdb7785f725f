// Drawing held back during a burst of changes, and the changes put off until it is let go. How long
// ago the last drawing was comes from the test's clock; what is drawn before the pacer lets go is
// read when it lets go, however long the machine took to get there.
#include "platform/Clock.h"
#include "tests/support/TestClock.h"
#include "workfolder/window/PaintPacer.h"

#include <QPaintEvent>
#include <QTest>
#include <QWidget>

namespace {

// Counts what it draws.
class CountingWidget final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

class TestPaintPacer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void changeWithinTheIntervalWaits_data();
    void changeWithinTheIntervalWaits();
    void intervalCountsFromTheDrawingLetGo();
    void putOffChangesComeBeforeTheDrawing();
    void onlyChangedWidgetsAreDrawnAgain();

private:
    TestClock clock_;
};

void TestPaintPacer::init()
{
    clock_.steady = 5000;
    platform::installClock(&clock_);
}

void TestPaintPacer::cleanup()
{
    platform::installClock(nullptr);
}

void TestPaintPacer::changeWithinTheIntervalWaits_data()
{
    QTest::addColumn<int>("sinceDrawn"); // ms from the first change, drawn at once, to the next
    QTest::addColumn<bool>("waits");
    QTest::newRow("at once") << 0 << true;
    QTest::newRow("just before the interval ends") << 99 << true;
    QTest::newRow("as it ends") << 100 << false;
    QTest::newRow("long after") << 3600 * 1000 << false;
}

void TestPaintPacer::changeWithinTheIntervalWaits()
{
    QFETCH(int, sinceDrawn);
    QFETCH(bool, waits);
    QWidget widget;
    PaintPacer pacer(100);
    pacer.beforeChange();
    pacer.beforeChangeOf(&widget);
    QVERIFY(!pacer.holding()); // the first change of all is drawn at once
    QVERIFY(widget.updatesEnabled());

    *clock_.steady += sinceDrawn;
    pacer.beforeChange();
    pacer.beforeChangeOf(&widget);
    QCOMPARE(pacer.holding(), waits);
    QCOMPARE(widget.updatesEnabled(), !waits);
}

void TestPaintPacer::intervalCountsFromTheDrawingLetGo()
{
    PaintPacer pacer(40);
    pacer.beforeChange();
    pacer.beforeChange();
    QVERIFY(pacer.holding());
    *clock_.steady += 40;
    QTRY_VERIFY(!pacer.holding());

    // Letting go was a drawing: a change right after it waits again, one an interval later does not.
    *clock_.steady += 39;
    pacer.beforeChange();
    QVERIFY(pacer.holding());
    *clock_.steady += 40;
    QTRY_VERIFY(!pacer.holding());
    *clock_.steady += 40;
    pacer.beforeChange();
    QVERIFY(!pacer.holding());
}

void TestPaintPacer::putOffChangesComeBeforeTheDrawing()
{
    QWidget widget;
    widget.show();
    QList<bool> drawingWhenMade; // whether the widget could draw when the put-off changes were made
    PaintPacer pacer(40, nullptr, [&] { drawingWhenMade.append(widget.updatesEnabled()); });

    // A change after a quiet time is drawn at once; the next within the interval waits.
    pacer.beforeChange();
    pacer.beforeChangeOf(&widget);
    QVERIFY(!pacer.holding());
    QVERIFY(widget.updatesEnabled());
    pacer.beforeChange();
    QVERIFY(pacer.holding());
    pacer.beforeChangeOf(&widget);
    QVERIFY(!widget.updatesEnabled());
    pacer.beforeChange();
    pacer.beforeChangeOf(&widget);
    QVERIFY(drawingWhenMade.isEmpty());

    QTRY_VERIFY(!pacer.holding());
    QCOMPARE(drawingWhenMade, QList<bool>{false});
    QVERIFY(widget.updatesEnabled());
}

void TestPaintPacer::onlyChangedWidgetsAreDrawnAgain()
{
    QWidget window;
    auto* changed = new CountingWidget;
    auto* untouched = new CountingWidget;
    changed->setParent(&window);
    untouched->setParent(&window);
    changed->setGeometry(0, 0, 100, 40);
    untouched->setGeometry(0, 50, 100, 40);
    window.resize(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(changed->paints > 0 && untouched->paints > 0);
    // What the showing has left to draw is drawn now, not later in the middle of the test.
    window.repaint();

    int changedWhenLetGo = -1;
    int untouchedWhenLetGo = -1;
    PaintPacer pacer(200, nullptr, [&] {
        changedWhenLetGo = changed->paints;
        untouchedWhenLetGo = untouched->paints;
    });
    const int changedBefore = changed->paints;
    pacer.beforeChange();
    pacer.beforeChange();
    QVERIFY(pacer.holding());
    pacer.beforeChangeOf(changed);
    changed->update();
    // The event loop ran for the whole interval meanwhile, free to draw the update.
    QTRY_VERIFY(!pacer.holding());
    QCOMPARE(changedWhenLetGo, changedBefore);
    QTRY_VERIFY(changed->paints > changedBefore);
    // The pass that drew the changed widget would have drawn the other with it.
    QCOMPARE(untouched->paints, untouchedWhenLetGo);
}

QTEST_MAIN(TestPaintPacer)
#include "tst_paintpacer.moc"
