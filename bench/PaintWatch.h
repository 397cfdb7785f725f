#pragma once
// When a widget's first paint after arm() is over: the filter sees the paint before the widget
// paints, so the clock is read at the next turn of the event loop.
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace bench {

class PaintWatch final : public QObject {
public:
    PaintWatch(QWidget* widget, const QElapsedTimer& clock) : clock_(clock) { widget->installEventFilter(this); }
    // Waits for the next paint; a paint noted before is forgotten.
    void arm()
    {
        armed_ = true;
        seen_ = false;
        paintedNs_ = -1;
    }
    // On the clock given; -1 until the paint is over.
    [[nodiscard]] qint64 paintedNs() const { return paintedNs_; }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (armed_ && !seen_ && event->type() == QEvent::Paint) {
            seen_ = true;
            QTimer::singleShot(0, this, [this] { paintedNs_ = clock_.nsecsElapsed(); });
        }
        return false;
    }

private:
    const QElapsedTimer& clock_;
    bool armed_ = false;
    bool seen_ = false;
    qint64 paintedNs_ = -1;
};

} // namespace bench
