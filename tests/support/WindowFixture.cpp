/*
 * Runs the main window against a temporary install, a fake service on loopback, scripted dialogs,
 * a recording desktop and a test clock, and drives it the way a member would. setUp installs the
 * clock, timer intervals, translations and dialogs, then writes duvarezi.ini with SystemAPIurl
 * pointing at the fake service. The destructor stops the window first and then undoes each of
 * these. start, startShown and startLoggedIn each stop any earlier window before making a new one.
 * The static helpers click, select and wait on a window the test passes in.
 * WindowTest::makeFixture makes one fixture and keeps pointers to its parts.
 */
#include "tests/support/WindowFixture.h"
#include "core/window/BottomBar.h"
#include "core/window/MainActions.h"
#include "git/window/LogPage.h"
#include "workfolder/window/WorkPage.h"

#include "core/AppException.h"
#include "core/window/TForm1.h"
#include "git/CommitHistoryLoader.h"
#include "git/GitContext.h"
#include "platform/AppControl.h"
#include "platform/Clock.h"
#include "tools/TForm6.h"
#include "tools/ThtmlViewHelper.h"
#include "workfolder/FileListModel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QMenu>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>

namespace {

// The test's own lines come first: the first line with a key is the one read.
QString fixtureIni(const QString& apiBase, const QString& own)
{
    // own is joined after .arg has run, so a "%1" in the test's lines stays as written. Example:
    // own "[System]\nGreeting=1" comes before the default Greeting=0, so Greeting=1 is the value
    // read.
    return own + QStringLiteral("\n[System]\nTrLanguage=en\nSystemAPIurl=%1\nHelpSite=https://help.example.com/\n"
                                "Greeting=0\nCountRepo=0\n[Work]\nWorkFolderRoot=${DATA}\n[Browser]\nBrowserPath=any\n")
                     .arg(apiBase);
}

} // namespace

WindowFixture::WindowFixture(const WindowOptions& options)
{
    // Only a nullopt language list becomes English; an empty list from the test is kept and copies
    // no translations.
    TempInstallOptions installOptions = options.install;
    if (!installOptions.languages)
        installOptions.languages = QStringList{QStringLiteral("en")};
    // The fixture owns this install; the other constructor borrows the caller's, which must
    // outlive the fixture.
    ownInstall_ = std::make_unique<TempInstall>(installOptions);
    install_ = ownInstall_.get();
    setUp(options);
}

WindowFixture::WindowFixture(TempInstall& install, const WindowOptions& options) : install_(&install)
{
    setUp(options);
}

void WindowFixture::setUp(const WindowOptions& options)
{
    // Clears state an earlier window may have left in AppControl; the destructor resets it again.
    platform::AppControl::reset();
    // The mouse rests where no window comes: a control shown under it would take it for a hover and
    // put its hint into the status bar.
    QCursor::setPos(QPoint(20000, 20000));
    // An earlier window's shutdown sends reports to the debug output; this one's go to the member.
    setShutdownReportSink(nullptr);
    // The clock and the intervals are global; the destructor uninstalls the clock and sets the
    // intervals back to their defaults.
    platform::installClock(&clock_);
    setTimerIntervals(options.intervals);
    // The service must exist before setIni, which writes its baseUrl into the ini.
    api_ = std::make_unique<FakeService>();
    dialogs_ = std::make_unique<InstalledDialogs>();
    desktop_ = std::make_unique<RecordingDesktop>();
    // Either the shipped English table or an empty one is installed. With the empty table, each
    // key shows as itself.
    if (options.shippedEnglish) {
        english_ = std::make_unique<ShippedEnglish>();
        if (!english_->loaded())
            error_ = QStringLiteral("the shipped English texts could not be read");
    } else {
        table_ = std::make_unique<Translations>();
        Translations::install(table_.get());
    }
    // The checks below stop at the first failure, but any failure here replaces the English-texts
    // message set above. The defaults further down are set even when error_ is set.
    if (!install_->isValid())
        error_ = install_->errorString();
    else if (!api_->isListening())
        error_ = QStringLiteral("the fake service does not listen");
    else if (!setIni(options.ini))
        error_ = QStringLiteral("duvarezi.ini could not be written");
    else if (!options.orgCodes.isEmpty() && !install_->writeExeFile(QStringLiteral("orgname.txt"), options.orgCodes))
        error_ = QStringLiteral("orgname.txt could not be written");
    // Requests a start-up and a login make on their own.
    api_->setDefault(QStringLiteral("getUserMemberships"), FakeReply::text(QString()));
    // These defaults answer calls the window makes without a test asking, so unscripted start-ups
    // and logins do not stall on unknown requests.
    api_->setDefault(QStringLiteral("silentLogout"), FakeReply::text(QStringLiteral("OK")));
    // No hot message: the Info page keeps what it shows.
    api_->setDefault(QStringLiteral("getHotMessage"), FakeReply::text(QString()));
    // Selecting a file of a repository loads its notes while automatic loading is on.
    api_->setDefault(QStringLiteral("loadUserNotes"), FakeReply::text(QString()));
}

WindowFixture::~WindowFixture()
{
    // The window is stopped while the dialogs, service and translations it uses are still
    // installed.
    stop();
    english_.reset();
    // Only the fixture's own empty table is uninstalled here; the ShippedEnglish object reset
    // above installs nullptr itself.
    if (table_) {
        Translations::install(nullptr);
        table_.reset();
    }
    desktop_.reset();
    // Destroying the dialogs puts the previous Dialogs back and reports any expectations still
    // left in the script.
    dialogs_.reset();
    api_.reset();
    // A borrowed install is not touched; only the fixture's own one is destroyed, which restores
    // the paths and environment.
    ownInstall_.reset();
    platform::installClock(nullptr);
    setTimerIntervals({});
    platform::AppControl::reset();
    setShutdownReportSink(nullptr);
}

bool WindowFixture::setIni(const QString& own)
{
    // Rewrites the whole ini: the test's lines first, then the fixture's defaults. A test can call
    // it again before start() to change settings.
    return install_->writeIni(fixtureIni(api_->baseUrl(), own));
}

TForm1* WindowFixture::start()
{
    // Any earlier window is stopped first, so at most one exists. nullptr means the fixture is
    // invalid or FormCreate did not return Ok; in that case the window is dropped.
    stop();
    if (!isValid())
        return nullptr;
    window_ = std::make_unique<TForm1>();
    if (window_->FormCreate() != StartupResult::Ok)
        window_.reset();
    return window_.get();
}

TForm1* WindowFixture::startShown()
{
    if (!start())
        return nullptr;
    // The window is shown before setOrgName, which reads the organisation codes as the window's
    // first activation would.
    window_->show();
    window_->setOrgName();
    return window_.get();
}

TForm1* WindowFixture::startLoggedIn(const LoginValues& values)
{
    // nullptr when either the start or the login fails; the failed window is kept for inspection.
    if (!start() || !login(values))
        return nullptr;
    return window_.get();
}

bool WindowFixture::login(const LoginValues& values)
{
    // Needs a window from start(); window_ is dereferenced without a check.
    TForm1& form = *window_;
    // The organisation codes are read when the window is first activated; a test window may never be.
    if (form.session().orgName.isEmpty())
        form.setOrgName();
    // Each login reply is built from `values` as \r\n-separated key=value lines, with 100 credits
    // fixed.
    api_->setDefault(QStringLiteral("silentLogin"),
                     FakeReply::text(QStringLiteral("success=TRUE\r\npbtoken=%1\r\nipaddress=127.0.0.1\r\nsessionid=%2\r\n"
                                                    "usermagic=%3\r\nusername=%4\r\nfullname=%5\r\ncredits=100\r\n")
                                         .arg(values.token, values.sessionId, values.userMagic, values.identity,
                                              values.fullName)));
    form.bottomBar().usernameEdit->setText(values.identity);
    form.bottomBar().passwordEdit->setText(values.password);
    QTest::mouseClick(form.bottomBar().ButtonStartStop, Qt::LeftButton);
    // Read right after the click, so the result shows only what the click's own handling
    // completed.
    return form.loggedIn();
}

void WindowFixture::showPages()
{
    TForm1& form = *window_;
    // The tabs stay hidden until a login; this shows them without one and brings the work page to
    // the front.
    form.showPageTabs();
    form.PageControl1->setCurrentWidget(&form.workPage());
}

void WindowFixture::stop()
{
    // Batch runs are stopped before the window is destroyed, so none outlives it.
    if (window_)
        window_->stopBatchRun();
    window_.reset();
}

QString WindowFixture::data(const QString& relative) const
{
    // No check is made that the file exists; the path is only built.
    return install_->dataDir() + relative;
}

QStringList WindowFixture::logLines() const
{
    // Needs a running window; an empty log gives one empty string, because QString::split keeps
    // it.
    return window_->logPage().MemoLog->toPlainText().split(QLatin1Char('\n'));
}

QStringList WindowFixture::helpPagesShown()
{
    QStringList pages;
    // Form6 exists only once help has been opened; without it the list is empty.
    if (Form6)
        for (const TUrlHistory& entry : Form6->viewHelper().history())
            pages.append(entry.url);
    return pages;
}

void WindowFixture::selectFiles(TForm1& form, const QStringList& names)
{
    QItemSelection selection;
    for (const QString& name : names) {
        const QModelIndex index = form.workPage().fileListModel->index(form.workPage().fileListModel->rowOf(name), 0);
        // An unlisted name fails the test with the name as its message and returns before anything
        // is selected.
        QVERIFY2(index.isValid(), qPrintable(name));
        selection.select(index, index);
    }
    // ClearAndSelect with Rows replaces any earlier selection and marks whole rows, as clicks in
    // the list would.
    form.workPage().ShellListView1->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect
                                                                 | QItemSelectionModel::Rows);
}

void WindowFixture::choosePage(TForm1& form, QWidget* page)
{
    QTabBar* tabs = form.PageControl1->tabBar();
    // Clicking the tab's centre, instead of setting the current widget, lets the tab bar's own
    // click handling run.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(form.PageControl1->indexOf(page)).center());
}

bool WindowFixture::waitForHistories(TForm1& form, int timeoutMs)
{
    const CommitHistoryLoader& loader = form.gitContext().historyLoader();
    // True once the loader is idle, false when timeoutMs passes first; events are processed while
    // waiting.
    return QTest::qWaitFor([&] { return !loader.loading(); }, timeoutMs);
}

bool WindowFixture::selectInLog(TForm1& form, const QString& text, bool withBreak)
{
    QPlainTextEdit& log = *form.logPage().MemoLog;
    // Only the first occurrence in the log is found.
    QTextCursor found = log.document()->find(text);
    if (found.isNull())
        return false;
    if (withBreak)
        found.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    log.setTextCursor(found);
    // The release ends a selection as a mouse drag would, so code that acts on a release in the
    // log sees the new selection.
    QTest::mouseRelease(log.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    return true;
}

bool WindowFixture::waitForScript(QSignalSpy& finished, const QString& script, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Real time is measured here, not the TestClock, which may be frozen. The spy is checked every
    // 20 ms.
    while (clock.elapsed() < timeoutMs) {
        for (const QList<QVariant>& args : std::as_const(finished))
            if (args.constFirst().toString() == script) {
                // The spy is emptied only on a match, so the next wait sees only later finishes;
                // non-matching entries stay until then.
                finished.clear();
                return true;
            }
        QTest::qWait(20);
    }
    return false;
}

QStringList WindowFixture::listed(const TForm1& form)
{
    QStringList names;
    // File names in the model's row order, which is the order the list shows.
    for (int row = 0; row < form.workPage().fileListModel->rowCount(); ++row)
        names.append(form.workPage().fileListModel->fileName(row));
    return names;
}

bool WindowFixture::chooseFromPopup(QAbstractItemView* view, QMenu* menu, QAction* action, const QModelIndex& at)
{
    QWidget* window = view->window();
    if (!window->isVisible()) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return false;
    }
    const QRect area = view->viewport()->rect();
    // Without an index, the click lands in the middle of the viewport, two pixels above its bottom
    // edge. Example: in a 400×300 viewport, bottom() is 299, so the click goes to (200, 297).
    const QPoint where = at.isValid() ? view->visualRect(at).center() : QPoint(area.width() / 2, area.bottom() - 2);
    // The right button selects what it hits; the window system then asks for the menu, which
    // QTest's clicks on widgets do not do.
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, where);
    // The context-menu request is sent by hand because QTest's clicks on widgets do not produce
    // one.
    QContextMenuEvent request(QContextMenuEvent::Mouse, where, view->viewport()->mapToGlobal(where));
    QCoreApplication::sendEvent(view->viewport(), &request);
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
        return false;
    // An action that is missing, hidden or disabled cannot be chosen; the menu is closed so it
    // does not linger for the next step.
    if (!menu->actions().contains(action) || !action->isVisible() || !action->isEnabled()) {
        menu->close();
        return false;
    }
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    // A desktop gives the activation back when a popup closes; the offscreen platform leaves it with
    // the hidden popup, where the window's shortcuts would not reach.
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
    // A successful choice closes the menu, so a menu still visible after the click means the click
    // missed.
    return !menu->isVisible();
}

bool WindowTest::makeFixture(const WindowOptions& options)
{
    fixture_ = std::make_unique<WindowFixture>(options);
    if (!fixture_->isValid()) {
        // The test fails with the fixture's reason; the caller must return on false, because the
        // part pointers below stay unset.
        QTest::qFail(qPrintable(fixture_->errorString()), __FILE__, __LINE__);
        return false;
    }
    // The pointers refer into fixture_ and stay valid only as long as it lives.
    install_ = &fixture_->install();
    api_ = &fixture_->api();
    dialogs_ = &fixture_->dialogs();
    desktop_ = &fixture_->desktop();
    return true;
}
