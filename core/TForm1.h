#pragma once
#include "core/OrgCodeList.h"
#include "core/Settings.h"
#include "core/SortedStringList.h"
#include "git/RepoLists.h"
#include "watcher/DirectoryWatcherAPI.h"

#include <QEvent>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProcess;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTextBrowser;
class QThread;
class QTimer;
class QToolButton;
class QTreeView;
class WatcherInbox;

namespace platform {
class HotKeys;
}
struct BatchRun;

// How the main window's creation went.
enum class StartupResult {
    Ok,                 // running
    TerminateRequested, // created whole, but the program must end before the event loop runs
    Aborted,            // stopped part-way (data folder missing); only what was made is undone
};

// The main window. It holds the settings, the session and the working state, and every designed
// component as a member whose C++ name and object name are the component's name. Its handlers are
// defined in the folder of the area they belong to.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- start-up and shutdown -------------------------------------------------------------
    // The creation steps, in their order. Construction only builds the widgets.
    StartupResult FormCreate();
    // Activation: loads the organisation codes while none is set.
    void FormActivate();
    // Close query: true when the close is granted.
    bool FormCloseQuery();
    // After a granted close: repaint before the destruction begins.
    void FormClose();
    // The destruction steps, in their order. Idempotent; undoes only what the start-up made.
    void FormDestroy();

    // Writes a line to the log page.
    void logLine(const QString& line);

    // Runs `handler` (inside the exception guard) when `watched` receives an event of `type`;
    // the handler returns true to stop the event there.
    void onEvent(QObject* watched, QEvent::Type type, std::function<bool(QEvent*)> handler);

    // The page tabs, hidden until a login shows them.
    void showPageTabs();

    // Popup-menu captions from the menu keys (built-in texts when a key is not translated).
    void translateMenuCaptions();

    [[nodiscard]] bool loggedIn() const; // the identity field is read-only once a session started

    // ---- settings (read once at start) -------------------------------------------------------
    QString trLanguage;
    bool debugTransMsg = false;
    QString workFolderRoot;
    bool workFolderWarn = true;
    bool lockOnLaunch = false;
    bool greeting = true;
    bool countRepo = true;
    bool launchOnlyExe = true;
    bool pauseCapture = false;
    QString systemApiUrl;
    QString gitSys;
    QString dashboardUrl;
    QString browserPath;
    QString infoHtml;
    QString greetMessage;
    QString helpSite;
    QString saasHelpSite;

    // ---- service and session ------------------------------------------------------------------
    QString tzoneMinutes;
    QString versionText;
    QString productName;
    QString copyrightText;
    QString sessionId;
    QString ipAddress;
    QString fullName;
    QString userMagic;
    QString pbToken;
    QString latitude;
    QString longitude;
    QString orgName;

    // ---- window services and help -------------------------------------------------------------
    int launcherOffsetLeft = 0;
    int launcherOffsetTop = 0;
    int captureOffsetLeft = 0;
    int captureOffsetTop = 0;
    QString helpTopic;
    QString reportedHelpPages;
    QString pendingHelpTopic;
    QString pendingLoginError;
    QString pendingHelpBase;
    bool helpRequestPending = false;
    bool closing = false;
    QProcess* browserProcess = nullptr; // the app-mode browser, when one runs

    // ---- repositories and Git ------------------------------------------------------------------
    SortedStringList modifiedRepos;
    PulledRepos pulledRepos;
    QStringList ignoreLines;
    QString lastRepoRoot;
    QString lastHookOrg;
    QString currentBatch;
    QString batchRepoName;
    QString lastCloneUrl;
    bool firstRepo = false;
    QString lastRepoText;
    QString selectedCommitId;
    QString clearedLog;

    // ---- Work page state -----------------------------------------------------------------------
    bool watcherStopped = true;
    QString currentFolder;
    bool settingTreePath = false;
    bool skipHistoryPush = false;
    QString typeAheadText;
    bool sortAscending = false;
    std::array<QString, 8> folderHistory; // slots 1 to 7; slot 0 unused
    int folderHistoryIndex = 0;
    int folderHistoryCount = 0;

    // ---- Manage page state ---------------------------------------------------------------------
    QString managerName;

    // ---- components: above the pages -----------------------------------------------------------
    QLabel* currFolder = nullptr;
    QLabel* FileDateTime = nullptr;
    QTabWidget* PageControl1 = nullptr;

    // ---- components: Work page -----------------------------------------------------------------
    QWidget* tsData = nullptr;
    QTreeView* ShellTreeView1 = nullptr;
    QTreeView* ShellListView1 = nullptr;
    QPlainTextEdit* notes = nullptr;
    QPlainTextEdit* othersNotes = nullptr;
    QMenu* FoldersMenu = nullptr;
    QMenu* FilesMenu = nullptr;

    // ---- components: Manage page ---------------------------------------------------------------
    QWidget* tsManage2 = nullptr;
    QFrame* Panel10 = nullptr;
    QFrame* Panel11 = nullptr;
    QFrame* Panel12 = nullptr;
    QFrame* Panel13 = nullptr;
    QLineEdit* gitlabApiToken1 = nullptr;
    QPushButton* btnRefreshRepos1 = nullptr;
    QPushButton* btnAddRepo1 = nullptr;
    QListWidget* repoList1 = nullptr;
    QListWidget* repoGroup1 = nullptr;
    QLineEdit* memberCloneUrl1 = nullptr;
    QPushButton* btnMkey = nullptr;
    QPushButton* btnAddGroupMember1 = nullptr;
    QPushButton* btnRemoveGroupMember1 = nullptr;
    QToolButton* setUnsetMan = nullptr;
    QLabel* ManagerHelp1 = nullptr;
    QPushButton* saveMemSessionBtn1 = nullptr;
    QPushButton* hashtagvalues = nullptr;

    // ---- components: Log page ------------------------------------------------------------------
    QWidget* tsLog = nullptr;
    QFrame* Panel3 = nullptr;
    QToolButton* clrLogBtn = nullptr;
    QToolButton* chkId = nullptr;
    QToolButton* revertVersion = nullptr;
    QToolButton* saveLogBtn = nullptr;
    QPlainTextEdit* MemoLog = nullptr;

    // ---- components: Info page -----------------------------------------------------------------
    QWidget* tsStart = nullptr;
    QTextBrowser* start = nullptr;
    QMenu* BrowserMenu = nullptr;
    QAction* goBack = nullptr;
    QAction* goForward = nullptr;
    QAction* reloadHome = nullptr;

    // ---- components: bottom bar ----------------------------------------------------------------
    QFrame* Panel1 = nullptr;
    QLabel* org = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QCheckBox* onTop = nullptr;
    QPushButton* search = nullptr;
    QToolButton* dataFolderBtn = nullptr;
    QLineEdit* usernameEdit = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QToolButton* ButtonStartStop = nullptr;
    QLabel* creditsval = nullptr;
    QMenu* emptyPopUp = nullptr;

    // ---- timers --------------------------------------------------------------------------------
    QTimer* Timer1 = nullptr;
    QTimer* FileViewTimer = nullptr;
    QTimer* helpTimer = nullptr;
    QTimer* PushTimer = nullptr; // made for one delayed push, released when it fires

    // ---- actions, in the order of the action list ------------------------------------------------
    QList<QAction*> ActionList1;
    QAction* gitaddSend = nullptr;
    QAction* GitPull = nullptr;
    QAction* CloneInto = nullptr;
    QAction* GitAdd = nullptr;
    QAction* GitCommit = nullptr;
    QAction* GitPush = nullptr;
    QAction* gitCommitHistory = nullptr;
    QAction* gitExtra1 = nullptr;
    QAction* gitExtra2 = nullptr;
    QAction* gitExtra3 = nullptr;
    QAction* openInExplorer = nullptr;
    QAction* actGotoShell = nullptr;
    QAction* createFolder = nullptr;
    QAction* renDir = nullptr;
    QAction* userPutsFolderLock = nullptr;
    QAction* remFolderLockByUser = nullptr;
    QAction* actOpenTemplates = nullptr;
    QAction* openFile = nullptr;
    QAction* openWith = nullptr;
    QAction* shortcutLauncher = nullptr;
    QAction* newFile = nullptr;
    QAction* cpyFile = nullptr;
    QAction* pasteFile = nullptr;
    QAction* revertFiles = nullptr;
    QAction* capShow = nullptr;
    QAction* actDeleteFile = nullptr;
    QAction* renameFileAct = nullptr;
    QAction* putFileLock = nullptr;
    QAction* removeFileLock = nullptr;
    QAction* reloadNotesAct = nullptr;
    QAction* savefileNotes = nullptr;
    QAction* doAutoLoadNotes = nullptr;
    QAction* gotoWatch = nullptr;
    QAction* setunsetmanager = nullptr;

    // ==== handlers and helpers, by area =========================================================
    // Each block is kept by the area named in its heading; add new members inside your block.

    // ---- core: start-up pieces --------------------------------------------------------------------
    // The "Up" box: the window stays above all others while it is checked.
    void onTopChange();
    void setWindowCaptionFromVersion(bool withVersion);
    [[nodiscard]] static QString buildCopyrightText(const QString& legalCopyright);
    void writeEarlierWork() const;
    void deleteSessionFiles();
    // SIGTERM, SIGINT and SIGHUP run the shutdown without the close questions.
    void wireTerminationSignals();
    void endOnSignal(int signalNumber);
    void endWithoutQuestions(int modalRetriesLeft);


    // ---- core: service client, login and logout, usage events, credits, organisation list ----------
    void wireSessionHandlers();
    void postLogout();
    void setOrgName();
    // Puts a newly confirmed organisation code at the top of the list and writes "orgname.txt".
    void saveOrgNames(const QString& code);
    // The API base URL + endpoint, then each segment percent-encoded (see ::apiUrl).
    [[nodiscard]] QString apiUrl(const QString& endpoint, const QStringList& segments = {}) const;
    void ButtonStartStopClick();
    void loadUserMemberships();
    void requestPasswordResetEmail(const QString& caption, const QString& prompt);
    void passwordEditDblClick();
    void passwordEditMouseUp(); // right button
    void creditsvalClick();
    // The start page, the organisation-code dialog and the repository count are not part of this
    // build: the login calls them and they do nothing yet.
    void loadStartPage();
    void orgDblClick();
    void countOrgRepo();
    OrgCodeList orgCodes; // the organisation codes, current first ("orgname.txt")


    // ---- core: local server and app-mode browser -----------------------------------------------------
    void wireLocalServer();
    [[nodiscard]] bool startStopLocalHostServer();
    [[nodiscard]] bool localServerRunning() const;
    // A connection to the local server ended: its posted values are processed unless closing.
    void IdHTTPServer1Disconnect();
    // Acts on the posted values waiting in the local server, oldest first.
    void processPostedValue();
    // Carries out a help page or login-error notice the web application asked for.
    void helpTimerTimer();
    // Opens base + topic and reports the first view of each page in a run.
    void showHelpPage(const QString& base, const QString& topic);
    class LocalHttpServer* IdHTTPServer1 = nullptr; // 127.0.0.1:9919 from start-up to destruction
    bool processingPostedValues_ = false;


    // ---- Git: repository model, ignore lists, shared lists, name checks -----------------------------
    // Fills name, below and folder for the repository of the path and sets lastRepoRoot; logs a
    // warning when its working folder looks renamed. Without a repository, name and below become
    // empty while folder and lastRepoRoot keep their values. True when a repository was found.
    bool findRepoOfPath(const QString& path, QString& name, QString& below, QString& folder);
    // The pre-push hook of lastRepoRoot names orgName; `tell` explains a mismatch with "msg018b".
    [[nodiscard]] bool checkPrePushHook(bool tell);
    void checkRepoFolderRenamed(const QString& gitFolder, const QString& name);
    // Keeps the organisation a hook confirmed in the organisation list.
    void rememberHookOrg();
    // The file name matches a pattern line of the ignore file; ignoreLines gets the file's lines.
    [[nodiscard]] bool matchesIgnoreFile(const QString& name, const QString& ignoreFile);
    void addModifiedRepo(const QString& folder);
    void removeModifiedRepo(const QString& folder);
    [[nodiscard]] bool isRepoModified(const QString& folder) const;
    void pruneModifiedRepos();
    void setCurrentFolderCaption(const QString& folder);
    QSet<QString> reportedIgnorePatterns; // "file\nline" of refused ignore patterns already logged


    // ---- Git: process runners, shell openers, guards and clone -------------------------------------
    void wireGitRunners();
    // What runs on the main thread when a Git script has ended: a member function such as
    // &TForm1::OnBatchComplete, or any callable taking the window and the finished run.
    using BatchHandler = std::function<void(TForm1&, const BatchRun&)>;
    // Starts a Git script beside the executable ("\gPush.bat") with the selected folder as its first
    // argument and the words of `argument` after it, on a thread of its own, and returns at once.
    // The watcher stops and `currentBatch` is set until the handler has run; the Log page shows
    // unless the script is the clone. A missing script is told with "msg006" and changes nothing;
    // while another script runs nothing starts (see refuseWhileBatchRuns).
    void RunExeBatch(const QString& name, const QString& argument, BatchHandler handler);
    // True from the start of a Git script until its completion handler has returned.
    [[nodiscard]] bool batchRunning() const { return batchActive_; }
    // While a Git script runs, says so in the log and the status bar and returns true: Git commands
    // call it first and stop, before any other step.
    [[nodiscard]] bool refuseWhileBatchRuns();
    // At shutdown: ends the running script with what it started and drops its completion.
    void stopBatchRun();
    // The folder selected in the folder tree, ending with "/".
    [[nodiscard]] QString selectedFolder() const;
    // Before a first clone: the folder tree shows the whole file system with the selected folder
    // still selected, so that the new repository can be selected in it afterwards.
    void rootTreeAtDrive();
    // Asks, when the selected folder lies outside the data folder, whether to stop; true: go on.
    [[nodiscard]] bool checkIfNotInWatchFolder();
    // A repository folder whose configuration names a remote needs the member's key; false: stop.
    [[nodiscard]] bool checkRemoteAndKeys(const QString& repoName);
    // Copies the member's key for the repository to ".zav-sshpriv-key"; with `setUser`, sets the
    // repository's Git user name to the member's full name. False when no key is in place.
    [[nodiscard]] bool prepareMemberKey(const QString& repoName, bool setUser);
    void CloneIntoExecute();

private:
    void runBatchInThread(BatchRun run, BatchHandler handler);
    void completeBatchRun(quint64 generation, const BatchHandler& handler, const BatchRun& run);
    void endBatchRun();
    bool batchActive_ = false;
    bool batchCursorShown_ = false;
    quint64 batchGeneration_ = 0; // a completion of another generation is dropped
    QPointer<QThread> batchThread_;
    QActionGroup* gitActionGroup_ = nullptr; // the commands that start Git scripts
public:


    // ---- Git: add, commit, push, pull, completion and judging, add-commit-push dialog ----------------
    void wireGitActions();
    // The everyday commands on the folder selected in the tree; each ends by starting its script.
    void GitAddExecute();
    void GitCommitExecute();
    void gitaddSendExecute();
    void GitPushExecute();
    void GitPullExecute();
    // For the push, pull and add-commit-push commands: the repository of the folder selected in the
    // tree, after the running-script and data-folder guards; empty when the command stops there.
    [[nodiscard]] QString repoOfSelectedFolder();
    // The commit signature of `signer` at the injected clock's time ("{signer:md5:seconds} ").
    [[nodiscard]] QString signatureOf(const QString& signer) const;
    // Completion of every Git script but the clone: log, judge, mark pulled, refresh, watch again.
    void OnBatchComplete(const BatchRun& run);
    // Completion of a clone: log and judge, then the new repository's hook and default files, the
    // folder tree moved into it, and the offer to push the defaults.
    void OnBatchCompleteForClone(const BatchRun& run);
    // Fills the add-commit-push window for the default files and starts it 500 ms later.
    void doPushImmediately();
    void DoSlightlyDelayedPush();
    // Writes the date and time line and the run's output to the log.
    void logBatchOutput(const BatchRun& run);
    // Tells the member what the run's output reports and updates the lists for the run's folder
    // and repository (those of its start, whatever is selected now).
    void applyBatchJudgement(const BatchRun& run);
    // Opens the help page of helpTopic (the help viewer is the default browser in this build).
    void showHelpTopic(bool fromMessage);


    // ---- working folder: folder tree and file list -------------------------------------------------
    void wireWorkPage();
    // The models behind ShellTreeView1 (folders of the whole file system) and ShellListView1.
    class QFileSystemModel* folderTreeModel = nullptr;
    class FileListModel* fileListModel = nullptr;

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

    // Operations other commands call.
    void gotoWatchExecute();
    void refreshTreeAndList();
    void reloadFileListAt(const QString& folder);
    void onAppActivate();
    void installAppActivateHandler();
    void pushFolderHistory(const QString& folder);
    // False when there is nothing to step back to.
    [[nodiscard]] bool popFolderHistory(QString& folder);

    // Handlers of the tree, the list and their controls.
    void ShellTreeView1Changing(const QString& leaving);
    void ShellTreeView1Change(const QString& folder);
    void ShellTreeView1Click();
    bool ShellTreeView1KeyDown(class QKeyEvent* event);
    void FileViewTimerTimer();
    void Timer1Timer();
    void ShellListView1Change();
    void ShellListView1Click();
    void ShellListView1SelectItem();
    void ShellListView1ColumnClick(int column);
    void ShellListView1DblClick();
    bool ShellListView1KeyDown(class QKeyEvent* event);
    void FoldersMenuPopup();
    void FilesMenuPopup();
    void dataFolderBtnClick();
    void dataFolderBtnMouseUp(class QMouseEvent* event);
    void currFolderClick();
    void loadUserNotes();

    bool treeChangingDetached = false; // stepping back records nothing
    bool treeHandlersDetached = false; // the selection is cleared without telling the handlers
    qint64 treeScrollDeadline = 0;     // until then (ms since the epoch) the selection is kept in view


    // ---- working folder: change handler, locks, engagement checks ------------------------------------
    void wireLocksAndEngagements();
    // True when no other member is engaged in the file (full path) or the repository; when the
    // service gives no usable answer, false. checkReposEngagement checks the hook of the
    // repository looked up last: call findRepoOfPath for the same repository right before it.
    [[nodiscard]] bool checkFileEngagement(const QString& fullPath);
    [[nodiscard]] bool checkReposEngagement(const QString& repoName);
    // Offers a pull of a repository not pulled in this run; true when the caller may go on. After
    // "Yes" it returns once the pull that started has finished.
    [[nodiscard]] bool askPullIfNotPulled(const QString& repoName);
    // The same with the pull given: `pull` either starts a batch or starts nothing.
    [[nodiscard]] bool askPullIfNotPulledWith(const QString& repoName, const std::function<void()>& pull);
    // Waits, without user input, until the running batch's completion was handled.
    void waitForBatchEnd();
    // Puts locks on (or removes them from) paths below the repository ("|"-joined, "*" for all);
    // true when the request was sent.
    bool addRemoveFileLocks(const QString& repoName, const QString& paths, bool remove, bool show);
    void putFileLockExecute();
    void removeFileLockExecute();
    void userPutsFolderLockExecute();
    void remFolderLockByUserExecute();
    void startDirectoryWatcher();
    void stopDirectoryWatcher();
    // One event of the directory watcher, on the main thread, one at a time.
    void OnDirectoryChange(const QString& path, TDirectoryEventType type);
    IDirectoryWatcherPtr directoryWatcher; // the running watcher; releasing it stops the watcher
    WatcherInbox* watcherInbox = nullptr;  // made by the first start


    // ---- working folder: file operations ------------------------------------------------------------
    void wireFileOperations();
    void createFolderExecute();
    void newFileExecute();
    void openFileExecute();
    void openWithExecute();
    void actDeleteFileExecute();
    void actGotoShellExecute();
    void openInExplorerExecute();
    void actOpenTemplatesExecute();
    // Sends the files (full paths) no other member is engaged in to the trash, after a question when
    // there are two or more; a file the trash refuses stays and is logged.
    void deleteSelectedFiles(const QStringList& files);
    // The repository of the folder selected in the tree (name and folder ending with "/"); also sets
    // lastRepoRoot for checkPrePushHook. False outside every repository.
    bool findTreeFolderRepo(QString& name, QString& repoFolder);
    // After a file command that began in `folder`: the tree gets the focus and selects that folder
    // again, and the tree and the list are read again.
    void refreshAfterFileCommand(const QString& folder);


    // ---- administration -------------------------------------------------------------------------------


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
    QHBoxLayout* buildTopRow(QWidget* parent);
    void buildWorkPage();
    void buildManagePage();
    void buildLogPage();
    void buildInfoPage();
    void buildBottomBar(QWidget* parent);
    void buildActions();
    void buildMenus();
    void buildTimers();
    void hideUnboundActions();
    void hidePageTabsBeforeLogin();
    void applyHintSettings();
    void loadLanguageFiles();
    void applySettings(const SettingsValues& values);

    // Hands an action's trigger to a handler inside the exception guard; actions without a handler
    // are hidden from the menus.
    void bindAction(QAction* action, void (TForm1::*handler)());

    QList<QAction*> boundActions_;
    QHash<QObject*, QHash<int, std::function<bool(QEvent*)>>> eventHandlers_;
    platform::HotKeys* hotKeys_ = nullptr;
    bool hotKeysRegistered_ = false;
    bool localServerStarted_ = false;
    bool watcherStarted_ = false;
    bool repoEventsCreated_ = false;
    bool startupBegun_ = false;
    bool destroyed_ = false;
    bool showHints_ = false;
    bool showFloatingHints_ = false;
    bool ownsSession_ = false;
    bool autoReadNotes_ = true;
};

// The single main window.
extern TForm1* Form1;
