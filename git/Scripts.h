#pragma once
#include <QString>

// The Git scripts beside the executable, by the names the client gives them. Batch runs take the
// name with its leading "\" (it is the running batch's name too); platform::resolveProgram maps
// each to the shell script that is installed.
namespace scripts {
inline const QString clone = QStringLiteral("\\gClone.bat");
inline const QString add = QStringLiteral("\\gAdd.bat");
inline const QString commit = QStringLiteral("\\gCommit.bat");
inline const QString addAndSend = QStringLiteral("\\gAddnSend.bat");
inline const QString push = QStringLiteral("\\gPush.bat");
inline const QString pull = QStringLiteral("\\gPull.bat");
inline const QString restoreToCommit = QStringLiteral("\\restoreToCommitID.bat");
inline const QString restoreFilesToCommit = QStringLiteral("\\restoreMultipleFilesToCommitID.bat");
inline const QString extra1 = QStringLiteral("\\gExtra1.bat");
inline const QString extra2 = QStringLiteral("\\gExtra2.bat");
inline const QString extra3 = QStringLiteral("\\gExtra3.bat");
// Run with runAndCapture, joined to the executable's folder without the "\".
inline const QString setKnownHosts = QStringLiteral("setKnownHosts.bat");
// git itself, found on the search path.
inline const QString git = QStringLiteral("git.exe");
} // namespace scripts
