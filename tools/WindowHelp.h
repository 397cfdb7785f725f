#pragma once
#include <functional>

class QToolButton;
class QWidget;

// The help of a companion window: its "?" button, F1 inside the window (once per press), and the
// title bar's help button where the window manager shows one (it would only turn the cursor into a
// question mark).
// Each runs `show` inside the exception guard. The title bar's request reaches every window, so a
// hidden one stays quiet.
void installWindowHelp(QWidget* window, QToolButton* button, std::function<void()> show);
