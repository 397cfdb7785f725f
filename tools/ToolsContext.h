#pragma once
#include "core/AreaContext.h"

// What the logic of the tools area (capture, launcher, search, help viewer) needs of the main
// window beyond every area's part. Each tool adds what it needs here as it is built; its window
// reaches the main window through a narrow host of its own (see tools/CaptureHost.h), never
// through the main window itself.
class ToolsContext : public AreaContext {
public:
    // The status bar's text.
    virtual void setStatusText(const QString& text) = 0;
    // Makes `topic` the help topic and opens its page.
    virtual void showHelpTopic(const QString& topic) = 0;
};
