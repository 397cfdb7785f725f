#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

// What the desktop opens for the client: URLs and files in their default programs, a program
// chooser for a file, a terminal in a folder. Each returns false when nothing could be started.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual bool openUrl(const QUrl& url) = 0;
    virtual bool openFile(const QString& path) = 0;
    // Whether the desktop has a program for the file's type, asked before opening: the opener
    // itself starts and reports success whether or not anything can show the file. True also when
    // the desktop cannot be asked (the opener then decides).
    [[nodiscard]] virtual bool hasProgramFor(const QString& path) = 0;
    virtual bool openWithChooser(const QString& path) = 0;
    virtual bool openTerminal(const QString& folder) = 0;
};

// The installed implementation (the system's unless a test installed its own).
[[nodiscard]] Desktop& desktop();
// Returns the implementation installed before (nullptr: the system's); nullptr restores the system's.
Desktop* installDesktop(Desktop* implementation);

// The file's type and the types it is a kind of, most particular first ("text/x-csrc", "text/plain",
// "application/octet-stream"), as the desktop's shared MIME database knows them; empty without one.
[[nodiscard]] QStringList mimeTypesOf(const QString& path);

// The terminal the system implementation starts: $TERMINAL (a program file, or a program name with
// arguments), else the first of x-terminal-emulator, gnome-terminal, konsole, xfce4-terminal and
// xterm found on PATH. The program comes first; empty when there is none.
[[nodiscard]] QStringList terminalCommand();

} // namespace platform
