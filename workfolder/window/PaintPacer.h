#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

// Draws some widgets at most once per interval while their content changes faster than that (a
// burst of file events changes the Work page many hundred times a second; drawing it each time
// would cost more than all the rest of the work). A change after a quiet interval is drawn at once;
// the changes that follow it within the interval are drawn together when the interval ends. Only
// the widgets changed meanwhile are drawn again then. How long ago the last drawing was comes from
// platform::clock(), so that tests decide it.
class PaintPacer : public QObject {
public:
    // `beforeDrawing` runs when drawing held back is let go, before anything is drawn: changes put
    // off while nothing is drawn are made then, all at once.
    PaintPacer(int intervalMs, QObject* parent = nullptr, std::function<void()> beforeDrawing = {});

    // Call as each change begins: within an interval of the last drawing, drawing waits until the
    // interval ends.
    void beforeChange();
    // Call before `widget`'s content changes: while drawing waits, the widget is drawn again, whole,
    // when it is let go, and not before. Without waiting the widget draws the change as usual.
    void beforeChangeOf(QWidget* widget);
    // True while drawing waits.
    [[nodiscard]] bool holding() const { return holding_; }

private:
    void release();

    const int intervalMs_;
    std::function<void()> beforeDrawing_;
    QList<QPointer<QWidget>> held_;
    std::optional<qint64> drawnAt_; // platform::clock().steadyMs() at the last drawing
    QTimer release_;
    bool holding_ = false;
};
