#pragma once
#include <QString>

// Hand a folder or file to the desktop after the caller's own checks; a refusal is told with a
// message and nothing else happens.

// A terminal in the folder; "msg002" with 2 when no terminal program is found, 1 when it would not start.
void openCmdWindow(const QString& folder);

// The desktop's "open with" chooser for the file; "msg012" when it cannot be shown.
void openWithDialog(const QString& file);

// The file in the program set for its type. A path that does not exist gives "msg014" with the path
// and starts nothing; a refused start gives "msg013".
void openInDefaultApp(const QString& file);
