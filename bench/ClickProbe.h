#pragma once
// Clicks on a widget while something loads, queued as the window system queues a member's, each
// timed from its queueing until the widget has its release.
#include "tests/support/WindowSystemInput.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QQueue>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace bench {

class ClickProbe final : public QObject {
public:
    // Clicks go to `first` and `second` in turn, so that no two make a double click.
    ClickProbe(QWidget* target, QPoint first, QPoint second, const QElapsedTimer& clock, std::function<bool()> loading)
        : target_(target), places_{first, second}, clock_(clock), loading_(std::move(loading))
    {
        target_->installEventFilter(this);
        QObject::connect(&clicker_, &QTimer::timeout, this, [this] {
            if (loading_())
                queueOne();
        });
    }
    // A click every `everyMs` while the loading lasts, until stop().
    void start(int everyMs)
    {
        clicker_.setInterval(everyMs);
        clicker_.start();
    }
    void stop() { clicker_.stop(); }
    void queueOne()
    {
        queued_.enqueue(clock_.nsecsElapsed());
        queueClick(clickOn(target_, places_[turn_++ % 2]));
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == target_ && event->type() == QEvent::MouseButtonRelease && !queued_.isEmpty()) {
            answered.append((clock_.nsecsElapsed() - queued_.dequeue()) / 1e6);
            if (loading_())
                ++answeredWhileLoading;
        }
        return false;
    }
    // Clicks queued and not answered yet.
    [[nodiscard]] bool waiting() const { return !queued_.isEmpty(); }

    QList<double> answered; // ms each
    int answeredWhileLoading = 0;

private:
    QWidget* target_;
    const QPoint places_[2];
    const QElapsedTimer& clock_;
    std::function<bool()> loading_;
    QTimer clicker_;
    QQueue<qint64> queued_;
    int turn_ = 0;
};

} // namespace bench
