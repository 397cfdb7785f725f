// The docking of the side windows as plain positions: offsets recorded by each window's own moves,
// the docking's own moves not recorded (also when they arrive late, as under a window manager), and
// placing beside a moved main window.
#include "tools/SideWindowDocking.h"

#include <QTest>

namespace {

// Where the docking places both windows for the main window at `main`, as the windows arrive there
// at once (no window manager).
void placeBoth(SideWindowDocking& docking, QPoint main, QPoint& launcher, QPoint& capture)
{
    launcher = docking.place(SideWindow::Launcher, main, launcher);
    docking.sideWindowMoved(SideWindow::Launcher, launcher, main);
    capture = docking.place(SideWindow::Capture, main, capture);
    docking.sideWindowMoved(SideWindow::Capture, capture, main);
}

} // namespace

class TestSideWindowDocking : public QObject {
    Q_OBJECT

private slots:
    void offsetsStartAtZero();
    void resizeRecordsBothOffsets();
    void sideWindowsFollowTheMainWindow();
    void placingOneDoesNotRecordTheOther();
    void ownMoveIsKept();
    void lateArrivalsAreNotRecorded();
    void resizeWhereItStandsRecordsNothing();
    void windowOnItsWayKeepsItsOffset();
    void unreachedPlaceIsForgottenInTime();
};

void TestSideWindowDocking::offsetsStartAtZero()
{
    SideWindowDocking docking;
    QCOMPARE(docking.offset(SideWindow::Launcher), QPoint(0, 0));
    QCOMPARE(docking.offset(SideWindow::Capture), QPoint(0, 0));
    QCOMPARE(docking.place(SideWindow::Capture, QPoint(10, 20), QPoint()), QPoint(10, 20));
}

void TestSideWindowDocking::resizeRecordsBothOffsets()
{
    SideWindowDocking docking;
    docking.rememberSideFormOffsets(QPoint(100, 50), QPoint(-260, 50), QPoint(1110, 40));
    QCOMPARE(docking.launcherOffsetLeft, -360);
    QCOMPARE(docking.launcherOffsetTop, 0);
    QCOMPARE(docking.captureOffsetLeft, 1010);
    QCOMPARE(docking.captureOffsetTop, -10);
}

void TestSideWindowDocking::sideWindowsFollowTheMainWindow()
{
    SideWindowDocking docking;
    QPoint launcher(-260, 50);
    QPoint capture(1110, 40);
    docking.rememberSideFormOffsets(QPoint(100, 50), launcher, capture);
    placeBoth(docking, QPoint(150, 70), launcher, capture);
    QCOMPARE(launcher, QPoint(-210, 70));
    QCOMPARE(capture, QPoint(1160, 60));
    QCOMPARE(docking.offset(SideWindow::Launcher), QPoint(-360, 0));
    QCOMPARE(docking.offset(SideWindow::Capture), QPoint(1010, -10));
}

void TestSideWindowDocking::placingOneDoesNotRecordTheOther()
{
    // The launcher arrives before the capture window has moved: the capture window's old place is
    // not taken as its new offset.
    SideWindowDocking docking;
    docking.rememberSideFormOffsets(QPoint(0, 0), QPoint(-300, 0), QPoint(1000, 0));
    const QPoint main(40, 30);
    const QPoint launcher = docking.place(SideWindow::Launcher, main, QPoint(-300, 0));
    docking.sideWindowMoved(SideWindow::Launcher, launcher, main);
    QCOMPARE(docking.offset(SideWindow::Capture), QPoint(1000, 0));
    QCOMPARE(docking.place(SideWindow::Capture, main, QPoint(1000, 0)), QPoint(1040, 30));
}

void TestSideWindowDocking::ownMoveIsKept()
{
    SideWindowDocking docking;
    QPoint launcher(-300, 0);
    QPoint capture(1000, 0);
    docking.rememberSideFormOffsets(QPoint(0, 0), launcher, capture);
    // The member drags the capture window down; then moves the main window.
    capture = QPoint(1000, 200);
    docking.sideWindowMoved(SideWindow::Capture, capture, QPoint(0, 0));
    QCOMPARE(docking.offset(SideWindow::Capture), QPoint(1000, 200));
    QCOMPARE(docking.offset(SideWindow::Launcher), QPoint(-300, 0));
    placeBoth(docking, QPoint(10, 10), launcher, capture);
    QCOMPARE(capture, QPoint(1010, 210));
    QCOMPARE(launcher, QPoint(-290, 10));
}

void TestSideWindowDocking::lateArrivalsAreNotRecorded()
{
    SideWindowDocking docking;
    docking.rememberSideFormOffsets(QPoint(0, 0), QPoint(-300, 0), QPoint(1000, 0));
    // Two moves of the main window before the first placement arrives.
    const QPoint first = docking.place(SideWindow::Capture, QPoint(10, 0), QPoint(1000, 0));
    const QPoint second = docking.place(SideWindow::Capture, QPoint(25, 5), first);
    docking.sideWindowMoved(SideWindow::Capture, first, QPoint(25, 5));
    docking.sideWindowMoved(SideWindow::Capture, second, QPoint(25, 5));
    QCOMPARE(docking.offset(SideWindow::Capture), QPoint(1000, 0));
    // After the placements, a move of the member's is recorded again.
    docking.sideWindowMoved(SideWindow::Capture, QPoint(900, 100), QPoint(25, 5));
    QCOMPARE(docking.offset(SideWindow::Capture), QPoint(875, 95));
}

void TestSideWindowDocking::resizeWhereItStandsRecordsNothing()
{
    SideWindowDocking docking;
    docking.rememberSideFormOffsets(QPoint(0, 0), QPoint(-300, 0), QPoint(1000, 0));
    // The main window moved; before the capture window's move arrives, its resize (to the main
    // window's height) reports the old place.
    (void)docking.place(SideWindow::Capture, QPoint(50, 0), QPoint(1000, 0));
    docking.sideWindowMoved(SideWindow::Capture, QPoint(1000, 0), QPoint(50, 0));
    QCOMPARE(docking.offset(SideWindow::Capture), QPoint(1000, 0));
}

void TestSideWindowDocking::windowOnItsWayKeepsItsOffset()
{
    SideWindowDocking docking;
    docking.rememberSideFormOffsets(QPoint(0, 0), QPoint(-300, 0), QPoint(1000, 0));
    (void)docking.place(SideWindow::Launcher, QPoint(50, 0), QPoint(-300, 0));
    // A resize of the main window records from where the windows are; the launcher has not arrived.
    docking.rememberSideFormOffsets(QPoint(50, 0), QPoint(-300, 0), QPoint(1000, 0));
    QCOMPARE(docking.offset(SideWindow::Launcher), QPoint(-300, 0));
    QCOMPARE(docking.offset(SideWindow::Capture), QPoint(950, 0));
}

void TestSideWindowDocking::unreachedPlaceIsForgottenInTime()
{
    // A window manager that keeps the window on the screen: the places it never reaches do not
    // hide the member's later moves for ever.
    SideWindowDocking docking;
    docking.rememberSideFormOffsets(QPoint(0, 0), QPoint(-300, 0), QPoint(1000, 0));
    QPoint current(-300, 0);
    for (int i = 1; i <= 20; ++i)
        current = docking.place(SideWindow::Launcher, QPoint(i, 0), current);
    docking.sideWindowMoved(SideWindow::Launcher, QPoint(-299, 0), QPoint(20, 0));
    QCOMPARE(docking.offset(SideWindow::Launcher), QPoint(-319, 0));
}

QTEST_MAIN(TestSideWindowDocking)
#include "tst_sidewindowdocking.moc"
