#pragma once
#include <QString>

// Hand a folder or file to the desktop after the caller's own checks; a refusal is told with a
// message and nothing else happens.

// A terminal in the folder; "msg002" with 2 when no terminal program is found, 1 when it would not start.
void openCmdWindow(const QString& folder);

// The desktop's "open with" chooser for the file; "msg012" when it cannot be shown. True when shown.
bool openWithDialog(const QString& file);

// Whether the file can be opened in the program set for its type: a path that does not exist gives
// "msg014" with the path, a type the desktop has no program for gives "msg013" with the path (one
// of several opened at once is named). Asked before
// opening, so that nothing is claimed (a lock, a message) for a file that will not open.
[[nodiscard]] bool checkDefaultApp(const QString& file);
// Starts the program set for the file's type; "msg013" with the path when the start is refused. True
// when it started.
bool startDefaultApp(const QString& file);
// The file in the program set for its type: the check, then the start. True when it started.
bool openInDefaultApp(const QString& file);
