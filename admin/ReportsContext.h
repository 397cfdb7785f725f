#pragma once
#include "core/AreaContext.h"

#include <QString>

// What the reports of the Manage page need of the main window beyond every area's part. The main
// window implements it (FormReportsContext); tests implement it over plain values.
class ReportsContext : public AreaContext {
public:
    // The text of the entry selected in the Manage page's repository list; empty when none is.
    [[nodiscard]] virtual QString selectedRepoEntry() const = 0;
};
