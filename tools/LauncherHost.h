#pragma once

class ToolsContext;

// What the shortcut launcher needs of the main window. The main window's side implements it, tests
// fake it.
class LauncherHost {
public:
    virtual ~LauncherHost() = default;
    // The tools area's context: settings (LaunchOnlyExe), the Work page's folder, help.
    [[nodiscard]] virtual ToolsContext& tools() = 0;
    // The main window's height, which the launcher takes when it is shown.
    [[nodiscard]] virtual int mainWindowHeight() const = 0;
};
