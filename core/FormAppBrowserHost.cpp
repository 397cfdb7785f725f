/*
 * Connects the browser-host calls to the main window: the browser path setting, hand-off
 * registration through the local server, closing, and raising the window.
 */
#include "core/FormAppBrowserHost.h"

#include "core/LocalHttpServer.h"
#include "core/LocalServer.h"
#include "core/TForm1.h"

QString FormAppBrowserHost::browserPathSetting() const
{
    return form_.settings().browserPath;
}

HandoffFile FormAppBrowserHost::registerHandoff(const QString& url)
{
    LocalServer& server = form_.localServer();
    // When the server is stopped, an empty HandoffFile reports that nothing was tried.
    return server.localServerRunning() ? server.IdHTTPServer1->registerHandoffFile(url) : HandoffFile();
}

void FormAppBrowserHost::endProgram()
{
    form_.close();
}

void FormAppBrowserHost::bringToFront()
{
    form_.show();
    form_.raise();
    form_.activateWindow();
}
