#pragma once

class ToolsContext;

// What the capture window needs of the main window. The main window's side implements it, tests
// fake it.
class CaptureHost {
public:
    virtual ~CaptureHost() = default;
    // The tools area's context: settings, session, service requests, status bar and help.
    [[nodiscard]] virtual ToolsContext& tools() = 0;
    // The main window's height, which the capture window takes when it is shown.
    [[nodiscard]] virtual int mainWindowHeight() const = 0;
};
