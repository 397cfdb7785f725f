#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Runs a program to its end on the main thread and returns what it printed (error output merged),
// each line followed by CR LF. The window repaints meanwhile, but member input waits, and timed or
// handed-over work is held back until the run is over (MainThreadGate). The hourglass shows meanwhile.
//
// `exe` is a script name or path ending in ".bat" (run as the shell script beside it, see
// platform::resolveProgram), "git.exe", or a program path. `params` are p1 to p7: p1 is always
// passed, also when empty; the later ones only when not empty, so an empty one in the middle moves
// the next ones forward. `workDir` is the child's working folder (the client's own when empty).
//
// A script that is not there shows "msg006" naming the file and gives an empty output, running
// nothing. A program that cannot be started throws AppError. Exit codes are not read: callers judge
// the output.
[[nodiscard]] QString runAndCapture(const QString& exe, const QStringList& params, const QString& workDir = QString());

// Variables of the child's environment beside those of platform::childEnvironment(), as name and
// value; an empty value removes the name. This is how a secret reaches a program: its command line
// is readable by every user of the machine, its environment only by its own user.
using ChildVariables = QList<QPair<QString, QString>>;

// The same, saying whether anything ran: a missing script ("msg006" shown) is not a run that
// printed nothing.
struct CapturedRun {
    bool ran = false;
    QString output;
};
[[nodiscard]] CapturedRun runAndCaptureRun(const QString& exe, const QStringList& params,
                                           const QString& workDir = QString(), const ChildVariables& variables = {});

// The argument list runAndCapture gives the program after its own leading arguments.
[[nodiscard]] QStringList captureArguments(const QStringList& params);
