#pragma once
#include <QString>

// The names members type for a new folder or file. A typed "\" separates folders as "/" does, so
// "docs\drafts" makes the same two levels on every member's machine.

// The typed name with each "\" turned into "/".
[[nodiscard]] QString withFolderSeparators(const QString& typed);

// A trimmed folder name may be used: it is not empty, does not begin with a separator ("/" or "\")
// and holds no ":", so that it stays a valid name for members on Windows.
[[nodiscard]] bool isAcceptableFolderName(const QString& trimmed);

// The extension of a new file's name: from the last "." of its last part to the end. That part has
// no extension when it holds no "." or its only "." is its first character (".gitignore").
[[nodiscard]] QString newFileExtension(const QString& name);

// The templates folder beside the executable (`exeDir` ends with "/"), ending with "/".
[[nodiscard]] QString templatesFolder(const QString& exeDir);

// The template that serves a new file of that name: "template" followed by its extension, in the
// templates folder. It need not exist.
[[nodiscard]] QString templateFileFor(const QString& templates, const QString& name);
