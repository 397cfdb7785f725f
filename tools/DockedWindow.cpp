#include "tools/DockedWindow.h"

DockedWindow::DockedWindow(std::function<int()> mainWindowHeight, QWidget* parent)
    : QWidget(parent, Qt::Window), mainWindowHeight_(std::move(mainWindowHeight))
{
}

void DockedWindow::bringToFront()
{
    show();
    raise();
    activateWindow();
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
