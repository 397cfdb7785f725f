// Drawing held back during a burst of changes, and the changes put off until it is let go.
#include "workfolder/PaintPacer.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

class TestPaintPacer : public QObject {
    Q_OBJECT

private slots:
    void putOffChangesComeBeforeTheDrawing();
};

void TestPaintPacer::putOffChangesComeBeforeTheDrawing()
{
    QWidget widget;
    widget.show();
    QList<bool> drawingWhenMade; // whether the widget could draw when the put-off changes were made
    PaintPacer pacer({&widget}, 40, nullptr, [&] { drawingWhenMade.append(widget.updatesEnabled()); });

    // A change after a quiet time is drawn at once; the next within the interval waits.
    pacer.beforeChange();
    QVERIFY(!pacer.holding());
    QVERIFY(widget.updatesEnabled());
    pacer.beforeChange();
    QVERIFY(pacer.holding());
    QVERIFY(!widget.updatesEnabled());
    pacer.beforeChange();
    QVERIFY(drawingWhenMade.isEmpty());

    QTRY_VERIFY(!pacer.holding());
    QCOMPARE(drawingWhenMade, QList<bool>{false});
    QVERIFY(widget.updatesEnabled());
}

QTEST_MAIN(TestPaintPacer)
#include "tst_paintpacer.moc"
