#pragma once

class QPushButton;
class QWidget;

// The tools area's controls on the main window: the search button of the bottom bar. The main
// window inherits them.
struct ToolsUi {
    QPushButton* search = nullptr;

    // The button the bottom bar shows after the "Up" box. The search window is not part of this
    // build: the button shows, but cannot be used.
    QWidget* buildToolButtons();
};
