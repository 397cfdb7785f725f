#pragma once
#include "core/BrowserLocator.h"
#include "core/HandoffFile.h"

#include <QString>

#include <functional>

class QProcess;

// What the app-mode browser launcher needs of the main window: the browser setting, the local
// server's one-time hand-off (behind a private file that forwards to it), and the window itself to
// end the program or come back to the front. The main window's side implements it
// (FormAppBrowserHost); tests may fake it.
class AppBrowserHost {
public:
    virtual ~AppBrowserHost() = default;
    [[nodiscard]] virtual QString browserPathSetting() const = 0; // "BrowserPath"
    // Registers the URL with the local server and gives the member's own file that forwards to the
    // one-time address handing it on, or what kept it from being written.
    [[nodiscard]] virtual HandoffFile registerHandoff(const QString& url) = 0;
    // No browser at all: the program ends through its normal close.
    virtual void endProgram() = 0;
    virtual void bringToFront() = 0;
};

// Opens the web application after a login: in a Chromium-based browser in app mode, with the
// client's own profile folder "browserinstance" beside the executable (prepared so that it keeps no
// history, see core/BrowserProfile.h), or in the default browser when the setting says "any". The browser is given a file of the member's own that forwards it to a
// one-time local address, which hands it on to the dashboard URL: neither the member's password nor
// that address (which another user could fetch first) ever shows on a command line.
class AppBrowserLauncher {
public:
    QString exeDir;             // ends with "/"
    QString browserPathSetting; // "BrowserPath"
    const BrowserLocator* locator = &browserLocator();
    int settleMs = 700;         // pause after the start before the main window is raised again
    // Registers the URL for the hand-off and gives the file that forwards to it, or what kept it
    // from being written.
    std::function<HandoffFile(const QString& url)> handoff;
    // No browser at all: the program ends (through its normal close).
    std::function<void()> endProgram;
    std::function<void()> bringToFront;

    // Opens `url`; an app-mode browser's process goes to `process`, replacing an earlier one,
    // which is left running. False when no browser exists and the program is ending. A forwarding
    // file that cannot be written is told ("msg671") and nothing is opened. Throws AppError
    // "Failed to launch the browser." when the browser cannot be started.
    bool launch(const QString& url, QProcess*& process) const;

    [[nodiscard]] QString profileFolder() const { return exeDir + QStringLiteral("browserinstance"); }
    // `page`: the address the browser opens (the forwarding file's URL).
    [[nodiscard]] QStringList arguments(const QString& page) const;
};

// Ends the browser process (asking first, then forcing after `graceMs`) and forgets it. A process
// that has already ended is only forgotten.
void endBrowserProcess(QProcess*& process, int graceMs = 500);

// The web application's hand-off URL: the dashboard URL, "#", then the identity, a fresh random
// string and the password, each in Base64, separated by ",".
[[nodiscard]] QString buildHandoffUrl(const QString& dashboardUrl, const QString& identity, const QString& password);

// Opens the URL in the app-mode browser (or the default browser) and keeps the browser's process
// in `process`. The browser gets a private file forwarding to a one-time address of the local
// server that hands it on to the URL, so neither the URL (with the password in it) nor that address
// appears on a command line. False when the login must go no further (no browser: the program is
// closing). Throws AppError when the browser cannot be started.
bool launchAppBrowser(const QString& url, QProcess*& process, AppBrowserHost& host);

// Ends the app-mode browser started by this program, if it still runs, and forgets it.
void terminateBrowser(QProcess*& process);
