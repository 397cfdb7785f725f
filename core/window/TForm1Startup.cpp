// Coming up and going down: the start-up phases of the main window, its activation, the close
// query and the shutdown phases. Each phase is a function named for what it does, in the order the
// sequence runs them.
#include "core/window/TForm1.h"

#include "admin/window/ManagePage.h"
#include "admin/MemberCommands.h"
#include "core/AppBrowserLauncher.h"
#include "core/AppException.h"
#include "core/window/BottomBar.h"
#include "core/Dialogs.h"
#include "core/EarlierWork.h"
#include "core/window/InfoPage.h"
#include "core/IniFile.h"
#include "core/window/LocalServer.h"
#include "core/window/MainActions.h"
#include "core/MainThreadGate.h"
#include "core/ServiceClient.h"
#include "widgets/TranslateControls.h"
#include "core/Translations.h"
#include "core/UsageEvents.h"
#include "core/UserFiles.h"
#include "git/window/GitRuns.h"
#include "git/window/LogPage.h"
#include "git/RepoEvents.h"
#include "platform/AppControl.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/VersionInfo.h"
#include "tools/window/CompanionWindows.h"
#include "tools/TcaptureFrm.h"
#include "tools/ThtmlViewHelper.h"
#include "workfolder/window/WorkPage.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

QString versionValue(const platform::VersionBlock& block, const QString& name)
{
    return block.values.value(name);
}

// Swallows floating hints application-wide while they are switched off. An object of its own, so
// the main window's per-widget handlers are not run a second time by the application-level pass.
class HintFilter final : public QObject {
public:
    HintFilter(QObject* parent, std::function<bool()> hintsShown) : QObject(parent), shown_(std::move(hintsShown)) {}
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip && !shown_(); }

private:
    std::function<bool()> shown_;
};

} // namespace

// ---- start-up ------------------------------------------------------------------------------------

struct TForm1::StartupPhases {
    TForm1& form;

    // The values taken once: the time zone, the probe, the local start page, the caption.
    void takeStartValues()
    {
        form.session_.tzoneMinutes = QString::number(getTimeZoneMinutes());
        probeConnectivity();
        form.session_.ignoreLines.clear();
        form.infoPage_->startViewHelper->loadPage(platform::Paths::besideExe(QStringLiteral("duvarezi.html")), true);
        form.currFolder->clear();
        form.FileDateTime->clear();
        setCaption(false);
    }

    // "duvarezi.ini" and the language files: the settings value, the texts of the controls and
    // whether hints show.
    void readSettingsAndTexts()
    {
        const QString exeDir = platform::Paths::exeDir();
        const IniFile ini = IniFile::load(exeDir + QStringLiteral("duvarezi.ini"));
        loadLanguageFiles(readTrLanguage(ini));
        form.settings_ = readSettings(ini, exeDir);
        Translations::current().debugTransMsg = form.settings_.debugTransMsg;
        setCaption(true);
        translateControls(&form, {QStringLiteral("currFolder"), QStringLiteral("FileDateTime"), QStringLiteral("org")});
        form.managePage_->ManagerHelp1->setText(form.managePage_->ManagerHelp1->text().replace(QStringLiteral("Gitlab"), form.settings_.gitSys));
        const SettingsValues& settings = form.settings_;
        form.bottomBar_->StatusBar1->setVisible(settings.showHints && settings.showStatusHints);
        // Floating hints show only when both switches allow them; the status tips still reach the
        // status bar. The filter on the application swallows the tool-tip events otherwise.
        qApp->installEventFilter(new HintFilter(&form, [&settings] { return settings.showHints && settings.showFloatingHints; }));
        if (form.settings_.greetMessage.isEmpty())
            form.settings_.greetMessage = QStringLiteral(
                "Do not forget to do a \"Git Pull\" on all the repositories you wish to work "
                "here onward! Someone else in your group may have pushed some changes!");
    }

    // The capture and launcher keys, where the desktop lets the program have them.
    void registerHotKeys() { form.companions_->registerHotKeys(); }

    // Once the application is active again, the tree's folder is selected again through its
    // handlers; like a click, this waits while a service call holds the window.
    void installAppActivateHandler()
    {
        QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &form,
                         [self = QPointer<TForm1>(&form)](Qt::ApplicationState state) {
                             if (state != Qt::ApplicationActive)
                                 return;
                             MainThreadGate::run([self] {
                                 if (self)
                                     self->workPage_->onAppActivate();
                             });
                         });
    }

    // Without its data folder the client cannot work: the member is told, and the start-up ends.
    [[nodiscard]] bool dataFolderExists()
    {
        const QString root = form.settings_.workFolderRoot;
        if (QFileInfo(root).isDir())
            return true;
        dialogs().messageBox(DlgIcon::Error, trFmt(QStringLiteral("msg000e"), {root}), ::tr(QStringLiteral("msg000d")),
                             {DlgButton::Ok});
        platform::clock().sleepMs(10000);
        return false;
    }

    // False when the local server could not take its port (the program is to end).
    [[nodiscard]] bool startLocalServer()
    {
        form.session_.currentFolder = form.settings_.workFolderRoot;
        const bool serverOk = form.localServer_->startStopLocalHostServer();
        form.localServerStarted_ = form.localServer_->localServerRunning();
        // The port is ours, so no other instance runs: session files still there were left by a crash.
        if (serverOk && form.localServerStarted_)
            deleteSessionFiles();
        return serverOk;
    }

    // The data folder in the tree and the list, the type-ahead empty.
    void openDataFolder()
    {
        SettingsValues& settings = form.settings_;
        settings.systemApiUrl = withFinalSlash(settings.systemApiUrl);
        settings.workFolderRoot = platform::withTrailingSlash(expandWorkFolder(settings.workFolderRoot));
        form.workPage_->openDataFolder();
    }

    // Until a login only the Info page shows, without tabs, and the Work page's controls are hidden.
    void hideUntilLogin()
    {
        // Hiding a page's tab hides the page itself and reports a page change, so the Info page keeps
        // its tab and the tab bar goes instead.
        const QSignalBlocker blocker(form.PageControl1);
        form.PageControl1->setCurrentWidget(form.infoPage_);
        for (QWidget* page : {static_cast<QWidget*>(form.workPage_), static_cast<QWidget*>(form.managePage_), static_cast<QWidget*>(form.logPage_)})
            form.PageControl1->setTabVisible(form.PageControl1->indexOf(page), false);
        form.PageControl1->tabBar()->hide();
        for (QWidget* control : std::initializer_list<QWidget*>{form.currFolder, form.bottomBar_->dataFolderBtn, form.bottomBar_->search})
            control->hide();
    }

    void resetWorkState()
    {
        Session& session = form.session_;
        session.modifiedRepos.clear();
        session.clearedLog.clear();
        form.actions_->doAutoLoadNotes->setChecked(form.settings_.autoReadNotes);
        session.folderHistory.fill(QString());
        session.folderHistoryIndex = 0;
        session.folderHistoryCount = 0;
        form.workPage_->skipHistoryPush = true;
    }

    void startWatching()
    {
        // A data folder gone since it was checked is reported; the window still comes up.
        guarded([this] { form.workPage_->startDirectoryWatcher(); });
        form.watcherStarted_ = true;
        createRepoEventsMap();
        form.repoEventsCreated_ = true;
    }

    void announceStart()
    {
        form.session_.helpTopic = QStringLiteral("start");
        sendUsageEvent(QStringLiteral("STARTED"), QStringLiteral("DOROREVU_DAVUVE"));
        form.actions_->translateMenuCaptions();
        form.actions_->hideUnbound();
    }

private:
    void setCaption(bool withVersion)
    {
        const platform::VersionBlock block = platform::VersionInfo::own();
        if (!withVersion) {
            form.setWindowTitle(versionValue(block, QStringLiteral("ProductName"))
                                + buildCopyrightText(versionValue(block, QStringLiteral("LegalCopyright"))));
            return;
        }
        QString& version = form.session_.versionText;
        if (block.fileVersion) {
            const auto& n = *block.fileVersion;
            version = QStringLiteral("%1.%2.%3.%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
            form.setWindowTitle(form.windowTitle() + QStringLiteral(" Version: ") + version + QStringLiteral("      ")
                                + ::tr(QStringLiteral("msg0000")));
        }
        setAppTitle(QStringLiteral("Git Brolt - Version: ") + version);
    }

    static void loadLanguageFiles(const QString& language)
    {
        loadTranslations(translationFilePath(language, QStringLiteral(".translations.txt")), language);
        for (const char* suffix : {".popups.txt", ".hints.txt", ".labels.txt"}) {
            const QString path = translationFilePath(language, QString::fromLatin1(suffix));
            if (QFileInfo::exists(path))
                loadTranslations(path, language);
        }
    }
};

StartupResult TForm1::FormCreate()
{
    startupBegun_ = true;
    StartupPhases phases{*this};
    phases.takeStartValues();
    phases.readSettingsAndTexts();
    // Once the texts are there to tell a failure: an earlier version left the folder open to all.
    keepMembersFolderPrivate();
    phases.registerHotKeys();
    phases.installAppActivateHandler();
    if (!phases.dataFolderExists())
        return StartupResult::Aborted;
    const bool serverOk = phases.startLocalServer();
    phases.openDataFolder();
    phases.hideUntilLogin();
    phases.resetWorkState();
    phases.startWatching();
    phases.announceStart();
    if (!serverOk || platform::AppControl::terminateRequested())
        return StartupResult::TerminateRequested;
    ownsSession_ = true;
    return StartupResult::Ok;
}

void TForm1::showPageTabs()
{
    const QSignalBlocker blocker(PageControl1);
    QWidget* current = PageControl1->currentWidget();
    for (QWidget* page : {static_cast<QWidget*>(workPage_), static_cast<QWidget*>(managePage_), static_cast<QWidget*>(logPage_), static_cast<QWidget*>(infoPage_)})
        PageControl1->setTabVisible(PageControl1->indexOf(page), true);
    PageControl1->setCurrentWidget(current);
    PageControl1->tabBar()->show();
}

// ---- activation and closing ----------------------------------------------------------------------

void TForm1::FormActivate()
{
    if (!session_.orgName.isEmpty())
        return;
    bottomBar_->org->setText(QStringLiteral("???"));
    setOrgName();
}

bool TForm1::FormCloseQuery()
{
    bool keepEarlierWork = false;
    if (!session_.modifiedRepos.isEmpty()) {
        const DlgButton answer = dialogs().messageBox(
            DlgIcon::Warning, ::tr(QStringLiteral("msg011")),
            trFmt(QStringLiteral("msg011a"), {session_.modifiedRepos.entries().join(QLatin1Char('\n'))}),
            {DlgButton::Yes, DlgButton::No, DlgButton::Cancel});
        if (answer == DlgButton::Yes)
            keepEarlierWork = true;
        else if (answer != DlgButton::No)
            return false; // the member chose to stay: nothing else is asked
    }
    if (captureFrm && captureFrm->capListBox->count() > 15) {
        const DlgButton answer = dialogs().messageBox(DlgIcon::Warning, ::tr(QStringLiteral("msg017")),
                                                      ::tr(QStringLiteral("msg017a")),
                                                      {DlgButton::Yes, DlgButton::Cancel});
        if (answer != DlgButton::Yes)
            return false;
    }
    // Written only once the close is certain, so a refused close leaves no stale list behind.
    if (keepEarlierWork)
        saveEarlierWork(session_.modifiedRepos.entries());
    return true;
}

void TForm1::FormClose()
{
    repaint();
}

// ---- shutdown ------------------------------------------------------------------------------------

struct TForm1::ShutdownPhases {
    TForm1& form;

    // From here on nothing may open a window, and nothing timed may start new work while the waits
    // below run the event loop; a Git script still running is killed, as its end would act on a
    // window going away.
    void stopTimedWork()
    {
        setShutdownReportSink([this](const QString& text) { form.logLine(text); });
        for (QTimer* timer : {form.workPage_->Timer1, form.localServer_->helpTimer, form.workPage_->FileViewTimer,
                              form.gitRuns_->PushTimer})
            if (timer)
                timer->stop();
        form.stopBatchRun();
        for (HintFilter* filter : form.findChildren<HintFilter*>(Qt::FindDirectChildrenOnly))
            qApp->removeEventFilter(filter);
    }

    void releaseHotKeys()
    {
        form.companions_->releaseHotKeys();
    }

    void endBrowserAndLists()
    {
        form.session_.ignoreLines.clear();
        terminateBrowser(form.browserProcess);
        // An aborted start-up started no watcher to wait for.
        if (form.watcherStarted_)
            platform::clock().sleepMs(500);
        if (form.repoEventsCreated_) {
            freeRepoEventsMap();
            form.repoEventsCreated_ = false;
        }
    }

    // Only the instance that owns the session ends it: an instance whose start-up was aborted (often
    // a second one) must not take the running one's session files away.
    void endSession()
    {
        if (form.ownsSession_) {
            if (form.loggedIn())
                form.postLogout();
            deleteSessionFiles();
        }
        form.session_.modifiedRepos.clear();
    }

    // The posted values go with the server: nothing is left to free after it.
    void stopWatcherAndServer()
    {
        form.closing = true;
        if (form.watcherStarted_) {
            form.workPage_->stopDirectoryWatcher(form.closing);
            form.watcherStarted_ = false;
        }
        if (form.localServerStarted_ && form.localServer_->localServerRunning())
            (void)form.localServer_->startStopLocalHostServer();
        form.localServerStarted_ = false;
    }
};

void TForm1::FormDestroy()
{
    if (destroyed_ || !startupBegun_)
        return;
    destroyed_ = true;
    ShutdownPhases phases{*this};
    phases.stopTimedWork();
    phases.releaseHotKeys();
    phases.endBrowserAndLists();
    phases.endSession();
    phases.stopWatcherAndServer();
    setShutdownReportSink([](const QString& text) { qWarning("%s", qUtf8Printable(text)); });
}
