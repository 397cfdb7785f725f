#pragma once
#include <QString>

namespace platform {

// A folder only this user can enter, for short-lived files that must not be read by others: the
// session's runtime folder (XDG_RUNTIME_DIR) when it is this user's own and closed to others, else
// "duvarezi" in the user's cache folder, created with mode 0700. Ends with "/"; empty when neither
// can be had.
[[nodiscard]] QString privateRuntimeFolder();

} // namespace platform
