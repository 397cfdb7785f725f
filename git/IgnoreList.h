#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// An ignore-file line as an anchored expression: "*" any text, "?" one character, the characters
// . \ [ ] ( ) $ + ^ literal, everything else (also | { } / !) copied as it stands.
[[nodiscard]] QString wildcardToRegex(const QString& pattern);

// The lines of an ignore file; nullopt when the file does not exist. Throws AppError when it
// exists but cannot be read.
[[nodiscard]] std::optional<QStringList> readIgnoreFile(const QString& path);

// Called for a line whose expression the engine refuses, with the engine's reason.
using BadPatternReport = std::function<void(const QString& line, const QString& reason)>;

// True when one pattern line matches the whole name (the bare file name; folders take no part).
// Lines are trimmed of characters up to U+0020; blank lines and lines beginning with "#" are
// skipped; the first match ends the search. A refused line matches nothing and is reported.
[[nodiscard]] bool matchesIgnoreLines(const QString& name, const QStringList& lines,
                                      const BadPatternReport& badPattern = {});
