#pragma once
#include <QString>

// True when the folder or one of the folders above it holds a ".git" folder.
[[nodiscard]] bool isInsideGitWorkingFolder(const QString& folder);

// True when the text begins with the prefix, compared without regard to case; "" always matches.
[[nodiscard]] bool startsWithIgnoreCase(const QString& prefix, const QString& text);

// Tells the views showing the folder that its contents changed. The folder tree and the file list
// watch the file system themselves here, so nothing needs to be told.
void refreshShellFolder(const QString& folder);
