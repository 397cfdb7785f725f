#include "core/AppBrowser.h"

#include <QProcess>

void terminateBrowser(QProcess*& process)
{
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning)
        process->kill();
    delete process;
    process = nullptr;
}
