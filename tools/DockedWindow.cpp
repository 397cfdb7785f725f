#include "tools/DockedWindow.h"

#include <utility>

DockedWindow::DockedWindow(std::function<int()> mainWindowHeight, QWidget* parent)
    : QWidget(parent, Qt::Window), mainWindowHeight_(std::move(mainWindowHeight))
{
}

void DockedWindow::bringToFront()
{
    // A minimized window is only raised inside the task bar: it has to be restored first.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void DockedWindow::setVisible(bool visible)
{
    // Placed as it first shows: only then does the main window stand where the window manager put
    // it, framed. Moved before its native window is made, the window's frame goes there; moved
    // after, its inside would, and the frame a title bar higher.
    if (visible && !std::exchange(shownBefore_, true) && firstPlace_)
        move(firstPlace_(QSize(width(), mainWindowHeight_())));
    QWidget::setVisible(visible);
}

void DockedWindow::showEvent(QShowEvent* event)
{
    resize(width(), mainWindowHeight_());
    QWidget::showEvent(event);
}

void DockedWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    emit boundsChanged();
}

void DockedWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit boundsChanged();
}
