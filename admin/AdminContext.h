#pragma once
#include "core/AreaContext.h"

// What the Manage page's handlers need of the main window beyond every area's part. The handlers
// add what they need here as they are built: their logic lives in plain classes of this folder that
// take this context, the main window implements it, tests implement it over plain values (see
// workfolder/WorkContext.h and git/GitContext.h).
class AdminContext : public AreaContext {};
