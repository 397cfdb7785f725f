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

    // ---- the Work page, for the launcher and the search
    // The folder selected in the folder tree, ending with "/"; empty when none is.
    [[nodiscard]] virtual QString treeFolder() const = 0;
    // The path below its repository folder ("docs/a.txt"); the repository becomes the one looked
    // up last. Empty when the path lies in no repository.
    [[nodiscard]] virtual QString pathBelowRepo(const QString& path) = 0;
    // The Work page in front, its file list and folder tree at `folder`.
    virtual void showWorkFolder(const QString& folder) = 0;
    // Selects the first file of the list whose name equals `name` in any letter case, makes it the
    // current row and scrolls it fully into view; false when no row matches.
    virtual bool selectListFile(const QString& name) = 0;
};
