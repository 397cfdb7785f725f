#pragma once
#include "core/AreaContext.h"

// What the logic of the tools area (capture, launcher, search, help viewer) needs of the main
// window beyond every area's part. Each tool adds what it needs here as it is built; its window
// reaches the main window through a narrow host of its own (see git/AddCommitPush.h), never
// through the main window itself.
class ToolsContext : public AreaContext {};
