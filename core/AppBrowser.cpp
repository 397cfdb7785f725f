#include "core/AppBrowser.h"

#include <QProcess>

// The hand-off and the browser launch are not part of this build yet: no browser is opened.
QString buildHandoffUrl(const QString& dashboardUrl, const QString&, const QString&)
{
    return dashboardUrl;
}

bool launchAppBrowser(const QString&, QProcess*&)
{
    return true;
}

void terminateBrowser(QProcess*& process)
{
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning)
        process->kill();
    delete process;
    process = nullptr;
}
