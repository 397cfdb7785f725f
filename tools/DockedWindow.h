#pragma once
#include <QWidget>

#include <functional>

// A companion window that the main window keeps docked beside itself (the capture window, the
// shortcut launcher): shown, it takes the main window's height; boundsChanged() tells each move and
// resize, its own and the program's. Its place and size are the frame's (pos(), move()).
class DockedWindow : public QWidget {
    Q_OBJECT
public:
    DockedWindow(std::function<int()> mainWindowHeight, QWidget* parent);

    // Shows the window (also when minimized), gives it the focus and brings it to the front.
    void bringToFront();

    // Where the window's frame goes when it first shows, given the window's size then (the main
    // window's height taken); called once, at that show.
    void placeAtFirstShow(std::function<QPoint(QSize)> place) { firstPlace_ = std::move(place); }

    void setVisible(bool visible) override;

signals:
    // The window was moved or resized.
    void boundsChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<int()> mainWindowHeight_;
    std::function<QPoint(QSize)> firstPlace_;
    bool shownBefore_ = false;
};
