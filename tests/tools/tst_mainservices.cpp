// The main window's services through the real window: the global hot keys (registered at start,
// released at shutdown, refusals logged once, the capture and launcher keys), the side windows
// docked to it, the page change however the page comes to the front, the caption, and the launcher
// and the search window at work on the real Work page.
#include "admin/window/ManagePage.h"
#include "core/window/BottomBar.h"
#include "core/window/InfoPage.h"
#include "core/window/MainActions.h"
#include "core/MainThreadGate.h"
#include "core/window/TForm1.h"
#include "git/window/LogPage.h"
#include "platform/DesktopShortcuts.h"
#include "platform/HotKeys.h"
#include "platform/VersionInfo.h"
#include "tests/support/WindowFixture.h"
#include "tools/window/CompanionWindows.h"
#include "tools/TForm4.h"
#include "tools/TForm5.h"
#include "tools/TcaptureFrm.h"
#include "workfolder/FileListModel.h"
#include "workfolder/window/WorkPage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QKeySequence>
#include <QMap>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QWheelEvent>

#include <memory>

namespace {

// What the main window asked of the hot keys; outlives the hot keys object, which goes with the window.
struct HotKeyRecord {
    // Filled only by successful registrations: each id maps to the sequence built from its
    // modifiers and key, and a refused id never appears here.
    QMap<int, QKeySequence> registered;
    // Ids in the order the window released them, so a comparison with {1, 2} also checks the
    // order.
    QList<int> released;
    // Set before start(), because the window registers its keys during start-up.
    QList<int> refuse; // ids whose registration fails
    // Becomes null once the window deletes its hot keys object; tests emit activated() through it
    // to stand in for a key pressed anywhere on the desktop.
    QPointer<platform::HotKeys> keys;
};

// Stands in for the platform hot keys: it records requests instead of touching the system, and the
// factory installed in init() makes it.
class FakeHotKeys final : public platform::HotKeys {
public:
    // Stores itself in the record so a test can reach the instance the window created; as a
    // QObject child of the given parent, it goes when that parent is deleted.
    FakeHotKeys(HotKeyRecord& record, QObject* parent) : HotKeys(parent), record_(record) { record_.keys = this; }
    bool registerHotKey(int id, Qt::KeyboardModifiers modifiers, Qt::Key key) override
    {
        // A refused id returns false and is not recorded, so the window sees the same failure the
        // system would give.
        if (record_.refuse.contains(id))
            return false;
        // QKeyCombination joins modifiers and key, so Ctrl+Shift with Key_F7 compares equal to
        // QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F7).
        record_.registered.insert(id, QKeySequence(QKeyCombination(modifiers, key)));
        return true;
    }
    // Records every call, with no check that the id was ever granted.
    void unregisterHotKey(int id) override { record_.released.append(id); }

private:
    // A reference, so the record must outlive this object; hotKeys_ lives as long as the test
    // object does.
    HotKeyRecord& record_;
};

} // namespace

// QtTest runs init() before each slot and cleanup() after it; WindowTest supplies fixture_, api_,
// dialogs_, makeFixture() and dropFixture() used below.
class TestMainServices : public QObject, public WindowTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hotKeysComeAndGoWithTheWindow();
    // QtTest calls each _data slot first, then runs the matching test once per row it adds.
    void refusedHotKeysAreLoggedOnce_data();
    void refusedHotKeysAreLoggedOnce();
    void captureHotKey_data();
    void captureHotKey();
    void unknownHotKeyDoesNothing();
    void launcherHotKeyAndMenu();
    void hotKeyWaitsForAServiceCall();
    void sideWindowsStartBesideTheMainWindow();
    void movingTheMainWindowCarriesBothSideWindows();
    void sideWindowKeepsItsOwnPlace();
    void resizeGivesTheSideWindowsTheHeight();
    void pageTheMemberChooses_data();
    void pageTheMemberChooses();
    void everyWayToAPageRunsThePageChangeOnce_data();
    void everyWayToAPageRunsThePageChangeOnce();
    void captionWithVersion();
    void launcherFollowsTheWorkPage();
    void searchHitsMoveTheWorkPage();
    void companionHelp_data();
    void companionHelp();

private:
    // The window started (logged in when asked) with the side windows the program makes beside it.
    [[nodiscard]] bool start(bool logIn = false);
    // Clicks the centre of the page's tab so the change goes through the tab bar like a member's
    // click, then checks that the page came to the front.
    void clickTab(QWidget* page);
    // The main window and both side windows shown.
    [[nodiscard]] bool showAll();

    // Replaced with a fresh record in each init(), so registrations from one test never show up in
    // the next.
    HotKeyRecord hotKeys_;
    // The factory in place before this test, put back in cleanup().
    platform::HotKeysFactory previousFactory_;
    // Owned by the fixture and gone after dropFixture(); only valid between start() and cleanup().
    TForm1* main_ = nullptr;
    // The three companion windows are made in start() from the main window's hosts, and reset in
    // cleanup() before the fixture drops the main window.
    std::unique_ptr<TcaptureFrm> capture_;
    std::unique_ptr<TForm4> launcher_;
    std::unique_ptr<TForm5> search_;
    // Its path is handed to the platform as the only desktop folder, so the launcher sees only the
    // shortcut files a test writes here.
    std::unique_ptr<QTemporaryDir> desktop_;
};

void TestMainServices::init()
{
    // Clears registrations, releases and refusals left from the previous test.
    hotKeys_ = HotKeyRecord{};
    // installHotKeysFactory returns the factory it replaces, which is kept for cleanup(); the
    // lambda captures this, so every window's hot keys report into hotKeys_.
    previousFactory_ = platform::installHotKeysFactory(
        [this](QObject* parent) -> platform::HotKeys* { return new FakeHotKeys(hotKeys_, parent); });
    desktop_ = std::make_unique<QTemporaryDir>();
    QVERIFY(desktop_->isValid());
    // The override path ends in a slash.
    platform::setDesktopFoldersOverride(QStringList{desktop_->path() + QLatin1Char('/')});
    QVERIFY(makeFixture());
    // Capture tests compare against the clipboard, so each test starts with it empty.
    QGuiApplication::clipboard()->clear();
}

void TestMainServices::cleanup()
{
    // The companion windows go first, while the main window whose hosts they were built on still
    // exists.
    search_.reset();
    launcher_.reset();
    capture_.reset();
    dropFixture();
    // Both overrides are reset so the next test sees the platform's own version block and desktop
    // folders.
    platform::VersionInfo::setOverride(std::nullopt);
    platform::setDesktopFoldersOverride(std::nullopt);
    // Restored even when a test has installed an empty factory.
    platform::installHotKeysFactory(previousFactory_);
    desktop_.reset();
}

bool TestMainServices::start(bool logIn)
{
    // A null window means start-up failed; the caller's QVERIFY then stops the test.
    main_ = logIn ? fixture_->startLoggedIn() : fixture_->start();
    if (!main_)
        return false;
    // As the program does: the companion windows come after the main window's start-up.
    capture_ = std::make_unique<TcaptureFrm>(main_->companions().captureHost());
    launcher_ = std::make_unique<TForm4>(main_->companions().launcherHost());
    search_ = std::make_unique<TForm5>(main_->companions().searchHost());
    // Docking runs only after all three windows exist; the search window is not placed beside the
    // main window.
    main_->companions().dockSideWindows();
    return true;
}

bool TestMainServices::showAll()
{
    // The search window stays hidden, and only the main window is waited for to be exposed.
    main_->show();
    capture_->show();
    launcher_->show();
    return QTest::qWaitForWindowExposed(main_);
}

void TestMainServices::clickTab(QWidget* page)
{
    // If the page is not in the tab widget, indexOf gives -1, tabRect returns an empty rectangle,
    // and the check below fails.
    QTabBar* bar = main_->PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(main_->PageControl1->indexOf(page)).center());
    // A failing QCOMPARE returns only from this helper; the calling test goes on, and QtTest still
    // marks it failed.
    QCOMPARE(main_->PageControl1->currentWidget(), page);
}

void TestMainServices::hotKeysComeAndGoWithTheWindow()
{
    QVERIFY(start());
    // QMap keys are sorted, so this checks that exactly ids 1 and 2 were granted.
    QCOMPARE(hotKeys_.registered.keys(), (QList<int>{1, 2}));
    QCOMPARE(hotKeys_.registered.value(1), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F7));
    QCOMPARE(hotKeys_.registered.value(2), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F8));
    QVERIFY(hotKeys_.released.isEmpty());
    // With every key granted there is no log line about hot keys.
    QVERIFY(!fixture_->logLines().join(QLatin1Char('\n')).contains(QStringLiteral("hot keys")));
    // Calls the shutdown step directly; both keys are given back in id order.
    main_->FormDestroy();
    QCOMPARE(hotKeys_.released, (QList<int>{1, 2}));
}

void TestMainServices::refusedHotKeysAreLoggedOnce_data()
{
    QTest::addColumn<bool>("system");
    QTest::addColumn<QList<int>>("refuse");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("notNamed");
    // Both refused: a single line names both key sequences.
    QTest::newRow("both refused") << false << QList<int>{1, 2}
                                  << QStringList{"Ctrl+Shift+F7", "Ctrl+Shift+F8"} << QStringList{};
    QTest::newRow("launcher key refused") << false << QList<int>{2} << QStringList{"Ctrl+Shift+F8"}
                                          << QStringList{"Ctrl+Shift+F7"};
    // The real platform hot keys, with nothing refused in the fake record; both keys are expected
    // in the line.
    QTest::newRow("no global keys on this display") << true << QList<int>{}
                                                    << QStringList{"Ctrl+Shift+F7", "Ctrl+Shift+F8"} << QStringList{};
}

void TestMainServices::refusedHotKeysAreLoggedOnce()
{
    QFETCH(bool, system);
    QFETCH(QList<int>, refuse);
    QFETCH(QStringList, named);
    QFETCH(QStringList, notNamed);
    if (system)
        platform::installHotKeysFactory({}); // offscreen: the system's refuse every key
    hotKeys_.refuse = refuse;
    QVERIFY(start());
    QStringList lines;
    for (const QString& line : fixture_->logLines())
        if (line.contains(QStringLiteral("hot keys")))
            lines.append(line);
    // However many keys are refused, they are reported together in exactly one line.
    QCOMPARE(lines.size(), 1);
    for (const QString& key : named)
        QVERIFY2(lines.first().contains(key), qPrintable(lines.first()));
    for (const QString& key : notNamed)
        QVERIFY2(!lines.first().contains(key), qPrintable(lines.first()));
    // The window works on; the keys that were granted are given back at shutdown.
    main_->FormDestroy();
    // Skipped for the platform row and for the row where nothing was granted; with only id 2
    // refused, the window still releases both ids 1 and 2.
    if (!system && refuse.size() < 2)
        QCOMPARE(hotKeys_.released, (QList<int>{1, 2}));
}

void TestMainServices::captureHotKey_data()
{
    QTest::addColumn<QString>("clipboard"); // "files:" + a path: a copied file, not text
    QTest::addColumn<QStringList>("captures");
    // The capture list unchanged from its seeded entry.
    const QStringList before{QStringLiteral("abc")};
    // Only outer whitespace is cut: the inner quotes, newline and backslash stay.
    QTest::newRow("new text, trimmed") << QStringLiteral("  new \"text\"\n\\ end \n")
                                       << QStringList{"abc", "new \"text\"\n\\ end"};
    // The duplicate check ignores case, so "ABC" is not added next to "abc".
    QTest::newRow("same text in other case") << QStringLiteral("ABC") << before;
    // Trimming comes before the duplicate check, so " abc " also counts as "abc".
    QTest::newRow("same text with blanks around") << QStringLiteral(" abc ") << before;
    // Trimmed to nothing, it is not added.
    QTest::newRow("blanks only") << QStringLiteral(" \t \r\n") << before;
    QTest::newRow("empty") << QString() << before;
    // URL data with no text adds nothing.
    QTest::newRow("copied file") << QStringLiteral("files:/tmp/report.pdf") << before;
    QTest::newRow("non-ASCII") << QStringLiteral("Grüße an Zoë") << QStringList{"abc", "Grüße an Zoë"};
}

void TestMainServices::captureHotKey()
{
    QFETCH(QString, clipboard);
    QFETCH(QStringList, captures);
    QVERIFY(start());
    // The pause box stops the clipboard listener only: the hot key captures all the same.
    capture_->isPaused->setChecked(true);
    // Seeds one entry; addCapture returns true when the text was added.
    QVERIFY(capture_->addCapture(QStringLiteral("abc")));
    if (clipboard.startsWith(QLatin1String("files:"))) {
        auto* data = new QMimeData;
        // mid(6) drops the six characters of "files:", leaving "/tmp/report.pdf".
        data->setUrls({QUrl::fromLocalFile(clipboard.mid(6))});
        // The clipboard takes ownership of the QMimeData, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
    } else {
        QGuiApplication::clipboard()->setText(clipboard);
    }
    // Hidden first, so the check after the key shows that the key brought the window up.
    QVERIFY(!capture_->isVisible());
    // Id 1 is the capture key, registered as Ctrl+Shift+F7.
    emit hotKeys_.keys->activated(1);
    QCOMPARE(capture_->captures(), captures);
    QVERIFY(capture_->isVisible());
    // The message appears in every row, including those where nothing was added.
    QCOMPARE(main_->bottomBar().StatusBar1->currentMessage(), QStringLiteral("Captured clipboard (global hotkey)"));
}

void TestMainServices::unknownHotKeyDoesNothing()
{
    QVERIFY(start());
    capture_->isPaused->setChecked(true);
    QGuiApplication::clipboard()->setText(QStringLiteral("text"));
    main_->bottomBar().StatusBar1->showMessage(QStringLiteral("before"));
    // Neither 99 nor 0 is a registered id; even with text on the clipboard, nothing is captured,
    // no window opens and the status message stays.
    emit hotKeys_.keys->activated(99);
    emit hotKeys_.keys->activated(0);
    QVERIFY(!capture_->isVisible());
    QVERIFY(!launcher_->isVisible());
    QVERIFY(capture_->captures().isEmpty());
    QCOMPARE(main_->bottomBar().StatusBar1->currentMessage(), QStringLiteral("before"));
}

void TestMainServices::launcherHotKeyAndMenu()
{
    // A desktop entry in the overridden desktop folder; the launcher lists it by its Name,
    // "Shell".
    QVERIFY(TempInstall::writeFile(desktop_->filePath(QStringLiteral("shell.desktop")),
                                   "[Desktop Entry]\nType=Application\nName=Shell\nExec=sh\n"));
    // The entry is made executable by its owner before the window starts.
    QVERIFY(QFile::setPermissions(desktop_->filePath(QStringLiteral("shell.desktop")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(start());
    QVERIFY(main_->actions().shortcutLauncher->isVisible());
    // Id 2 is the launcher key, registered as Ctrl+Shift+F8.
    emit hotKeys_.keys->activated(2);
    QVERIFY(launcher_->isVisible());
    QCOMPARE(launcher_->ListBox1->topLevelItemCount(), 1);
    QCOMPARE(launcher_->ListBox1->topLevelItem(0)->text(0), QStringLiteral("Shell"));
    // Shown, it takes the main window's height.
    QCOMPARE(launcher_->height(), main_->height());
    launcher_->close();
    QVERIFY(!launcher_->isVisible());
    // Opening again through the menu action still lists the entry once, not twice.
    main_->actions().shortcutLauncher->trigger();
    QVERIFY(launcher_->isVisible());
    QCOMPARE(launcher_->ListBox1->topLevelItemCount(), 1);
}

void TestMainServices::hotKeyWaitsForAServiceCall()
{
    QVERIFY(start());
    {
        // While this Wait object lives, the key's work is held back, so the launcher stays hidden
        // inside the block.
        const MainThreadGate::Wait wait;
        emit hotKeys_.keys->activated(2);
        QVERIFY(!launcher_->isVisible());
    }
    // Once the Wait is gone, QTRY_VERIFY spins the event loop until the held call has run and
    // shown the launcher.
    QTRY_VERIFY(launcher_->isVisible());
}

// Beside the main window where there is room, else at the screen's edge (tst_companionx11 shows the
// same with a window manager's frames).
void TestMainServices::sideWindowsStartBesideTheMainWindow()
{
    QVERIFY(start());
    // Leaves room on the left: the launcher's width plus 10 pixels.
    main_->move(launcher_->width() + 10, 100);
    QVERIFY(showAll());
    const QRect screen = main_->screen()->availableGeometry();
    // QRect::right() is left + width - 1, so right() + 1 == left() means the frames touch without
    // overlap.
    QCOMPARE(launcher_->frameGeometry().right() + 1, main_->frameGeometry().left());
    // Capture goes on the right when the room left on screen fits its width; for example, with
    // screen right 1023, main right 900 and width 200, only 123 is free, so its right edge is set
    // to 1023.
    if (screen.right() - main_->frameGeometry().right() >= capture_->frameGeometry().width())
        QCOMPARE(capture_->frameGeometry().left(), main_->frameGeometry().right() + 1);
    else
        QCOMPARE(capture_->frameGeometry().right(), screen.right());
    // This screen is lower than the main window: across, the side windows are whole on it.
    QVERIFY(capture_->frameGeometry().left() >= screen.left() && capture_->frameGeometry().right() <= screen.right());
    // Both side windows start level with the main window's top.
    QCOMPARE(launcher_->y(), main_->y());
    QCOMPARE(capture_->y(), main_->y());
}

void TestMainServices::movingTheMainWindowCarriesBothSideWindows()
{
    QVERIFY(start());
    QVERIFY(showAll());
    // Both side windows are moved off their docked places first, to show that their own offsets,
    // not the docked ones, are kept.
    launcher_->move(main_->pos() + QPoint(-400, 10));
    capture_->move(main_->pos() + QPoint(main_->frameGeometry().width() + 5, 0));
    const QPoint launcherOffset = launcher_->pos() - main_->pos();
    const QPoint captureOffset = capture_->pos() - main_->pos();
    main_->move(main_->pos() + QPoint(50, 20));
    // QTRY because the side windows follow the main window's move through events.
    QTRY_COMPARE(launcher_->pos() - main_->pos(), launcherOffset);
    QTRY_COMPARE(capture_->pos() - main_->pos(), captureOffset);
    // A second move the other way checks negative steps as well.
    main_->move(main_->pos() + QPoint(-70, 5));
    QTRY_COMPARE(launcher_->pos() - main_->pos(), launcherOffset);
    QTRY_COMPARE(capture_->pos() - main_->pos(), captureOffset);
}

void TestMainServices::sideWindowKeepsItsOwnPlace()
{
    QVERIFY(start());
    QVERIFY(showAll());
    launcher_->move(main_->pos() + QPoint(-400, 10));
    capture_->move(main_->pos() + QPoint(600, 0));
    const QPoint launcherOffset = launcher_->pos() - main_->pos();
    // The member drags the capture window down, then moves the main window.
    capture_->move(capture_->pos() + QPoint(0, 100));
    // The offset is read after the drag, so it is 100 pixels lower than the one set just before.
    const QPoint captureOffset = capture_->pos() - main_->pos();
    main_->move(main_->pos() + QPoint(30, 0));
    QTRY_COMPARE(capture_->pos() - main_->pos(), captureOffset);
    QTRY_COMPARE(launcher_->pos() - main_->pos(), launcherOffset);
    // The docking state keeps the capture window's vertical offset and the launcher's left offset,
    // the values read just above.
    QCOMPARE(main_->companions().docking.captureOffsetTop, captureOffset.y());
    QCOMPARE(main_->companions().docking.launcherOffsetLeft, launcherOffset.x());
}

void TestMainServices::resizeGivesTheSideWindowsTheHeight()
{
    QVERIFY(start());
    QVERIFY(showAll());
    capture_->move(main_->pos() + QPoint(600, 0));
    const QPoint captureOffset = capture_->pos() - main_->pos();
    // The width shrinks by 40 and the height becomes 650; both side windows take 650, and the
    // capture window keeps its offset.
    main_->resize(main_->width() - 40, 650);
    QTRY_COMPARE(capture_->height(), 650);
    QTRY_COMPARE(launcher_->height(), 650);
    QCOMPARE(capture_->pos() - main_->pos(), captureOffset);
}

void TestMainServices::pageTheMemberChooses_data()
{
    QTest::addColumn<QString>("page");
    // Whether FileDateTime is shown on that page; only the Work page shows it.
    QTest::addColumn<bool>("dateShown");
    QTest::newRow("Work") << QStringLiteral("tsData") << true;
    QTest::newRow("Manage") << QStringLiteral("tsManage2") << false;
    QTest::newRow("Log") << QStringLiteral("tsLog") << false;
    QTest::newRow("Info") << QStringLiteral("tsStart") << false;
}

void TestMainServices::pageTheMemberChooses()
{
    QFETCH(QString, page);
    QFETCH(bool, dateShown);
    QVERIFY(start(true));
    main_->bottomBar().StatusBar1->show();
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_));
    auto* chosen = main_->findChild<QWidget*>(page);
    QVERIFY(chosen);
    // Away from the page first (a page chosen again changes nothing), with the token shown.
    clickTab(chosen == &main_->logPage() ? static_cast<QWidget*>(&main_->managePage()) : &main_->logPage());
    // The token is shown in clear, and the change must mask it again.
    main_->managePage().gitlabApiToken1->setEchoMode(QLineEdit::Normal);
    // Set to the opposite of what is expected, so the change itself must set it.
    main_->FileDateTime->setVisible(!dateShown);
    clickTab(chosen);
    QVERIFY(!chosen->toolTip().isEmpty());
    QCOMPARE(main_->bottomBar().StatusBar1->currentMessage(), chosen->toolTip());
    // The help topic becomes the page's objectName.
    QCOMPARE(main_->session().helpTopic, page);
    QCOMPARE(main_->managePage().gitlabApiToken1->echoMode(), QLineEdit::Password);
    QCOMPARE(!main_->FileDateTime->isHidden(), dateShown);
}

void TestMainServices::everyWayToAPageRunsThePageChangeOnce_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("a click on the tab") << QStringLiteral("click");
    QTest::newRow("the arrow key on the tabs") << QStringLiteral("arrow");
    QTest::newRow("Ctrl+Tab in the page") << QStringLiteral("ctrl+tab");
    QTest::newRow("the mouse wheel over the tabs") << QStringLiteral("wheel");
    QTest::newRow("the program") << QStringLiteral("program");
}

void TestMainServices::everyWayToAPageRunsThePageChangeOnce()
{
    QFETCH(QString, way);
    // The Info page fetches its web page on each page change; a page that cannot be fetched stays
    // the address, so each change asks once.
    api_->setDefault(QStringLiteral("news"), FakeReply::text(QStringLiteral("gone"), 404));
    // The ini points InfoHTML at the fake server's "news" address.
    QVERIFY(fixture_->setIni(QStringLiteral("[System]\nInfoHTML=") + api_->url(QStringLiteral("news")) + QLatin1Char('\n')));
    QVERIFY(start(true));
    main_->bottomBar().StatusBar1->show();
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_));
    // Leaving the Manage page masks the token; it is then shown again so that the step to Info
    // must mask it once more.
    clickTab(&main_->managePage());
    // The member shows the token, then leaves the Manage page for the Log page and the Info page.
    main_->managePage().gitlabApiToken1->setEchoMode(QLineEdit::Normal);
    clickTab(&main_->logPage());
    QCOMPARE(main_->managePage().gitlabApiToken1->echoMode(), QLineEdit::Password);
    main_->managePage().gitlabApiToken1->setEchoMode(QLineEdit::Normal);
    main_->FileDateTime->show();
    // Going to Manage and Log fetched nothing; only Info fetches.
    QCOMPARE(api_->requestCount(QStringLiteral("news")), 0);

    QTabBar* tabs = main_->PageControl1->tabBar();
    if (way == QLatin1String("click")) {
        clickTab(&main_->infoPage());
    } else if (way == QLatin1String("arrow")) {
        tabs->setFocus();
        // From Log, the right arrow reaches the Info page, the tab after it.
        QTest::keyClick(tabs, Qt::Key_Right);
    } else if (way == QLatin1String("ctrl+tab")) {
        // Ctrl+Tab on the tab widget likewise moves to the next tab.
        QTest::keyClick(main_->PageControl1, Qt::Key_Tab, Qt::ControlModifier);
    } else if (way == QLatin1String("wheel")) {
        // One notch of a plain mouse wheel towards the member: the next tab.
        const QPointF at = tabs->rect().center();
        // angleDelta (0, -120) is one standard notch; pixelDelta is zero and the direction is not
        // inverted.
        QWheelEvent notch(at, tabs->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(tabs, &notch);
    } else {
        // A change made by code goes through the same page-change path.
        main_->PageControl1->setCurrentWidget(&main_->infoPage());
    }
    QCOMPARE(main_->PageControl1->currentWidget(), &main_->infoPage());
    // Exactly one request: the page change ran once, whichever signals the way raised.
    QCOMPARE(api_->requestCount(QStringLiteral("news")), 1);
    QCOMPARE(main_->session().helpTopic, QStringLiteral("tsStart"));
    QCOMPARE(main_->bottomBar().StatusBar1->currentMessage(), main_->infoPage().toolTip());
    QCOMPARE(main_->managePage().gitlabApiToken1->echoMode(), QLineEdit::Password);
    QVERIFY(main_->FileDateTime->isHidden());
}

void TestMainServices::captionWithVersion()
{
    platform::VersionBlock block;
    // The four parts are joined with dots: 2.3.40.5.
    block.fileVersion = std::array<int, 4>{2, 3, 40, 5};
    block.values.insert(QStringLiteral("ProductName"), QStringLiteral("Prod"));
    block.values.insert(QStringLiteral("LegalCopyright"), QStringLiteral("(c) 2024 Org (c)"));
    platform::VersionInfo::setOverride(block);
    QVERIFY(start());
    QCOMPARE(main_->windowTitle(),
             QStringLiteral("Prod\u2122  - \u00A9 2024 Org (c) Version: 2.3.40.5      ") + ::tr(QStringLiteral("msg0000")));
    QCOMPARE(main_->session().versionText, QStringLiteral("2.3.40.5"));
    // appTitle uses a fixed name, not ProductName.
    QCOMPARE(appTitle(), QStringLiteral("Git Brolt - Version: 2.3.40.5"));
}

void TestMainServices::launcherFollowsTheWorkPage()
{
    // A file name with a space in it.
    QVERIFY(TempInstall::writeFile(fixture_->data(QStringLiteral("docs/a b.txt")), "x"));
    QVERIFY(TempInstall::writeFile(fixture_->data(QStringLiteral("docs/c.txt")), "x"));
    QVERIFY(start());
    fixture_->showPages();
    QVERIFY(main_->workPage().selectTreeFolder(fixture_->data(QStringLiteral("docs/"))));
    // With a folder selected, the launcher's arguments are that folder's path with a trailing
    // slash.
    QCOMPARE(launcher_->args->text(), fixture_->data(QStringLiteral("docs/")));
    WindowFixture::selectFiles(*main_, {QStringLiteral("a b.txt")});
    // Selecting a file gives its full path, without quotes despite the space, and all of the text
    // is selected.
    QCOMPARE(launcher_->args->text(), fixture_->data(QStringLiteral("docs/a b.txt")));
    QCOMPARE(launcher_->args->selectedText(), launcher_->args->text());
    main_->workPage().ShellListView1->clearSelection();
    // Clearing the file selection falls back to the folder.
    QCOMPARE(launcher_->args->text(), fixture_->data(QStringLiteral("docs/")));
}

void TestMainServices::searchHitsMoveTheWorkPage()
{
    // The file on disk is "File.TXT", while the hit below names "file.txt".
    for (const char* file : {"(proj)/sub/File.TXT", "(proj)/sub/other.txt", "(proj)/README"})
        QVERIFY(TempInstall::writeFile(fixture_->data(QString::fromUtf8(file)), "x"));
    // A .git folder makes (proj) a repository root, checked at the end.
    QVERIFY(QDir().mkpath(fixture_->data(QStringLiteral("(proj)/.git"))));
    api_->setDefault(QStringLiteral("generalSearch"),
                     FakeReply::text(QStringLiteral("(proj)/sub/file.txt,(proj)/sub/gone.txt,(proj)/../../x,KB:G=T")));
    QVERIFY(start(true));
    main_->show();
    QVERIFY(main_->bottomBar().search->isVisible());
    QTest::mouseClick(main_->bottomBar().search, Qt::LeftButton);
    QVERIFY(search_->isVisible());
    search_->searchval->setText(QStringLiteral("file"));
    QTest::mouseClick(search_->doSearch, Qt::LeftButton);
    // The request carries the logged-in session's token.
    QCOMPARE(api_->lastRequest(QStringLiteral("generalSearch")).authorization(), QStringLiteral("tok-1"));
    QCOMPARE(search_->results->count(), 4);
    // Another page is in front, so opening a hit must bring the Work page forward.
    main_->PageControl1->setCurrentWidget(&main_->logPage());

    // Selects a row, then calls the click handler directly.
    const auto open = [this](int row) {
        search_->results->setCurrentRow(row);
        search_->resultsClick();
    };
    open(0);
    const QString sub = fixture_->data(QStringLiteral("(proj)/sub/"));
    QCOMPARE(main_->PageControl1->currentWidget(), &main_->workPage());
    QCOMPARE(main_->workPage().treeFolder(), sub);
    QCOMPARE(main_->workPage().listFolder(), sub);
    // The hit matched the file regardless of case, and the on-disk name "File.TXT" is the one
    // selected.
    QCOMPARE(main_->workPage().selectedFileNames(), QStringList{QStringLiteral("File.TXT")});
    QCOMPARE(main_->workPage().ShellListView1->currentIndex().row(), main_->workPage().fileListModel->rowOf(QStringLiteral("File.TXT")));
    // The hit's repository root is remembered.
    QCOMPARE(main_->repoModel().lastRepoRoot(), fixture_->data(QStringLiteral("(proj)")));

    // A file that is not there: the folder, nothing selected.
    main_->workPage().selectTreeFolder(fixture_->data());
    open(1);
    QCOMPARE(main_->workPage().treeFolder(), sub);
    QVERIFY(main_->workPage().selectedFileNames().isEmpty());

    // A hit that climbs out of the data folder: nothing moves.
    main_->workPage().selectTreeFolder(fixture_->data(QStringLiteral("(proj)/")));
    open(2);
    QCOMPARE(main_->workPage().treeFolder(), fixture_->data(QStringLiteral("(proj)/")));
    // No dialog is raised for the escaping hit either.
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestMainServices::companionHelp_data()
{
    QTest::addColumn<QString>("window"); // its objectName
    QTest::addColumn<QString>("control"); // under the mouse, with a hint
    QTest::addColumn<QString>("own");     // the window's own topic
    QTest::newRow("capture window") << "captureFrm" << "capListBox" << "hashtagcapture";
    QTest::newRow("launcher") << "Form4" << "ListBox1" << "shortcutlaunch";
    QTest::newRow("search window") << "Form5" << "searchval" << "searchdlg";
}

void TestMainServices::companionHelp()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, own);
    QVERIFY(start());
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_));
    // The member opens the window with the main window's command and points at a control.
    if (window == QLatin1String("captureFrm"))
        main_->capShowExecute();
    else if (window == QLatin1String("Form4"))
        main_->shortcutLauncherExecute();
    else
        main_->searchClick();
    // Picks the member window matching the row's objectName.
    QWidget* companion = window == QLatin1String("captureFrm") ? static_cast<QWidget*>(capture_.get())
                         : window == QLatin1String("Form4")    ? static_cast<QWidget*>(launcher_.get())
                                                               : static_cast<QWidget*>(search_.get());
    QCOMPARE(companion->objectName(), window);
    QVERIFY(QTest::qWaitForWindowExposed(companion));
    // The member has put the window clear of the main window: without a window manager it may
    // stand under it (the search window is not docked; the side windows keep to this small screen),
    // and the main window would have the mouse then.
    companion->move(main_->frameGeometry().right() + 20, main_->y());
    auto* pointed = companion->findChild<QWidget*>(control);
    QVERIFY(pointed);
    QTest::mouseMove(pointed);
    // QTRY because the mouse-enter arrives through the event loop; the topic becomes the pointed
    // control's objectName.
    QTRY_COMPARE(main_->session().helpTopic, control);
    QCOMPARE(main_->bottomBar().StatusBar1->currentMessage(), pointed->toolTip());
    // Builds the expected help address for a topic.
    const auto page = [](const QString& topic) { return QStringLiteral("https://help.example.com/%1?do=export_xhtml").arg(topic); };

    // F1 opens the control's page; the window's "?" button and the title bar's help its own.
    companion->activateWindow();
    pointed->setFocus();
    // F1 on the focused control opens that control's page.
    QTest::keyClick(pointed, Qt::Key_F1);
    QCOMPARE(WindowFixture::helpPagesShown(), QStringList{page(control)});
    // The "?" button switches the topic to the window's own one.
    companion->findChild<QToolButton*>(QStringLiteral("helpButton"))->click();
    QCOMPARE(main_->session().helpTopic, own);
    // EnterWhatsThisMode stands for the title bar's help button; the shown pages accumulate in
    // order: the control's, then the window's own twice.
    QEvent titleBar(QEvent::EnterWhatsThisMode);
    QCoreApplication::sendEvent(companion, &titleBar);
    QCOMPARE(WindowFixture::helpPagesShown(), (QStringList{page(control), page(own), page(own)}));
}

// QTEST_MAIN makes the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestMainServices)
#include "tst_mainservices.moc"
