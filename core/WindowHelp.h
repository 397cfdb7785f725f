#pragma once
#include <functional>

class QDialog;
class QToolButton;

// The help of a companion window: its "?" button, F1 anywhere in it and the title bar's help
// button (which would otherwise turn the cursor into a question mark) all run `show`, inside the
// exception guard. The title bar's request reaches every window, so only a window on screen answers.
void wireWindowHelp(QDialog& window, QToolButton& button, std::function<void()> show);
