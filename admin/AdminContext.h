#pragma once
#include "core/AreaContext.h"

struct ManagePageUi;

// What the Manage page's handlers need of the main window beyond every area's part. Their logic
// lives in plain classes of this folder that take this context; the main window implements it
// (FormAdminContext), tests implement it over a page of their own (see workfolder/WorkContext.h).
class AdminContext : public AreaContext {
public:
    // The page's controls.
    [[nodiscard]] virtual ManagePageUi& managePage() = 0;
    // Puts the keyboard focus into the token field (once the running command has ended).
    virtual void focusTokenField() = 0;
};
