#include "workfolder/PaintPacer.h"

#include "core/MainThreadGate.h"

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
    if (!sinceDrawn_.isValid() || sinceDrawn_.elapsed() >= intervalMs_) {
        sinceDrawn_.start();
        return;
    }
    holding_ = true;
    release_.start(int(qMax<qint64>(1, intervalMs_ - sinceDrawn_.elapsed())));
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
    sinceDrawn_.start();
}
