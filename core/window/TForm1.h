#pragma once
#include "core/Session.h"
#include "core/Settings.h"
#include "core/StartupResult.h"
#include "git/RepoModel.h"

#include <QEvent>
#include <QMainWindow>

#include <functional>
#include <memory>

class AddCommitPushHost;
class AdminContext;
class AppBrowserHost;
class BottomBar;
class CompanionWindows;
class EventHooks;
class FileContext;
class GitContext;
class GitRuns;
class HelpTopics;
class InfoPage;
class LocalServer;
class LogPage;
class MainActions;
class ManagePage;
class OrgCodeHost;
class QLabel;
class QProcess;
class QTabWidget;
class ReportsContext;
class WorkContext;
class WorkPage;

// The main window: the row above the pages, the pages, the bottom bar, and the parts that serve them
// all. It holds the one settings value and the one session value. Each page and part is a class of
// its own that owns its components under their designed names; the handlers that cross pages stay
// here, each one line in its area's window/ folder over the area's logic, which reaches the window
// through the area's context.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- start-up and shutdown (core/window/TForm1Startup.cpp, core/window/SignalShutdown.cpp) ----------------
    // The start-up phases, in their order; construction only builds the widgets.
    StartupResult FormCreate();
    void FormActivate();   // loads the organisation codes while none is set
    bool FormCloseQuery(); // true when the close is granted
    void FormClose();      // after a granted close: repaint before the destruction begins
    // The shutdown phases, in their order. Idempotent; undoes only what the start-up made.
    void FormDestroy();
    // SIGTERM, SIGINT and SIGHUP run the shutdown without the close questions.
    void endOnSignal(int signalNumber);

    [[nodiscard]] const SettingsValues& settings() const { return settings_; }
    [[nodiscard]] const Session& session() const { return session_; } // areas change it through their contexts
    [[nodiscard]] RepoModel& repoModel() { return repoModel_; } // git/RepoModel.h
    // The log (git/window/LogActions.cpp). Lines wait while the Work page's drawing is held back in a
    // burst of file events (until it is let go, or the log is read or replaced) and while a commit
    // history goes in (inside it a line would read as part of a commit's message), then go in together.
    // logLarge takes a text that may be large (a script's output): the log frees it as it goes in.
    void logLine(const QString& line);
    void logLarge(QString text);
    // Lines of a running script's output, as they come: as logLarge, held alike.
    void logOutput(QString lines);
    void flushHeldLog();
    // Runs `handler` (inside the exception guard) when `watched` receives an event of `type`;
    // the handler returns true to stop the event there.
    void onEvent(QObject* watched, QEvent::Type type, std::function<bool(QEvent*)> handler);
    void showPageTabs(); // hidden until a login shows them
    [[nodiscard]] bool loggedIn() const; // the identity field is read-only once a session started
    bool closing = false;
    QProcess* browserProcess = nullptr; // the app-mode browser, when one runs

    // ---- the window's components and parts, the areas' contexts and the companions' hosts
    QLabel* currFolder = nullptr;
    QLabel* FileDateTime = nullptr;
    QTabWidget* PageControl1 = nullptr;
    [[nodiscard]] WorkPage& workPage() const { return *workPage_; }
    [[nodiscard]] ManagePage& managePage() const { return *managePage_; }
    [[nodiscard]] LogPage& logPage() const { return *logPage_; }
    [[nodiscard]] InfoPage& infoPage() const { return *infoPage_; }
    [[nodiscard]] BottomBar& bottomBar() const { return *bottomBar_; }
    [[nodiscard]] MainActions& actions() const { return *actions_; }
    [[nodiscard]] LocalServer& localServer() const { return *localServer_; }
    [[nodiscard]] HelpTopics& helpTopics() const { return *helpTopics_; }
    [[nodiscard]] GitRuns& gitRuns() const { return *gitRuns_; }
    [[nodiscard]] CompanionWindows& companions() const { return *companions_; }
    [[nodiscard]] WorkContext& workContext();
    [[nodiscard]] FileContext& fileContext();
    [[nodiscard]] GitContext& gitContext();
    [[nodiscard]] AddCommitPushHost& addCommitPushHost();
    [[nodiscard]] AdminContext& adminContext();
    [[nodiscard]] OrgCodeHost& orgCodeHost();
    [[nodiscard]] AppBrowserHost& appBrowserHost() { return *appBrowserHost_; }

    // ---- login and the organisation codes (core/window/Login.cpp and OrgNames.cpp, admin/window/ReportActions.cpp)
    void ButtonStartStopClick();
    void postLogout();
    void loadUserMemberships();
    void setOrgName();
    void saveOrgNames(const QString& code); // a confirmed code goes first in "orgname.txt"
    void countOrgRepo(); // the member's role in the organisation and its number of repositories
    void orgDblClick();  // the organisation-code window (after a login)

    // ---- the window's own handlers (core/window/HelpTopics.cpp, core/window/TForm1.cpp)
    void PageControl1Change(); // the page in front changed, however it came there
    void onTopChange();        // the "Up" box: the window stays above all others while checked

    // ---- the Git commands (git/window/GitActions.cpp); their scripts run through gitRuns()
    void GitAddExecute();
    void GitCommitExecute();
    void gitaddSendExecute();
    void GitPushExecute();
    void GitPullExecute();
    void CloneIntoExecute();
    void revertFilesExecute();
    void gitExtra1Execute();
    void gitExtra2Execute();
    void gitExtra3Execute();
    void gitCommitHistoryExecute();
    void stopBatchRun(); // at shutdown: the running script killed, its completion dropped

    // ---- the companion tools (tools/window/ToolsActions.cpp)
    void capShowExecute();
    void shortcutLauncherExecute(); // its shortcuts read when its list is empty
    void searchClick();
    void FormChangeBounds(); // the main window moved or was resized: the side windows follow
    void FormResize();       // they take its height too

signals:
    // The close was granted: the program ends.
    void closeGranted();
    // A batch script has finished and its completion was handled; the window is idle again.
    void batchFinished(const QString& script);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    template <class Area> friend class FormAreaContext;
    friend void restoreHelpTopic();
    [[nodiscard]] Session& editableSession() { return session_; }

    // The named phases of the start-up, the shutdown and the login, each defined beside its sequence.
    struct StartupPhases;
    struct ShutdownPhases;
    struct LoginPhases;

    // Each area makes its page, and connects its own handlers, in the area's window/ folder.
    void makeWorkPage();
    void makeManagePage();
    void makeLogPage();
    void wireSessionHandlers();
    void wireLocalServer();
    void wireWorkPage();
    void wireGitActions();
    void wireManagePage();
    void wireTools();
    void wireHelpTopics();
    void wireTerminationSignals();
    void endWithoutQuestions(int modalRetriesLeft);
    // Hands an action's trigger to a handler inside the exception guard.
    void bindAction(QAction* action, void (TForm1::*handler)());
    [[nodiscard]] bool historyLoading() const; // a commit history is going into the log

    SettingsValues settings_;
    Session session_;
    RepoModel repoModel_{session_, [this](const QString& line) { logLine(line); },
                         [this](const QString& code) { saveOrgNames(code); }};
    QStringList heldLogLines_;
    EventHooks* events_ = nullptr;
    std::unique_ptr<MainActions> actions_;
    WorkPage* workPage_ = nullptr;
    ManagePage* managePage_ = nullptr;
    LogPage* logPage_ = nullptr;
    InfoPage* infoPage_ = nullptr;
    BottomBar* bottomBar_ = nullptr;
    LocalServer* localServer_ = nullptr;
    HelpTopics* helpTopics_ = nullptr;
    GitRuns* gitRuns_ = nullptr;
    CompanionWindows* companions_ = nullptr;
    std::unique_ptr<AppBrowserHost> appBrowserHost_;
    std::unique_ptr<FileContext> workContext_;
    std::unique_ptr<GitContext> gitContext_;
    std::unique_ptr<AdminContext> adminContext_;
    std::unique_ptr<ReportsContext> reportsContext_;
    std::unique_ptr<OrgCodeHost> orgCodeHost_;
    bool localServerStarted_ = false;
    bool watcherStarted_ = false;
    bool repoEventsCreated_ = false;
    bool startupBegun_ = false;
    bool destroyed_ = false;
    bool ownsSession_ = false;
};

// The single main window.
extern TForm1* Form1;
