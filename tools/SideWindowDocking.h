#pragma once
#include <QList>
#include <QPoint>

enum class SideWindow { Launcher, Capture };

// The shortcut launcher and the capture window keep their place beside the main window while it
// moves. Positions are the windows' frames (QWidget::pos() and move()).
//
// A side window that moves records its own offset only: when the docking places both windows, the
// first one's move must not record the other's offset from a position it has not left yet. A move
// the docking made itself is not recorded either; with a window manager it arrives later, maybe
// after the main window has moved on, so every place sent to is remembered until the window gets
// there.
class SideWindowDocking {
public:
    // Side window minus main window, 0 until first recorded.
    int launcherOffsetLeft = 0;
    int launcherOffsetTop = 0;
    int captureOffsetLeft = 0;
    int captureOffsetTop = 0;

    // Records both offsets from where the windows are now (a window the docking is moving keeps its).
    void rememberSideFormOffsets(QPoint main, QPoint launcher, QPoint capture);
    // Where the side window belongs beside the main window at `main`. A move from `current` to it is
    // the docking's own and will not be recorded.
    [[nodiscard]] QPoint place(SideWindow side, QPoint main, QPoint current);
    // The side window is at `position` after a move or resize: records its offset unless it has not
    // moved, or arrived where the docking sent it.
    void sideWindowMoved(SideWindow side, QPoint position, QPoint main);

    [[nodiscard]] QPoint offset(SideWindow side) const;

private:
    struct Track {
        QList<QPoint> sentTo; // oldest first
        bool seen = false;
        QPoint last;
    };
    void record(SideWindow side, QPoint position, QPoint main);
    Track& track(SideWindow side) { return side == SideWindow::Launcher ? launcher_ : capture_; }

    Track launcher_;
    Track capture_;
};
