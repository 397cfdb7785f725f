#pragma once
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// A shortcut on the member's desktop, resolved: a desktop entry (".desktop" file) of a program, or a
// symbolic link to a file.
struct DesktopShortcut {
    QString file;       // the shortcut file on the desktop
    QString target;     // absolute path of the program, or of the linked file
    QString key;        // what makes two shortcuts the same: the canonical target, then each fixed argument
    QString name;       // the desktop entry's name in the member's language; empty for a link
    QString iconName;   // the desktop entry's icon: a theme name or an absolute path; empty for a link
    QStringList exec;   // the desktop entry's command line as words, field codes left in; empty for a link
    QString workDir;    // the desktop entry's working folder; empty for a link
    bool document = false; // not a program: it opens in its default program
    bool terminal = false; // the desktop entry's program runs in a terminal (Terminal=true)
};

// The folders whose shortcuts the launcher lists, each ending with "/": the member's desktop. A test
// gives its own (std::nullopt puts the desktop back).
[[nodiscard]] QStringList desktopFolders();
void setDesktopFoldersOverride(std::optional<QStringList> folders);

// The files directly in the folder that can be shortcuts (".desktop" files and symbolic links, no
// hidden ones), in the order the file system lists them.
[[nodiscard]] QStringList shortcutFiles(const QString& folder);

// The shortcut a file stands for; nothing when it is no shortcut, points to nothing that exists, to
// a folder, or (with `onlyPrograms`) to a file that is not a program. A desktop entry counts only
// when it may be launched: it is executable itself (the desktop's "allow launching") or lies in the
// system's folders of installed programs, it is an application that is not hidden, and its program
// and TryExec program are found.
[[nodiscard]] std::optional<DesktopShortcut> resolveShortcut(const QString& file, bool onlyPrograms);

// The words of a desktop entry's command line, quoting undone; nothing when a quote is not closed.
[[nodiscard]] std::optional<QStringList> splitExecLine(const QString& exec);

// What a launch starts, never through a shell.
struct LaunchCommand {
    QString program;
    QStringList arguments;
    QString workDir; // empty: the client's own current folder
};

// The arguments an argument text gives: the text itself when it names an existing file or folder (a
// path with blanks stays one argument), else its words with double quotes honoured.
[[nodiscard]] QStringList launchArguments(const QString& argsText);

// The command that starts a program shortcut with the argument text, in `workDir` (when empty: the
// entry's own working folder). A desktop entry's field codes are filled in (%f %F %u %U the
// arguments, %i the icon, %c the name, %k the entry file, %% a "%"; the rest dropped); without a
// file or URL field code the arguments go at the end. An entry that runs in a terminal starts the
// member's terminal (terminalCommand()) with the command after the option by which that terminal
// takes one; the program is empty when there is no terminal.
[[nodiscard]] LaunchCommand launchCommand(const DesktopShortcut& shortcut, const QString& argsText,
                                          const QString& workDir);

// Starts the shortcut: a program through launchCommand(), a document in its default program (the
// arguments and the folder do not apply). False when nothing could be started.
bool launchShortcut(const DesktopShortcut& shortcut, const QString& argsText, const QString& workDir);

} // namespace platform
