#pragma once
#include <QString>

class QProcess;

// The web application's hand-off URL: the dashboard URL, "#", then the identity, a fresh random
// string and the password, each in Base64, separated by ",".
[[nodiscard]] QString buildHandoffUrl(const QString& dashboardUrl, const QString& identity, const QString& password);

// Opens the URL in the app-mode browser (or the default browser) and keeps the browser's process
// in `process`. The browser gets a one-time address of the local server that hands it on to the
// URL, so the URL (with the password in it) appears on no command line. False when the login must
// go no further (no browser: the program is closing). Throws AppError when the browser cannot be
// started.
bool launchAppBrowser(const QString& url, QProcess*& process);

// Ends the app-mode browser started by this program, if it still runs, and forgets it.
void terminateBrowser(QProcess*& process);
