#pragma once
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Draws some widgets at most once per interval while their content changes faster than that (a
// burst of file events changes the Work page many hundred times a second; drawing it each time
// would cost more than all the rest of the work). A change after a quiet interval is drawn at once;
// the changes that follow it within the interval are drawn together when the interval ends.
class PaintPacer : public QObject {
public:
    // `beforeDrawing` runs when drawing held back is let go, before anything is drawn: changes put
    // off while nothing is drawn are made then, all at once.
    PaintPacer(QList<QWidget*> widgets, int intervalMs, QObject* parent = nullptr,
               std::function<void()> beforeDrawing = {});

    // Call before each change of the widgets' content.
    void beforeChange();
    // True while drawing is held back.
    [[nodiscard]] bool holding() const { return holding_; }

private:
    void release();

    QList<QPointer<QWidget>> widgets_;
    const int intervalMs_;
    std::function<void()> beforeDrawing_;
    QElapsedTimer sinceDrawn_;
    QTimer release_;
    bool holding_ = false;
};
