// Coming up and going down: the creation steps of the main window, its activation, the close
// query and the destruction steps.
#include "core/TForm1.h"

#include "core/AppBrowser.h"
#include "core/AppException.h"
#include "core/Dialogs.h"
#include "core/IniFile.h"
#include "core/LocalServer.h"
#include "core/ServiceClient.h"
#include "core/TranslateControls.h"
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
#include <QSaveFile>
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
        setWindowTitle(versionValue(block, QStringLiteral("ProductName"))
                       + buildCopyrightText(versionValue(block, QStringLiteral("LegalCopyright"))));
        return;
    }
    if (block.fileVersion) {
        const auto& n = *block.fileVersion;
        session_.versionText = QStringLiteral("%1.%2.%3.%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
        setWindowTitle(windowTitle() + QStringLiteral(" Version: ") + session_.versionText + QStringLiteral("      ")
                       + ::tr(QStringLiteral("msg0000")));
    }
    setAppTitle(QStringLiteral("Git Brolt - Version: ") + session_.versionText);
}

void TForm1::loadLanguageFiles()
{
    loadTranslations(translationFilePath(settings_.trLanguage, QStringLiteral(".translations.txt")), settings_.trLanguage);
    for (const char* suffix : {".popups.txt", ".hints.txt", ".labels.txt"}) {
        const QString path = translationFilePath(settings_.trLanguage, QString::fromLatin1(suffix));
        if (QFileInfo::exists(path))
            loadTranslations(path, settings_.trLanguage);
    }
}

void TForm1::applySettings(const SettingsValues& values)
{
    settings_ = values;
    ManagerHelp1->setText(ManagerHelp1->text().replace(QStringLiteral("Gitlab"), settings_.gitSys));
    StatusBar1->setVisible(values.showHints && values.showStatusHints);
}

void TForm1::applyHintSettings()
{
    // Floating hints show only when both switches allow them; the status tips still reach the
    // status bar. The filter on the application swallows the tool-tip events otherwise.
    qApp->installEventFilter(new HintFilter(this, [this] { return settings_.showHints && settings_.showFloatingHints; }));
}

StartupResult TForm1::FormCreate()
{
    startupBegun_ = true;
    const QString exeDir = platform::Paths::exeDir();

    // 1. COM has no counterpart here.
    // 2.
    session_.tzoneMinutes = QString::number(getTimeZoneMinutes());
    // 3.
    probeConnectivity();
    // 4. and 5. The start page.
    session_.ignoreLines.clear();
    start->setSource(QUrl::fromLocalFile(exeDir + QStringLiteral("duvarezi.html")));
    // 6.
    currFolder->clear();
    FileDateTime->clear();
    // 7.
    setWindowCaptionFromVersion(false);
    // 8. to 16. Settings and translations.
    const IniFile ini = IniFile::load(exeDir + QStringLiteral("duvarezi.ini"));
    settings_.trLanguage = readTrLanguage(ini);
    loadLanguageFiles();
    const SettingsValues values = readSettings(ini, exeDir);
    settings_.debugTransMsg = values.debugTransMsg;
    Translations::current().debugTransMsg = settings_.debugTransMsg;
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
    if (settings_.greetMessage.isEmpty())
        settings_.greetMessage = QStringLiteral("Do not forget to do a \"Git Pull\" on all the repositories you wish to work "
                                      "here onward! Someone else in your group may have pushed some changes!");
    // 21.
    if (!QFileInfo(settings_.workFolderRoot).isDir()) {
        dialogs().messageBox(DlgIcon::Error, trFmt(QStringLiteral("msg000e"), {settings_.workFolderRoot}),
                             ::tr(QStringLiteral("msg000d")), {DlgButton::Ok});
        platform::clock().sleepMs(10000);
        return StartupResult::Aborted;
    }
    // 22.
    session_.currentFolder = settings_.workFolderRoot;
    // The local server keeps its posted values itself, on this thread: they start out empty.
    // 23.
    const bool serverOk = startStopLocalHostServer();
    localServerStarted_ = localServerRunning();
    // The port is ours, so no other instance runs: session files still there were left by a crash.
    if (serverOk && localServerStarted_)
        deleteSessionFiles();
    // 24.
    settings_.systemApiUrl = withFinalSlash(settings_.systemApiUrl);
    // 25.
    settings_.workFolderRoot = expandWorkFolder(settings_.workFolderRoot);
    selectTreeFolder(settings_.workFolderRoot);
    expandTreeSelection();
    setListRoot(settings_.workFolderRoot);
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
    session_.modifiedRepos.clear();
    // 29.
    settings_.workFolderRoot = platform::withTrailingSlash(settings_.workFolderRoot);
    settings_.systemApiUrl = withFinalSlash(settings_.systemApiUrl);
    // 30.
    session_.clearedLog.clear();
    doAutoLoadNotes->setChecked(settings_.autoReadNotes);
    // 31.
    session_.folderHistory.fill(QString());
    session_.folderHistoryIndex = 0;
    session_.folderHistoryCount = 0;
    skipHistoryPush = true;
    // 32. A data folder gone since step 21 is reported; the window still comes up.
    guarded([this] { startDirectoryWatcher(); });
    watcherStarted_ = true;
    createRepoEventsMap();
    repoEventsCreated_ = true;
    // 33. Qt paints the list double-buffered already.
    // 34.
    session_.helpTopic = QStringLiteral("start");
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
    if (!session_.orgName.isEmpty())
        return;
    org->setText(QStringLiteral("???"));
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
        writeEarlierWork();
    return true;
}

void TForm1::writeEarlierWork() const
{
    QByteArray bytes;
    for (const QString& entry : session_.modifiedRepos.entries())
        bytes += entry.toUtf8() + "\r\n";
    QSaveFile file(platform::Paths::besideExe(QStringLiteral("earlierwork.txt")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        const_cast<TForm1*>(this)->logLine(QStringLiteral("Could not write ") + file.fileName() + QStringLiteral(": ")
                                           + file.errorString());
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
    session_.ignoreLines.clear();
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
    session_.modifiedRepos.clear();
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
