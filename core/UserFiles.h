#pragma once
#include <QString>

// Files of the session in the member's profile folder, through which the Git scripts get the
// login's values, the token and SSH keys: ".zav-git-token", ".zav-pb-token", ".zav-sshpriv-key".
// They are written owner-only (0600) and never through a symlink. When the profile folder is
// unknown, "msg010" is shown, the program is asked to end and nothing is written. A failed write
// is logged as "Could not write <name>: <reason>" and told with "msg670" (the file's path and the
// reason). Each returns true when the file was written.

// Writes `text` (UTF-8, no line end added) as the file `name`, replacing it.
bool writeStringToUserFile(const QString& text, const QString& name);

// Copies the file at `sourcePath` byte for byte as the file `name`, replacing it.
bool copyFileToUserFile(const QString& sourcePath, const QString& name);

// Extends the one line of ".zav-git-token" by `text` (both trimmed) while that line holds exactly
// three fields; a missing file is left missing and lines after the first are dropped.
void appendToSessionFile(const QString& text);

// Removes the session files from the profile folder (nothing when it is unknown).
void deleteSessionFiles();

// The whole file as UTF-8 text (a leading byte-order mark is dropped). Throws AppError when the
// file cannot be read.
[[nodiscard]] QString readFileToString(const QString& path);
