#pragma once
#include "core/HandoffFile.h"

#include <QString>

class QProcess;
class TForm1;

// What the app-mode browser launcher needs of the main window: the browser setting, the local
// server's one-time hand-off (behind a private file that forwards to it), and the window itself to end the program or come back to
// the front. The main window's side implements it (FormAppBrowserHost); tests may fake it.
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

// The main window as the browser launcher sees it.
class FormAppBrowserHost final : public AppBrowserHost {
public:
    explicit FormAppBrowserHost(TForm1& form) : form_(form) {}
    [[nodiscard]] QString browserPathSetting() const override;
    [[nodiscard]] HandoffFile registerHandoff(const QString& url) override;
    void endProgram() override;
    void bringToFront() override;

private:
    TForm1& form_;
};

// The web application's hand-off URL: the dashboard URL, "#", then the identity, a fresh random
// string and the password, each in Base64, separated by ",".
[[nodiscard]] QString buildHandoffUrl(const QString& dashboardUrl, const QString& identity, const QString& password);

// Opens the URL in the app-mode browser (or the default browser) and keeps the browser's process
// in `process`. The browser gets a private file forwarding to a one-time address of the local
// server that hands it on to the URL, so neither the URL (with the password in it) nor that address
// appears on a command line. False when the login must
// go no further (no browser: the program is closing). Throws AppError when the browser cannot be
// started.
bool launchAppBrowser(const QString& url, QProcess*& process, AppBrowserHost& host);

// Ends the app-mode browser started by this program, if it still runs, and forgets it.
void terminateBrowser(QProcess*& process);
