/*
 * Turns a click on a widget into a press and a release for its top-level window, queued through
 * the window system interface so the event loop takes them later.
 */
#include "tests/support/WindowSystemInput.h"

#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

QueuedClick clickOn(QWidget* widget, QPoint pos)
{
    QWidget* top = widget->window();
    // Positions are mapped into the top-level window that receives the events: pos (5,5) on a
    // child at (10,20) becomes (15,25).
    return QueuedClick{top->windowHandle(), QPointF(widget->mapTo(top, pos)), QPointF(widget->mapToGlobal(pos))};
}

void queueClick(const QueuedClick& click)
{
    QWindow* window = click.window.data();
    if (!window)
        return;
    using Delivery = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleMouseEvent<Delivery>(window, click.local, click.global, Qt::LeftButton, Qt::LeftButton,
                                                       QEvent::MouseButtonPress);
    // The buttons held after the release are none; Qt::LeftButton names the button that changed.
    QWindowSystemInterface::handleMouseEvent<Delivery>(window, click.local, click.global, Qt::NoButton, Qt::LeftButton,
                                                       QEvent::MouseButtonRelease);
}
