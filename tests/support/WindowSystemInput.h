#pragma once
// Input as the window system hands it to the program: queued with the platform's own events and
// taken by the event loop in its own time, where QTest's clicks are delivered at once. A local loop
// that excludes user input leaves such a click waiting, as it would a member's.
#include <QPointF>
#include <QPointer>
#include <QWindow>

class QWidget;

struct QueuedClick {
    QPointer<QWindow> window;
    QPointF local;  // in the window's coordinates
    QPointF global;
};

// Where a left click on `widget` at `pos` (its own coordinates) lands; main thread.
[[nodiscard]] QueuedClick clickOn(QWidget* widget, QPoint pos);

// Queues the press and the release of the click, as the platform would; any thread.
void queueClick(const QueuedClick& click);
