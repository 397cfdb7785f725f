#include "workfolder/window/PaintPacer.h"

#include "core/MainThreadGate.h"
#include "platform/Clock.h"

PaintPacer::PaintPacer(int intervalMs, QObject* parent, std::function<void()> beforeDrawing)
    : QObject(parent), intervalMs_(intervalMs), beforeDrawing_(std::move(beforeDrawing))
{
    release_.setSingleShot(true);
    // Not inside a synchronous wait: drawing there would lengthen the wait of the event in hand.
    connect(&release_, &QTimer::timeout, this, [self = QPointer<PaintPacer>(this)] {
        MainThreadGate::run([self] {
            if (self)
                self->release();
        });
    });
}

void PaintPacer::beforeChange()
{
    if (holding_)
        return;
    const qint64 now = platform::clock().steadyMs();
    if (!drawnAt_ || now - *drawnAt_ >= intervalMs_) {
        drawnAt_ = now;
        return;
    }
    holding_ = true;
    release_.start(int(qMax<qint64>(1, intervalMs_ - (now - *drawnAt_))));
}

void PaintPacer::beforeChangeOf(QWidget* widget)
{
    if (!holding_ || !widget || held_.contains(widget))
        return;
    // A widget whose updates are off forgets what changed: it is drawn whole once they are on.
    widget->setUpdatesEnabled(false);
    held_.append(widget);
}

void PaintPacer::release()
{
    holding_ = false;
    if (beforeDrawing_)
        beforeDrawing_();
    // Enabling the updates again draws each widget whole.
    for (const QPointer<QWidget>& widget : std::exchange(held_, {}))
        if (widget)
            widget->setUpdatesEnabled(true);
    drawnAt_ = platform::clock().steadyMs();
}
