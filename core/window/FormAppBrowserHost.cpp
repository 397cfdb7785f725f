/*
 * Answers the browser launcher from the main window. It gives the settings' browser path and a
 * handoff file only while the local server runs, otherwise an empty one. It ends the program by
 * closing the window and comes to the front by showing, raising and activating it.
 */
#include "core/window/FormAppBrowserHost.h"

#include "core/LocalHttpServer.h"
#include "core/window/LocalServer.h"
#include "core/window/TForm1.h"

QString FormAppBrowserHost::browserPathSetting() const
{
    return form_.settings().browserPath;
}

HandoffFile FormAppBrowserHost::registerHandoff(const QString& url)
{
    LocalServer& server = form_.localServer();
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
