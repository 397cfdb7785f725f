#pragma once
// The main window for tests: one scoped object that installs every seam, lays out an install
// folder whose "duvarezi.ini" points at the fake service, starts the window and, when asked, logs
// in through the fake service. Everything is put back when it goes.
#include "core/TimerIntervals.h"
#include "core/Translations.h"
#include "tests/support/FakeService.h"
#include "tests/support/RecordingDesktop.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShippedEnglish.h"
#include "tests/support/TempInstall.h"
#include "tests/support/TestClock.h"

#include <QByteArray>
#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <memory>

class QAbstractItemView;
class QAction;
class QMenu;
class QSignalSpy;
class QWidget;
class TForm1;

struct WindowOptions {
    // Lines of "duvarezi.ini" put before the fixture's own ([System] TrLanguage=en, SystemAPIurl of
    // the fake service, HelpSite, Greeting=0, CountRepo=0; [Work] WorkFolderRoot=${DATA}; [Browser]
    // BrowserPath=any), so that their keys win; ${EXE}, ${DATA}, ${PROFILE} work.
    QString ini;
    // The install's options; its `ini` is the fixture's. Unused with an install of the test's own.
    TempInstallOptions install;
    // The organisation codes of "orgname.txt"; none: no file.
    QByteArray orgCodes = "acme\n";
    // The shipped English texts; otherwise the table the install's language files give.
    bool shippedEnglish = true;
    // The timers of the window; tests that wait on one shorten it.
    TimerIntervals intervals;
};

// What a login through the fake service answers.
struct LoginValues {
    QString identity = QStringLiteral("ann");
    QString password = QStringLiteral("pw");
    QString token = QStringLiteral("tok-1");
    QString fullName = QStringLiteral("Ann Lee");
    QString userMagic = QStringLiteral("M4g1c");
    QString sessionId = QStringLiteral("s1");
};

class WindowFixture {
public:
    // Selects the files in the list (the current item stays where it was).
    static void selectFiles(TForm1& form, const QStringList& names);
    // The file names the list shows, in order.
    [[nodiscard]] static QStringList listed(const TForm1& form);
    // The member clicks the tab of `page`.
    static void choosePage(TForm1& form, QWidget* page);
    // Opens the view's popup menu with a right click on `at` (on the view's empty part when invalid),
    // as a member does, and clicks `action` in it. The view's window is shown first. False, with the
    // menu closed, when the menu did not open or does not offer the action enabled.
    [[nodiscard]] static bool chooseFromPopup(QAbstractItemView* view, QMenu* menu, QAction* action,
                                              const QModelIndex& at = {});
    // Waits until `finished` (a spy on TForm1::batchFinished) has recorded the end of `script`, then
    // forgets what it recorded; false when that did not come in time.
    [[nodiscard]] static bool waitForScript(QSignalSpy& finished, const QString& script, int timeoutMs = 30000);
    // Waits until every commit history asked for is in the log; false when that did not come in time.
    [[nodiscard]] static bool waitForHistories(TForm1& form, int timeoutMs = 30000);
    // Selects `text` in the log (the first place it occurs; with `withBreak` the line break after it
    // too) and releases the left mouse button over the log, as a member picks it; false when the log
    // does not hold it.
    [[nodiscard]] static bool selectInLog(TForm1& form, const QString& text, bool withBreak = false);

    explicit WindowFixture(const WindowOptions& options = {});
    // For a Git world of the test's own (GitFixture): its install is used, with the fixture's ini.
    WindowFixture(TempInstall& install, const WindowOptions& options = {});
    ~WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    // Set-up failures make the window null; errorString() says why.
    [[nodiscard]] bool isValid() const { return error_.isEmpty(); }
    [[nodiscard]] QString errorString() const { return error_; }

    // Writes "duvarezi.ini" anew with `own` lines (see WindowOptions::ini) for the next start.
    [[nodiscard]] bool setIni(const QString& own);
    // A new main window through its start-up; null when the start-up did not end Ok.
    TForm1* start();
    // start(), the window shown and the organisation codes read, as its first activation does.
    TForm1* startShown();
    // start(), then a login as `values`.
    TForm1* startLoggedIn(const LoginValues& values = {});
    // Logs the window in through its identity and password fields and its login button.
    [[nodiscard]] bool login(const LoginValues& values = {});
    // Shows the pages a login shows, without logging in.
    void showPages();
    // Destroys the window (its shutdown phases run).
    void stop();

    [[nodiscard]] TForm1& window() { return *window_; }
    [[nodiscard]] TempInstall& install() { return *install_; }
    [[nodiscard]] FakeService& api() { return *api_; }
    [[nodiscard]] ScriptedDialogs& dialogs() { return *dialogs_; }
    [[nodiscard]] RecordingDesktop& desktop() { return *desktop_; }
    [[nodiscard]] TestClock& clock() { return clock_; }
    // The data folder + relative, as the window shows folders.
    [[nodiscard]] QString data(const QString& relative = QString()) const;
    // The lines of the Log page.
    [[nodiscard]] QStringList logLines() const;
    // The addresses the help viewer was asked to show, oldest first; none while there is no viewer.
    [[nodiscard]] static QStringList helpPagesShown();

private:
    void setUp(const WindowOptions& options);

    std::unique_ptr<TempInstall> ownInstall_;
    TempInstall* install_ = nullptr;
    std::unique_ptr<FakeService> api_;
    TestClock clock_;
    std::unique_ptr<InstalledDialogs> dialogs_;
    std::unique_ptr<RecordingDesktop> desktop_;
    std::unique_ptr<ShippedEnglish> english_;
    std::unique_ptr<Translations> table_;
    std::unique_ptr<TForm1> window_;
    QString error_;
};

// The window fixture as window tests hold it: a test class derives from this beside QObject, makes
// the fixture in init() and reaches its parts by these names.
class WindowTest {
protected:
    // False, with the reason given to the test, when the fixture could not be set up.
    [[nodiscard]] bool makeFixture(const WindowOptions& options = {});
    void dropFixture() { fixture_.reset(); }

    std::unique_ptr<WindowFixture> fixture_;
    TempInstall* install_ = nullptr;
    FakeService* api_ = nullptr;
    ScriptedDialogs* dialogs_ = nullptr;
    RecordingDesktop* desktop_ = nullptr;
};
