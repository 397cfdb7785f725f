/*
 * One object serves as the tools' context and as all three window hosts, so each host's tools()
 * hands back this same object. Its overrides reach the main window through the FormAreaContext
 * base.
 */
#pragma once
#include "core/window/FormAreaContext.h"
#include "tools/CaptureHost.h"
#include "tools/LauncherHost.h"
#include "tools/SearchHost.h"
#include "tools/ToolsContext.h"

// The main window as the tools' logic and the companion windows see it.
class FormToolsContext final : public FormAreaContext<ToolsContext>,
                               public CaptureHost,
                               public LauncherHost,
                               public SearchHost {
public:
    using FormAreaContext::FormAreaContext;

    void setStatusText(const QString& text) override;
    [[nodiscard]] QString treeFolder() const override;
    [[nodiscard]] QString pathBelowRepo(const QString& path) override;
    void showWorkFolder(const QString& folder) override;
    bool selectListFile(const QString& name) override;

    // CaptureHost, LauncherHost, SearchHost
    [[nodiscard]] ToolsContext& tools() override { return *this; }
    // The height and frame of the main window, read anew on each call.
    [[nodiscard]] int mainWindowHeight() const override;
    [[nodiscard]] QRect mainWindowFrame() const override;
};
