#pragma once
#include "core/Settings.h"
#include "core/SortedStringList.h"
#include "watcher/DirectoryWatcherAPI.h"

#include <QEvent>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QAction;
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
class QTimer;
class QToolButton;
class QTreeView;
class WatcherInbox;

namespace platform {
class HotKeys;
}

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
    QString pulledRepos;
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
    void setWindowCaptionFromVersion(bool withVersion);
    [[nodiscard]] static QString buildCopyrightText(const QString& legalCopyright);
    void writeEarlierWork() const;
    void deleteSessionFiles();


    // ---- core: service client, login and logout, usage events, credits, organisation list ----------
    void wireSessionHandlers();
    void postLogout();
    void setOrgName();


    // ---- core: local server and app-mode browser -----------------------------------------------------
    void wireLocalServer();
    [[nodiscard]] bool startStopLocalHostServer();
    [[nodiscard]] bool localServerRunning() const;


    // ---- Git: repository model, ignore lists, shared lists, name checks -----------------------------
    [[nodiscard]] bool isRepoModified(const QString& folder) const;
    void setCurrentFolderCaption(const QString& folder);


    // ---- Git: process runners, shell openers, guards and clone -------------------------------------


    // ---- Git: add, commit, push, pull, completion and judging, add-commit-push dialog ----------------
    void wireGitActions();


    // ---- working folder: folder tree and file list -------------------------------------------------
    void wireWorkPage();


    // ---- working folder: change handler, locks, engagement checks ------------------------------------
    void wireLocksAndEngagements();
    void startDirectoryWatcher();
    void stopDirectoryWatcher();
    // One event of the directory watcher, on the main thread, one at a time.
    void OnDirectoryChange(const QString& path, TDirectoryEventType type);
    IDirectoryWatcherPtr directoryWatcher; // the running watcher; releasing it stops the watcher
    WatcherInbox* watcherInbox = nullptr;  // made by the first start


    // ---- working folder: file operations ------------------------------------------------------------
    void wireFileOperations();


    // ---- administration -------------------------------------------------------------------------------


signals:
    // The close was granted: the program ends.
    void closeGranted();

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
