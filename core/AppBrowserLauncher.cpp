#include "core/AppBrowserLauncher.h"

#include "core/AppErrors.h"
#include "core/AppException.h"
#include "core/BrowserProfile.h"
#include "core/Dialogs.h"
#include "core/HandoffUrl.h"
#include "core/Translations.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QUrl>

namespace {

// A running QProcess is killed when deleted; an earlier browser window is the member's to close,
// so its process object lives until the process ends.
void releaseWithoutEnding(QProcess* process)
{
    if (process->state() == QProcess::NotRunning) {
        delete process;
        return;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

} // namespace

QStringList AppBrowserLauncher::arguments(const QString& page) const
{
    return {QStringLiteral("--app=") + page, QStringLiteral("--user-data-dir=") + profileFolder(),
            QStringLiteral("--start-maximized")};
}

bool AppBrowserLauncher::launch(const QString& url, QProcess*& process) const
{
    const QString profile = profileFolder();
    QString error;
    bool folderMade = false;
    if (!prepareBrowserProfile(profile, &error, &folderMade)) {
        // Without its preferences the browser would keep the password in its history: better none.
        showMsg(folderMade ? trFmt(QStringLiteral("msg019a"), {profile, error}) : trFmt(QStringLiteral("msg019"), {profile}));
        return true;
    }
    const QString browser = locator->find(browserPathSetting);
    if (browser.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg020")));
        if (endProgram)
            endProgram();
        return false;
    }
    const HandoffFile forwarder = handoff ? handoff(url) : HandoffFile();
    if (forwarder.path.isEmpty()) {
        if (forwarder.failedPath.isEmpty())
            throw AppError(QStringLiteral("Failed to launch the browser."));
        // A full home folder, not the browser: the member is told which file, and the login goes on
        // without the web application, as when its profile folder cannot be made.
        showMsg(trFmt(QStringLiteral("msg671"), {forwarder.failedPath, forwarder.reason}));
        return true;
    }
    const QString address = QUrl::fromLocalFile(forwarder.path).toString(QUrl::FullyEncoded);

    if (browser == QLatin1String("any")) {
        platform::desktop().openUrl(QUrl(address));
    } else {
        auto* started = new QProcess;
        started->setProgram(browser);
        started->setArguments(arguments(address));
        // Nobody reads the browser's chatter; a full pipe would stall it.
        started->setStandardInputFile(QProcess::nullDevice());
        started->setStandardOutputFile(QProcess::nullDevice());
        started->setStandardErrorFile(QProcess::nullDevice());
        started->start();
        if (!started->waitForStarted()) {
            delete started;
            throw AppError(QStringLiteral("Failed to launch the browser."));
        }
        // What the browser wrote for restoring its windows holds the dashboard's address, password
        // and all; the client never restores them. A file that stays is gone at the next start.
        QObject::connect(started, &QProcess::finished, started,
                         [profile] { guarded([&profile] { (void)forgetBrowserSessions(profile); }); });
        if (process)
            releaseWithoutEnding(process);
        process = started;
        platform::clock().sleepMs(settleMs);
        if (bringToFront)
            bringToFront();
        QCoreApplication::processEvents();
    }
    if (bringToFront)
        bringToFront();
    return true;
}

void endBrowserProcess(QProcess*& process, int graceMs)
{
    if (!process)
        return;
    // QProcess reaps its own child and forgets the id when it does, so a signal can only reach
    // the browser itself, never a later process that got the same id.
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(graceMs)) {
            process->kill();
            process->waitForFinished(graceMs);
        }
    }
    delete process;
    process = nullptr;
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
    launcher.handoff = [&host](const QString& target) { return host.registerHandoff(target); };
    launcher.endProgram = [&host] { host.endProgram(); };
    launcher.bringToFront = [&host] { host.bringToFront(); };
    return launcher.launch(url, process);
}

void terminateBrowser(QProcess*& process)
{
    endBrowserProcess(process);
}
