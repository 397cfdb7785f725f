/*
 * Serves the main window's side of the app-mode browser launcher: FormAppBrowserHost answers from
 * TForm1, and launchAppBrowser fills a local AppBrowserLauncher whose callbacks forward to the
 * host.
 */
#include "core/AppBrowser.h"

#include "core/AppBrowserLauncher.h"
#include "core/HandoffUrl.h"
#include "core/LocalHttpServer.h"
#include "core/TForm1.h"
#include "platform/Paths.h"

#include <QRandomGenerator>

QString FormAppBrowserHost::browserPathSetting() const
{
    return form_.settings().browserPath;
}

HandoffFile FormAppBrowserHost::registerHandoff(const QString& url)
{
    // Without a running local server nothing is registered, and a default-constructed HandoffFile
    // goes back to the launcher.
    return form_.localServerRunning() ? form_.IdHTTPServer1->registerHandoffFile(url) : HandoffFile();
}

void FormAppBrowserHost::endProgram()
{
    form_.close();
}

void FormAppBrowserHost::bringToFront()
{
    // Shown first so that a hidden window can be raised and given focus.
    form_.show();
    form_.raise();
    form_.activateWindow();
}

QString buildHandoffUrl(const QString& dashboardUrl, const QString& identity, const QString& password)
{
    return handoffUrlWith(*QRandomGenerator::system(), dashboardUrl, identity, password);
}

bool launchAppBrowser(const QString& url, QProcess*& process, AppBrowserHost& host)
{
    AppBrowserLauncher launcher;
    launcher.exeDir = platform::Paths::exeDir();
    launcher.browserPathSetting = host.browserPathSetting();
    // Capturing the host by reference holds because the launcher lives only for this call.
    launcher.handoff = [&host](const QString& target) { return host.registerHandoff(target); };
    launcher.endProgram = [&host] { host.endProgram(); };
    launcher.bringToFront = [&host] { host.bringToFront(); };
    return launcher.launch(url, process);
}

void terminateBrowser(QProcess*& process)
{
    endBrowserProcess(process);
}
