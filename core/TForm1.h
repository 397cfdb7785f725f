#pragma once
#include "admin/ManagePageUi.h"
#include "core/InfoPageUi.h"
#include "core/MainWindowUi.h"
#include "core/PostedActions.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/StartupResult.h"
#include "git/LogPageUi.h"
#include "git/RepoModel.h"
#include "tools/ToolsUi.h"
#include "watcher/DirectoryWatcherAPI.h"
#include "workfolder/WorkPageUi.h"

#include <QEvent>
#include <QHash>
#include <QList>
#include <QMainWindow>

#include <functional>
#include <memory>

class AddCommitPushHost;
class AdminContext;
class AppBrowserHost;
class BatchRunner;
class CaptureHost;
class ContextHelp;
class FileContext;
class FormAdminContext;
class FormGitContext;
class FormOrgCodeHost;
class FormReportsContext;
class FormToolsContext;
class GitContext;
class HelpViewerHost;
class LauncherHost;
class OrgCodeHost;
class QActionGroup;
class QKeyEvent;
class QMouseEvent;
class QProcess;
class SearchHost;
class TForm6;
class ThtmlViewHelper;
class WorkContext;
enum class BatchEnd;
struct BatchRun;
namespace platform {
class HotKeys;
}

// The main window. It holds the one settings value and the one session value, and inherits every
// designed component from its areas' Ui parts, so each is a member by its designed name. Its
// handlers are defined in the folder of the area they belong to and are one line where an area's
// logic class does the work; the logic reaches the window through the area's context.
class TForm1 : public QMainWindow,
               public MainWindowUi,
               public WorkPageUi,
               public ManagePageUi,
               public LogPageUi,
               public InfoPageUi,
               public ToolsUi {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- start-up and shutdown (core/TForm1Startup.cpp) ------------------------------------------
    // The start-up phases, in their order. Construction only builds the widgets.
    StartupResult FormCreate();
    // Activation: loads the organisation codes while none is set.
    void FormActivate();
    // Close query: true when the close is granted.
    bool FormCloseQuery();
    // After a granted close: repaint before the destruction begins.
    void FormClose();
    // The shutdown phases, in their order. Idempotent; undoes only what the start-up made.
    void FormDestroy();

    [[nodiscard]] const SettingsValues& settings() const { return settings_; }
    [[nodiscard]] const Session& session() const { return session_; } // areas change it through their contexts
    // During a burst of file events, while the Work page's drawing is held back, lines wait and go
    // into the log together when it is let go: one line at a time would cost each event about as
    // much as all its other work outside the service calls. Anything that reads or replaces the
    // log's text lets the waiting lines in first (flushHeldLog). While a commit history goes into the
    // log, every other entry waits and follows it: inside the history a line would read as part of
    // a commit's message.
    void logLine(const QString& line);
    // A line or many at once, taken: a script's output can be large, and the log frees it as it
    // goes in. Lines still waiting go in before it.
    void logLarge(QString text);
    void flushHeldLog();
    // Runs `handler` (inside the exception guard) when `watched` receives an event of `type`;
    // the handler returns true to stop the event there.
    void onEvent(QObject* watched, QEvent::Type type, std::function<bool(QEvent*)> handler);
    // The page tabs, hidden until a login shows them.
    void showPageTabs();
    [[nodiscard]] bool loggedIn() const; // the identity field is read-only once a session started
    // The "Up" box: the window stays above all others while it is checked.
    void onTopChange();
    bool closing = false;
    QProcess* browserProcess = nullptr; // the app-mode browser, when one runs
    [[nodiscard]] AppBrowserHost& appBrowserHost() { return *appBrowserHost_; }
    // SIGTERM, SIGINT and SIGHUP run the shutdown without the close questions (core/SignalShutdown.cpp).
    void wireTerminationSignals();
    void endOnSignal(int signalNumber);
    void endWithoutQuestions(int modalRetriesLeft);

    // ---- login, logout and the organisation codes (core/Login.cpp, core/OrgNames.cpp) ------------
    void ButtonStartStopClick();
    void postLogout();
    void loadUserMemberships();
    void requestPasswordResetEmail(const QString& caption, const QString& prompt);
    void passwordEditDblClick();
    void passwordEditMouseUp(); // right button
    void creditsvalClick();
    void setOrgName();
    // Puts a newly confirmed organisation code at the top of the list and writes "orgname.txt".
    void saveOrgNames(const QString& code);

    // ---- reports, the organisation count and the organisation code (admin/ReportActions.cpp) ------
    [[nodiscard]] OrgCodeHost& orgCodeHost();
    void saveMemSessionBtn1Click();
    void hashtagvaluesClick();
    // Tells the member their role in the organisation in use and how many repositories it has.
    void countOrgRepo();
    // Opens the organisation-code window (after a login).
    void orgDblClick();

    // ---- the local server and help (core/LocalServer.cpp, core/HelpTopics.cpp) -------------------
    [[nodiscard]] bool startStopLocalHostServer();
    [[nodiscard]] bool localServerRunning() const;
    // A connection to the local server ended: its posted values are processed unless closing.
    void IdHTTPServer1Disconnect();
    // Acts on the posted values waiting in the local server, oldest first.
    void processPostedValue();
    void helpTimerTimer();
    // Shows base + topic in the help viewer and reports the first view of each page in a run.
    void showHelpPage(const QString& base, const QString& topic);
    // Opens the help page of helpTopic; over a message, the message key's own page when it has one.
    void showHelpTopic(bool fromMessage);
    HelpRequest helpRequest;

    // ---- help topics and the help viewer (core/HelpTopics.cpp) -----------------------------------
    // The application's hint became `hint`, shown while the mouse is over `control`.
    void AppHint(QObject* control, const QString& hint);
    void helpTopicFromActionHint();
    // Help was asked for in `window` (F1, its "?" button, the title bar) and the topic is set.
    void helpAskedIn(const QObject* window);
    // The member chose another page.
    void PageControl1Change();
    void StatusBar1DblClick();
    void Panel1DblClick();
    [[nodiscard]] HelpViewerHost& helpViewerHost();
    [[nodiscard]] TForm6& helpViewer();

    // ---- the Info page (core/StartPage.cpp) ---------------------------------------------------------
    // Shows the page of "InfoHTML"; an http page is fetched once into "remoteInfo.html".
    void loadStartPage();
    // Shows the service's hot message for this version (cached in "remoteMsg.html").
    void loadHotMessage();
    void startHotSpotClick(const QString& link);
    void goBackClick();
    void goForwardClick();
    void reloadHomeClick();
    // Ctrl+C, also with other modifiers, copies the selection.
    bool startKeyDown(QKeyEvent* event);
    std::unique_ptr<ThtmlViewHelper> startViewHelper;

    // ---- the repository model (git/RepoLookup.cpp) ------------------------------------------------
    // The window's repository model (RepoModel::findRepoOfPath, RepoModel::checkPrePushHook).
    RepoLocation findRepoOfPath(const QString& path);
    [[nodiscard]] bool checkPrePushHook(bool tell);
    [[nodiscard]] const RepoModel& repoModel() const { return repoModel_; }
    // The file name matches a pattern line of the ignore file; ignoreLines gets the file's lines.
    [[nodiscard]] bool matchesIgnoreFile(const QString& name, const QString& ignoreFile);

    // ---- the Git commands and their scripts (git/GitActions.cpp) ----------------------------------
    [[nodiscard]] GitContext& gitContext();
    [[nodiscard]] AddCommitPushHost& addCommitPushHost();
    void GitAddExecute();
    void GitCommitExecute();
    void gitaddSendExecute();
    void GitPushExecute();
    void GitPullExecute();
    void CloneIntoExecute();
    // Starts a Git script beside the executable ("\gPush.bat") on the selected folder for the
    // repository named (none for add and commit); its end runs OnBatchComplete or
    // OnBatchCompleteForClone. The watcher stops until then and the Log page shows unless the
    // script is the clone. While another script runs nothing starts (see refuseWhileBatchRuns).
    void RunExeBatch(const QString& name, const QString& argument, const QString& repoName, BatchEnd end);
    void OnBatchComplete(BatchRun& run);
    void OnBatchCompleteForClone(BatchRun& run);
    // True from the start of a Git script until its completion handler has returned.
    [[nodiscard]] bool batchRunning() const;
    // The script running ("\gPush.bat"); empty when none is.
    [[nodiscard]] QString currentBatch() const;
    // While a Git script runs, says so in the log and the status bar and returns true.
    [[nodiscard]] bool refuseWhileBatchRuns();
    // At shutdown: kills the running script with what it started and drops its completion.
    void stopBatchRun();
    // The folder selected in the folder tree, ending with "/".
    [[nodiscard]] QString selectedFolder() const;
    // Before a first clone: the tree shows the whole file system with the selected folder still
    // selected, so that the new repository can be selected in it afterwards.
    void rootTreeAtDrive();
    // Runs add-commit-push 500 ms later, on the texts already put in its window.
    void doPushImmediately();
    void DoSlightlyDelayedPush();
    void revertFilesExecute();
    void gitExtra1Execute();
    void gitExtra2Execute();
    void gitExtra3Execute();

    // ---- the commit history and the Log page (git/LogPage.cpp) ------------------------------------
    void gitCommitHistoryExecute();
    void MemoLogMouseUp();
    void chkIdClick();
    void revertVersionClick();
    void saveLogBtnClick();
    void clrLogBtnClick();
    void clrLogBtnMouseUp(QMouseEvent* event);

    // ---- the companion tools (tools/ToolsActions.cpp) ----------------------------------------------
    [[nodiscard]] CaptureHost& captureHost();
    [[nodiscard]] LauncherHost& launcherHost();
    [[nodiscard]] SearchHost& searchHost();
    void capShowExecute();
    // Shows the capture window, gives it the focus and brings it to the front.
    void showCaptureForm();
    // The launcher, its shortcuts read when its list is empty, shown in front.
    void shortcutLauncherExecute();
    // The search window shown in front.
    void searchClick();
    // A global hot key: 1 captures the clipboard's text into the capture window, 2 opens the
    // launcher; other ids do nothing.
    void WMHotKey(int id);
    // The launcher and the capture window move with the main window once both exist (main() makes
    // them after the start-up; each side window's own moves record its place beside this one).
    void dockSideWindows();
    void rememberSideFormOffsets();
    void placeSideForms();
    // The main window moved or was resized: the side windows follow.
    void FormChangeBounds();
    // The main window was resized: the side windows take its height and keep their place.
    void FormResize();

    // ---- the Work page (workfolder/WorkPage.cpp) ---------------------------------------------------
    [[nodiscard]] WorkContext& workContext();
    [[nodiscard]] FileContext& fileContext();
    // The folder selected in the tree, ending with "/"; empty when none is.
    [[nodiscard]] QString treeFolder() const;
    // The folder the list shows, ending with "/".
    [[nodiscard]] QString listFolder() const;
    // The names of the files selected in the list, in list order.
    [[nodiscard]] QStringList selectedFileNames() const;
    // The file the member points at: the current row when selected, else the first selected one.
    [[nodiscard]] QString selectedItem() const;
    // Selects a folder in the tree (the nearest existing folder above it when it is gone) through
    // the tree's change handlers; true when the folder itself was selected.
    bool selectTreeFolder(const QString& folder);
    // Shows the sub-folders of the folder selected in the tree, read from the disk.
    void expandTreeSelection();
    // Shows `folder` in the list; the folder already shown is read again, keeping the selection.
    void setListRoot(const QString& folder);
    void gotoWatchExecute();
    void refreshTreeAndList();
    // Before the tree or the list changes: during a burst of file events it is drawn again when the
    // burst's drawing is let go.
    void holdDrawingOf(QWidget* view);
    // The row of one file of the folder the list shows follows the file; nothing else is read.
    void updateListedFile(const QString& fileName);
    // The current-folder label: the folder, marked with "*" when its repository is modified.
    void setCurrentFolderCaption(const QString& folder);
    void reloadFileListAt(const QString& folder);
    void onAppActivate();
    void ShellTreeView1Changing(const QString& leaving);
    void ShellTreeView1Change(const QString& folder);
    void ShellTreeView1Click();
    bool ShellTreeView1KeyDown(QKeyEvent* event);
    void FileViewTimerTimer();
    void Timer1Timer();
    void ShellListView1Change();
    void ShellListView1Click();
    void ShellListView1SelectItem();
    void ShellListView1ColumnClick(int column);
    void ShellListView1DblClick();
    bool ShellListView1KeyDown(QKeyEvent* event);
    void FoldersMenuPopup();
    void FilesMenuPopup();
    void dataFolderBtnClick();
    void dataFolderBtnMouseUp(QMouseEvent* event);
    void currFolderClick();
    void loadUserNotes();

    // ---- the watcher, engagements and locks (workfolder/ChangeHandler.cpp, ...) --------------------
    void startDirectoryWatcher();
    void stopDirectoryWatcher();
    // One event of the directory watcher, on the main thread, one at a time.
    void OnDirectoryChange(const QString& path, TDirectoryEventType type);
    // Offers a pull of a repository not pulled in this run; true when the caller may go on. After
    // "Yes" it returns once the pull that started has finished.
    [[nodiscard]] bool askPullIfNotPulled(const QString& repoName);
    // The same with the pull given: `pull` either starts a batch or starts nothing.
    [[nodiscard]] bool askPullIfNotPulledWith(const QString& repoName, const std::function<void()>& pull);
    // Waits, without user input, until the running batch's completion was handled.
    void waitForBatchEnd();
    void putFileLockExecute();
    void removeFileLockExecute();
    void userPutsFolderLockExecute();
    void remFolderLockByUserExecute();

    // ---- the file commands (workfolder/FileOperations.cpp) ------------------------------------------
    void createFolderExecute();
    void newFileExecute();
    void openFileExecute();
    void openWithExecute();
    void actDeleteFileExecute();
    void actGotoShellExecute();
    void openInExplorerExecute();
    void actOpenTemplatesExecute();
    // After a file command that began in `folder`: the tree gets the focus and selects that folder
    // again, and the tree and the list are read again.
    void refreshAfterFileCommand(const QString& folder);

    // ---- the Manage page (admin/ManageActions.cpp) ---------------------------------------------------
    [[nodiscard]] AdminContext& adminContext();
    void btnRefreshRepos1aaClick();
    void repoList1Click();
    void btnAddRepo1Click();
    void btnMkeyClick();
    void btnAddGroupMember1Click();
    void btnRemoveGroupMember1Click();
    // True when the member's deploy key of the repository was deleted on the Git host.
    [[nodiscard]] bool deleteDeployKeysForCurrentRepo(const QString& repo, const QString& member);
    // Fills the members list with the repository's active members.
    void getRepoActiveUsers(const QString& repo);
    void repoGroup1DblClick();
    void repoGroup1MouseUp();   // right button
    void ManagerHelp1MouseUp(); // right button
    void memberCloneUrlClick();
    void gitlabApiToken1MouseUp(); // right button
    void gitlabApiToken1DblClick();
    void setunsetmanagerExecute();

    // ---- notes on files (workfolder/Notes.cpp) ---------------------------------------------------------
    void savefileNotesExecute();
    void reloadNotesActExecute();
    void doAutoLoadNotesExecute();

    // ---- copy, paste and rename (workfolder/CopyPaste.cpp) ---------------------------------------------
    void cpyFileExecute();
    void pasteFileExecute();
    void renameFileActExecute();
    void renDirExecute();

signals:
    // The close was granted: the program ends.
    void closeGranted();
    // A batch script has finished and its completion was handled; the window is idle again.
    void batchFinished(const QString& script);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class Area>
    friend class FormAreaContext;
    friend void restoreHelpTopic();
    [[nodiscard]] Session& editableSession() { return session_; }

    // The named phases of the start-up, the shutdown and the login, each defined beside its sequence.
    struct StartupPhases;
    struct ShutdownPhases;
    struct LoginPhases;

    // Each area connects its own handlers.
    void wireSessionHandlers();
    void wireLocalServer();
    void wireWorkPage();
    void wireFolderTree();
    void wireFileList();
    void wireGitActions();
    void wireLogPage();
    void wireLocksAndEngagements();
    void wireFileOperations();
    void wireManagePage();
    void wireFileNotes();
    void wireCopyPasteRename();
    void wireReports();
    void wireTools();
    void wireStartPage();
    void wireHelpTopics();
    void installAppActivateHandler();
    // Hands an action's trigger to a handler inside the exception guard; actions without a handler
    // are hidden from the menus.
    void bindAction(QAction* action, void (TForm1::*handler)());

    QList<QAction*> boundActions_;
    QStringList heldLogLines_;
    [[nodiscard]] bool historyLoading() const;
    QHash<QObject*, QHash<int, std::function<bool(QEvent*)>>> eventHandlers_;
    SettingsValues settings_;
    Session session_;
    RepoModel repoModel_{session_, [this](const QString& line) { logLine(line); },
                         [this](const QString& code) { saveOrgNames(code); }};
    std::unique_ptr<AppBrowserHost> appBrowserHost_;
    std::unique_ptr<HelpViewerHost> helpViewerHost_;
    std::unique_ptr<ContextHelp> contextHelp_;
    std::unique_ptr<FileContext> workContext_;
    std::unique_ptr<FormGitContext> gitContext_;
    std::unique_ptr<FormAdminContext> adminContext_;
    std::unique_ptr<FormReportsContext> reportsContext_;
    std::unique_ptr<FormOrgCodeHost> orgCodeHost_;
    std::unique_ptr<FormToolsContext> toolsContext_;
    BatchRunner* batchRunner_ = nullptr;
    QActionGroup* gitActionGroup_ = nullptr; // the commands that start Git scripts
    platform::HotKeys* hotKeys_ = nullptr;
    bool hotKeysRegistered_ = false;
    bool localServerStarted_ = false;
    bool watcherStarted_ = false;
    bool repoEventsCreated_ = false;
    bool processingPostedValues_ = false;
    bool startupBegun_ = false;
    bool destroyed_ = false;
    bool ownsSession_ = false;
};

// The single main window.
extern TForm1* Form1;
