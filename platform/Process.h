#pragma once
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QProcess;

namespace platform {

// A program the client runs, as this system starts it. The client names its scripts the way the
// install ships them ("\gClone.bat", exeDir + "setKnownHosts.bat") and git as "git.exe"; only this
// resolver knows that the scripts are POSIX shell files beside the executable run by /bin/sh, so the
// exec bit and the shebang line of a script do not matter.
struct ResolvedProgram {
    QString program;     // what is started: "/bin/sh" for scripts, the program found for the rest
    QStringList leading; // arguments in front of the caller's: the script file for scripts
    QString file;        // the file that has to be there: the script, or the program; named in messages
    bool script = false; // a ".bat" name mapped to a ".sh" file
};

// A name or path whose file name ends in ".bat" (any case) becomes "<folder><name>.sh", where the
// folder is the text up to its last "/" (exeDir when there is none) and the name loses its leading
// "\" characters: "\gClone.bat" and exeDir + "\gClone.bat" both give exeDir + "gClone.sh". A name
// ending in ".exe" (any case) is looked up without it on PATH, as written and then in lower case
// ("git.exe" -> /usr/bin/git). Anything else is started as it is.
[[nodiscard]] ResolvedProgram resolveProgram(const QString& exeOrName);

// The words a batch file would see in an argument text: blanks and tabs separate words outside
// double quotes; a double quote switches quoting and is dropped; backslashes right before a double
// quote come in pairs, each pair standing for one backslash, and an odd one left over makes the
// quote a literal one (\" is a double quote, \\" a backslash and a switch); every other backslash is
// literal; a word made of quotes only ("") is an empty word; an empty text gives no words.
[[nodiscard]] QStringList splitBatchArguments(const QString& text);

// The text as one word of an argument text, which splitBatchArguments gives back exactly, whatever
// it holds (blanks, double quotes, backslashes also at its end, line breaks, any characters): in
// double quotes, each double quote escaped, backslashes before a double quote or the closing one
// doubled.
[[nodiscard]] QString quoteBatchWord(const QString& text);

// The environment of every child: the client's own with LC_ALL=C.UTF-8 (the output is judged on
// Git's English texts), without LANGUAGE, and with GIT_TERMINAL_PROMPT=0 (nobody could answer).
[[nodiscard]] QProcessEnvironment childEnvironment();

// Sets up a process for a captured run: standard input from the null device (a child that reads it
// ends at once instead of waiting for ever), standard error merged into standard output, the child
// environment, and a session and process group of its own (no controlling terminal), so that
// endProcessTree() reaches what it started.
void prepareChildProcess(QProcess& process);

// Asks the started process and everything in its process group to end (SIGTERM: git then removes
// its lock files), waits until the whole group is gone or `graceMs` have passed, and only then
// kills what is left. Returns once the started process has ended.
void endProcessTree(QProcess& process, int graceMs);

// Output as the synchronous runner hands it back: the bytes decoded once as UTF-8, cut into lines at
// each line feed with one carriage return before it dropped, each line followed by CR LF. A text
// without a final line feed still ends with CR LF; an empty output stays empty.
[[nodiscard]] QString joinCapturedLines(const QByteArray& output);

} // namespace platform
