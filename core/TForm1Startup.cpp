// Coming up and going down: the creation steps of the main window, its activation, the close
// query and the destruction steps.
#include "core/TForm1.h"

#include "core/AppBrowser.h"
#include "core/AppException.h"
#include "core/Dialogs.h"
#include "core/EarlierWork.h"
#include "core/IniFile.h"
#include "core/LocalServer.h"
#include "core/ServiceClient.h"
#include "core/Translations.h"
#include "core/UsageEvents.h"
#include "git/RepoEvents.h"
#include "platform/AppControl.h"
#include "platform/Clock.h"
#include "platform/HotKeys.h"
#include "platform/Paths.h"
#include "platform/VersionInfo.h"
#include "tools/TcaptureFrm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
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

const char* const sessionFileNames[] = {".zav-sshpriv-key", ".zav-git-token", ".zav-pb-token"};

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

QString TForm1::buildCopyrightText(const QString& legalCopyright)
{
    QString text = legalCopyright;
    if (text.startsWith(QLatin1String("(c)")))
        text.replace(0, 3, QStringLiteral("\u00A9"));
    return QStringLiteral("\u2122  - ") + text;
}

void TForm1::setWindowCaptionFromVersion(bool withVersion)
{
    const platform::VersionBlock block = platform::VersionInfo::own();
    if (!withVersion) {
        productName = versionValue(block, QStringLiteral("ProductName"));
        copyrightText = buildCopyrightText(versionValue(block, QStringLiteral("LegalCopyright")));
        setWindowTitle(productName + copyrightText);
        return;
    }
    if (block.fileVersion) {
        const auto& n = *block.fileVersion;
        versionText = QStringLiteral("%1.%2.%3.%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
        setWindowTitle(windowTitle() + QStringLiteral(" Version: ") + versionText + QStringLiteral("      ")
                       + ::tr(QStringLiteral("msg0000")));
    }
    setAppTitle(QStringLiteral("Git Brolt - Version: ") + versionText);
}

void TForm1::loadLanguageFiles()
{
    loadTranslations(translationFilePath(trLanguage, QStringLiteral(".translations.txt")), trLanguage);
    for (const char* suffix : {".popups.txt", ".hints.txt", ".labels.txt"}) {
        const QString path = translationFilePath(trLanguage, QString::fromLatin1(suffix));
        if (QFileInfo::exists(path))
            loadTranslations(path, trLanguage);
    }
}

void TForm1::applySettings(const SettingsValues& v)
{
    workFolderRoot = v.workFolderRoot;
    workFolderWarn = v.workFolderWarn;
    systemApiUrl = v.systemApiUrl;
    gitSys = v.gitSys;
    ManagerHelp1->setText(ManagerHelp1->text().replace(QStringLiteral("Gitlab"), gitSys));
    dashboardUrl = v.dashboardUrl;
    browserPath = v.browserPath;
    infoHtml = v.infoHtml;
    autoReadNotes_ = v.autoReadNotes;
    lockOnLaunch = v.lockOnLaunch;
    greeting = v.greeting;
    greetMessage = v.greetMessage;
    helpSite = v.helpSite;
    saasHelpSite = v.saasHelpSite;
    launchOnlyExe = v.launchOnlyExe;
    pauseCapture = v.pauseCapture;
    countRepo = v.countRepo;
    showHints_ = v.showHints;
    showFloatingHints_ = v.showFloatingHints;
    StatusBar1->setVisible(v.showHints && v.showStatusHints);
}

void TForm1::applyHintSettings()
{
    // Floating hints show only when both switches allow them; the status tips still reach the
    // status bar. The filter on the application swallows the tool-tip events otherwise.
    qApp->installEventFilter(new HintFilter(this, [this] { return showHints_ && showFloatingHints_; }));
}

StartupResult TForm1::FormCreate()
{
    startupBegun_ = true;
    const QString exeDir = platform::Paths::exeDir();

    // 1. COM has no counterpart here.
    // 2.
    tzoneMinutes = QString::number(getTimeZoneMinutes());
    // 3.
    probeConnectivity();
    // 4. and 5. The start page.
    ignoreLines.clear();
    start->setSource(QUrl::fromLocalFile(exeDir + QStringLiteral("duvarezi.html")));
    // 6.
    currFolder->clear();
    FileDateTime->clear();
    // 7.
    setWindowCaptionFromVersion(false);
    // 8. to 16. Settings and translations.
    const IniFile ini = IniFile::load(exeDir + QStringLiteral("duvarezi.ini"));
    trLanguage = readTrLanguage(ini);
    loadLanguageFiles();
    const SettingsValues values = readSettings(ini, exeDir);
    debugTransMsg = values.debugTransMsg;
    Translations::current().debugTransMsg = debugTransMsg;
    setWindowCaptionFromVersion(true);
    translateControls(this, {QStringLiteral("currFolder"), QStringLiteral("FileDateTime"), QStringLiteral("org")});
    applySettings(values);
    applyHintSettings();
    // 17. The exception handler is in place: every handler runs guarded.
    // 18.
    hotKeys_ = platform::createSystemHotKeys(this);
    const bool captureKey = hotKeys_->registerHotKey(1, Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F7);
    const bool launcherKey = hotKeys_->registerHotKey(2, Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F8);
    hotKeysRegistered_ = captureKey || launcherKey;
    // 19.
    installAppActivateHandler();
    // 20.
    if (greetMessage.isEmpty())
        greetMessage = QStringLiteral("Do not forget to do a \"Git Pull\" on all the repositories you wish to work "
                                      "here onward! Someone else in your group may have pushed some changes!");
    // 21.
    if (!QFileInfo(workFolderRoot).isDir()) {
        dialogs().messageBox(DlgIcon::Error, trFmt(QStringLiteral("msg000e"), {workFolderRoot}),
                             ::tr(QStringLiteral("msg000d")), {DlgButton::Ok});
        platform::clock().sleepMs(10000);
        return StartupResult::Aborted;
    }
    // 22.
    currentFolder = workFolderRoot;
    // The local server keeps its posted values itself, on this thread: they start out empty.
    // 23.
    const bool serverOk = startStopLocalHostServer();
    localServerStarted_ = localServerRunning();
    // The port is ours, so no other instance runs: session files still there were left by a crash.
    if (serverOk && localServerStarted_)
        deleteSessionFiles();
    // 24.
    systemApiUrl = withFinalSlash(systemApiUrl);
    // 25.
    workFolderRoot = expandWorkFolder(workFolderRoot);
    selectTreeFolder(workFolderRoot);
    expandTreeSelection();
    setListRoot(workFolderRoot);
    currFolder->setText(treeFolder());
    // 26.
    typeAheadText.clear();
    Timer1->setInterval(1000);
    Timer1->stop();
    // 27.
    hidePageTabsBeforeLogin();
    currFolder->hide();
    dataFolderBtn->hide();
    search->hide();
    // 28.
    modifiedRepos.clear();
    // 29.
    workFolderRoot = platform::withTrailingSlash(workFolderRoot);
    systemApiUrl = withFinalSlash(systemApiUrl);
    // 30.
    clearedLog.clear();
    doAutoLoadNotes->setChecked(autoReadNotes_);
    // 31.
    folderHistory.fill(QString());
    folderHistoryIndex = 0;
    folderHistoryCount = 0;
    skipHistoryPush = true;
    // 32. A data folder gone since step 21 is reported; the window still comes up.
    guarded([this] { startDirectoryWatcher(); });
    watcherStarted_ = true;
    createRepoEventsMap();
    repoEventsCreated_ = true;
    // 33. Qt paints the list double-buffered already.
    // 34.
    helpTopic = QStringLiteral("start");
    // 35.
    sendUsageEvent(QStringLiteral("STARTED"), QStringLiteral("DOROREVU_DAVUVE"));
    // 36.
    translateMenuCaptions();
    hideUnboundActions();

    if (!serverOk || platform::AppControl::terminateRequested())
        return StartupResult::TerminateRequested;
    ownsSession_ = true;
    return StartupResult::Ok;
}

void TForm1::hidePageTabsBeforeLogin()
{
    // Hiding a page's tab hides the page itself and reports a page change, so the Info page keeps
    // its tab and the tab bar goes instead: no tab shows before the login.
    const QSignalBlocker blocker(PageControl1);
    PageControl1->setCurrentWidget(tsStart);
    for (QWidget* page : {tsData, tsManage2, tsLog})
        PageControl1->setTabVisible(PageControl1->indexOf(page), false);
    PageControl1->tabBar()->hide();
}

void TForm1::showPageTabs()
{
    const QSignalBlocker blocker(PageControl1);
    QWidget* current = PageControl1->currentWidget();
    for (QWidget* page : {tsData, tsManage2, tsLog, tsStart})
        PageControl1->setTabVisible(PageControl1->indexOf(page), true);
    PageControl1->setCurrentWidget(current);
    PageControl1->tabBar()->show();
}

void TForm1::translateMenuCaptions()
{
    struct Caption {
        QAction* action;
        const char* key;
        const char* builtIn;
    };
    const Caption captions[] = {
        {gitaddSend, "pfldr01", "Add n' Push"},
        {GitPull, "pfldr02", "Git Pull"},
        {CloneInto, "pfldr03", "Clone into..."},
        {GitAdd, "pfldr04", "Git Add..."},
        {GitCommit, "pfldr05", "Git Commit..."},
        {GitPush, "pfldr06", "Git Push"},
        {gitCommitHistory, "pfldr07", "Get Commit history"},
        {gitExtra1, "pfldr08", "Git Extra 1"},
        {gitExtra2, "pfldr09", "Git Extra 2"},
        {gitExtra3, "pfldr10", "Git Extra 3"},
        {openInExplorer, "pfldr12", "Open in explorer"},
        {actGotoShell, "pfldr13", "Open CMD Window here"},
        {createFolder, "pfldr14", "Add sub-folder..."},
        {renDir, "pfldr15", "Rename folder"},
        {userPutsFolderLock, "pfldr16", "Lock this repository..."},
        {remFolderLockByUser, "pfldr17", "Remove repo engagements"},
        {actOpenTemplates, "pfldr18", "Open templates folder"},
        {openFile, "pfiles01", "Open file(s) in default app"},
        {openWith, "pfiles02", "Open with..."},
        {shortcutLauncher, "pfiles03", "Desktop shortcuts..."},
        {newFile, "pfiles04", "New file..."},
        {cpyFile, "pfiles05", "Copy file(s)"},
        {pasteFile, "pfiles06", "Paste file(s)"},
        {revertFiles, "pfiles07", "Revert selected files to another version"},
        {capShow, "pfiles08", "Show captured clips..."},
        {actDeleteFile, "pfiles09", "Delete selected files(s)"},
        {renameFileAct, "pfiles10", "Rename file..."},
        {putFileLock, "pfiles11", "Put lock on selected file(s)"},
        {removeFileLock, "pfiles12", "Remove lock on selected file(s)"},
        {reloadNotesAct, "pfiles13", "Load notes"},
        {savefileNotes, "pfiles14", "Save file notes"},
        {doAutoLoadNotes, "pfiles15", "Auto Load Notes?"},
    };
    for (const Caption& c : captions)
        c.action->setText(trDefault(QString::fromLatin1(c.key), QString::fromUtf8(c.builtIn)));
}

void TForm1::FormActivate()
{
    if (!orgName.isEmpty())
        return;
    org->setText(QStringLiteral("???"));
    setOrgName();
}

bool TForm1::FormCloseQuery()
{
    bool keepEarlierWork = false;
    if (!modifiedRepos.isEmpty()) {
        const DlgButton answer = dialogs().messageBox(
            DlgIcon::Warning, ::tr(QStringLiteral("msg011")),
            trFmt(QStringLiteral("msg011a"), {modifiedRepos.entries().join(QLatin1Char('\n'))}),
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
        writeEarlierWork();
    return true;
}

void TForm1::writeEarlierWork() const
{
    const QStringList entries = modifiedRepos.entries();
    QString error;
    if (!writeEarlierWorkFile(platform::Paths::besideExe(QStringLiteral("earlierwork.txt")), entries, &error))
        reportEarlierWorkNotWritten(entries, error);
}

void TForm1::FormClose()
{
    repaint();
}

void TForm1::deleteSessionFiles()
{
    const QString profile = platform::Paths::profileDir();
    if (profile.isEmpty())
        return;
    for (const char* name : sessionFileNames) {
        const QString path = profile + QString::fromLatin1(name);
        if (QFileInfo::exists(path))
            QFile::remove(path);
    }
}

void TForm1::FormDestroy()
{
    if (destroyed_ || !startupBegun_)
        return;
    destroyed_ = true;
    // From here on nothing may open a window: failures go to the log.
    setShutdownReportSink([this](const QString& text) { logLine(text); });
    // Waits below run the event loop: nothing timed may start new work meanwhile.
    Timer1->stop();
    helpTimer->stop();
    FileViewTimer->stop();
    if (PushTimer)
        PushTimer->stop();
    // A Git script still running is killed: its completion would act on a window going away.
    stopBatchRun();
    for (HintFilter* filter : findChildren<HintFilter*>(Qt::FindDirectChildrenOnly))
        qApp->removeEventFilter(filter);

    // 1. and 2. Nothing to end for COM; the start page has no helper of its own.
    // 3.
    if (hotKeysRegistered_) {
        hotKeys_->unregisterHotKey(1);
        hotKeys_->unregisterHotKey(2);
        hotKeysRegistered_ = false;
    }
    // 4.
    ignoreLines.clear();
    // 5. and 6. (an aborted start-up started nothing to wait for)
    terminateBrowser(browserProcess);
    if (watcherStarted_)
        platform::clock().sleepMs(500);
    // 7.
    if (repoEventsCreated_) {
        freeRepoEventsMap();
        repoEventsCreated_ = false;
    }
    // 8. and 9. Only the instance that owns the session ends it: an instance whose start-up was
    // aborted (often a second one) must not take the running one's session files away.
    if (ownsSession_) {
        if (loggedIn())
            postLogout();
        deleteSessionFiles();
    }
    // 10.
    modifiedRepos.clear();
    // 11.
    Timer1->stop();
    helpTimer->stop();
    // 12.
    closing = true;
    if (watcherStarted_) {
        stopDirectoryWatcher();
        watcherStarted_ = false;
    }
    // 13.
    if (localServerStarted_ && localServerRunning())
        (void)startStopLocalHostServer();
    localServerStarted_ = false;
    // 14. Nothing to free: the posted values went with the server.

    setShutdownReportSink([](const QString& text) { qWarning("%s", qUtf8Printable(text)); });
}
