#pragma once
#include <QRect>

class ToolsContext;

// What the search window needs of the main window. The main window's side implements it, tests
// fake it.
class SearchHost {
public:
    virtual ~SearchHost() = default;
    // The tools area's context: service requests, the data folder, the Work page, help.
    [[nodiscard]] virtual ToolsContext& tools() = 0;
    // The main window's frame, on which the search window comes up centred.
    [[nodiscard]] virtual QRect mainWindowFrame() const = 0;
};
