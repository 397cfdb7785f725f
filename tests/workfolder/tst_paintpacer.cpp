// Drawing held back during a burst of changes, and the changes put off until it is let go.
#include "workfolder/PaintPacer.h"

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
    void putOffChangesComeBeforeTheDrawing();
    void onlyChangedWidgetsAreDrawnAgain();
};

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
    QTest::qWait(50);
    const int changedBefore = changed->paints;
    const int untouchedBefore = untouched->paints;

    // An interval far longer than the look below at the held widget takes, also on a busy machine.
    PaintPacer pacer(500);
    pacer.beforeChange();
    pacer.beforeChange();
    QVERIFY(pacer.holding());
    pacer.beforeChangeOf(changed);
    changed->update();
    QTest::qWait(10);
    QCOMPARE(changed->paints, changedBefore); // held until the interval ends
    QTRY_VERIFY(!pacer.holding());
    QTRY_VERIFY(changed->paints > changedBefore);
    QTest::qWait(50);
    QCOMPARE(untouched->paints, untouchedBefore);
}

QTEST_MAIN(TestPaintPacer)
#include "tst_paintpacer.moc"
