#pragma once
#include <QMetaType>
#include <QString>

// One run of a Git script, from its start to its completion. The runner fills the first fields on
// the main thread when it starts the script; the worker adds what the script printed. The
// completion gets the whole record, so it judges the run it started even when the member has
// browsed elsewhere or another value of the window has changed meanwhile.
struct BatchRun {
    QString script;     // the name as the caller gave it, with its leading "\" ("\gPush.bat")
    QString argument;   // the argument text as given
    QString repoName;   // the repository the run works on; empty for add and commit
    QString folder;     // the folder selected in the tree at the start, ending with "/"
    QString scriptPath; // the file that ran
    QString output;     // everything the script printed, error output merged, decoded once
    bool startFailed = false; // the script could not be started; `output` says why, as an error line
    int exitStatus = -1;      // how the script ended; -1 when it did not end by itself
};
Q_DECLARE_METATYPE(BatchRun)
