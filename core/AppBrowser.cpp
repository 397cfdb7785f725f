#include "core/AppBrowser.h"

#include "core/AppBrowserLauncher.h"
#include "core/HandoffUrl.h"
#include "core/LocalServer.h"
#include "core/TForm1.h"
#include "platform/Paths.h"

#include <QRandomGenerator>

QString buildHandoffUrl(const QString& dashboardUrl, const QString& identity, const QString& password)
{
    return handoffUrlWith(*QRandomGenerator::system(), dashboardUrl, identity, password);
}

bool launchAppBrowser(const QString& url, QProcess*& process)
{
    AppBrowserLauncher launcher;
    launcher.exeDir = platform::Paths::exeDir();
    launcher.browserPathSetting = Form1 ? Form1->browserPath : QString();
    launcher.handoff = [](const QString& target) {
        return Form1 && Form1->localServerRunning() ? Form1->IdHTTPServer1->registerHandoffFile(target) : QString();
    };
    launcher.endProgram = [] {
        if (Form1)
            Form1->close();
    };
    launcher.bringToFront = [] {
        if (!Form1)
            return;
        Form1->show();
        Form1->raise();
        Form1->activateWindow();
    };
    return launcher.launch(url, process);
}

void terminateBrowser(QProcess*& process)
{
    endBrowserProcess(process);
}
