#pragma once
#include "tools/SideWindowDocking.h"

class QPushButton;
class QWidget;

// The tools area's controls on the main window: the search button of the bottom bar. The main
// window inherits them, with the docking of the side windows to it.
struct ToolsUi {
    QPushButton* search = nullptr;
    SideWindowDocking docking;

    // The button the bottom bar shows after the "Up" box.
    QWidget* buildToolButtons();
};
