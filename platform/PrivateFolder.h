#pragma once
#include <QString>

namespace platform {

// A folder only this user can enter, for short-lived files that must not be read by others: the
// session's runtime folder (XDG_RUNTIME_DIR) when it is this user's own and closed to others, else
// "duvarezi" in the user's cache folder, created with mode 0700. Ends with "/"; empty when neither
// can be had.
[[nodiscard]] QString privateRuntimeFolder();

// Makes `path` a folder only its owner can enter (0700): creates it, with the folders above it as
// usual, or takes the group's and others' rights from the folder that is there (through a link to
// one, too). False, with `error` saying why, when it is not such a folder afterwards.
[[nodiscard]] bool makeOwnerOnlyFolder(const QString& path, QString* error = nullptr);

} // namespace platform
