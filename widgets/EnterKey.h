#pragma once
#include <QEvent>
#include <QKeyEvent>

// Return on the main keyboard and Enter on the number pad, pressed: the companion windows that see
// every key before their controls act on either.
[[nodiscard]] inline bool isEnterKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
