#include "tools/SideWindowDocking.h"

namespace {
// Places a window never reached (a window manager that keeps it on screen) are forgotten in time.
constexpr qsizetype maxPending = 8;
} // namespace

void SideWindowDocking::rememberSideFormOffsets(QPoint main, QPoint launcher, QPoint capture)
{
    // A window still on its way to where the docking sent it keeps the offset it is going by.
    if (launcher_.sentTo.isEmpty())
        record(SideWindow::Launcher, launcher, main);
    if (capture_.sentTo.isEmpty())
        record(SideWindow::Capture, capture, main);
}

QPoint SideWindowDocking::place(SideWindow side, QPoint main, QPoint current)
{
    const QPoint target = main + offset(side);
    if (target != current) {
        QList<QPoint>& sentTo = track(side).sentTo;
        sentTo.append(target);
        if (sentTo.size() > maxPending)
            sentTo.removeFirst();
    }
    return target;
}

void SideWindowDocking::sideWindowMoved(SideWindow side, QPoint position, QPoint main)
{
    Track& t = track(side);
    const qsizetype arrived = t.sentTo.indexOf(position);
    if (arrived >= 0) {
        // Places sent to before this one were passed by.
        t.sentTo.remove(0, arrived + 1);
        t.seen = true;
        t.last = position;
        return;
    }
    if (t.seen && t.last == position)
        return; // resized where it stands
    record(side, position, main);
}

QPoint SideWindowDocking::offset(SideWindow side) const
{
    return side == SideWindow::Launcher ? QPoint(launcherOffsetLeft, launcherOffsetTop)
                                        : QPoint(captureOffsetLeft, captureOffsetTop);
}

void SideWindowDocking::record(SideWindow side, QPoint position, QPoint main)
{
    Track& t = track(side);
    t.seen = true;
    t.last = position;
    const QPoint offset = position - main;
    if (side == SideWindow::Launcher) {
        launcherOffsetLeft = offset.x();
        launcherOffsetTop = offset.y();
    } else {
        captureOffsetLeft = offset.x();
        captureOffsetTop = offset.y();
    }
}
