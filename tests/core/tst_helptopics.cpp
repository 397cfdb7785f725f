// Context help: how the topic follows hints, the mouse and the pages, F1 in the program's windows,
// the help buttons of companion windows, and the usage event of a page's first view.
#include "admin/window/ManagePage.h"
#include "core/window/BottomBar.h"
#include "core/ContextHelp.h"
#include "core/HelpTopicRules.h"
#include "core/window/HelpTopics.h"
#include "core/window/InfoPage.h"
#include "core/window/StayOnTop.h"
#include "core/window/TForm1.h"
#include "core/Translations.h"
#include "core/UsageEvents.h"
#include "git/window/LogPage.h"
#include "tests/support/WindowFixture.h"
#include "tools/HtmlView.h"
#include "tools/TForm6.h"
#include "widgets/WindowHelp.h"
#include "workfolder/window/WorkPage.h"

#include <QAction>
#include <QEnterEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QWhatsThis>

namespace {

// Expected page addresses are built on this base. It ends with a slash, so a topic is appended
// directly, and it has to match the HelpSite the fixture writes or every page comparison fails.
const QString kHelp = QStringLiteral("https://help.example.com/"); // the fixture's HelpSite

QString pageOf(const QString& topic)
{
    return kHelp + topic + QStringLiteral("?do=export_xhtml");
}

// The key event is sent straight to the widget and handled before sendEvent returns, so focus and
// the window system play no part. With autoRepeat set, the press looks like a held-down key
// repeating, which the once-per-press tests rely on.
void pressF1(QWidget* widget, bool autoRepeat = false)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(widget, &press);
}

// The release ends a held press. f1OpensHelpOncePerPress sends it before a fresh press is expected
// to open a page again.
void releaseF1(QWidget* widget)
{
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// What Qt sends when the mouse enters a control with a hint, or a menu entry is highlighted.
void hint(QObject* receiver, const QString& text)
{
    // The event is delivered synchronously, so the topic has already changed when hint returns. An
    // empty text is sent as it stands, which the empty-hint row uses.
    QStatusTipEvent tip(text);
    QCoreApplication::sendEvent(receiver, &tip);
}

void enter(QWidget* widget)
{
    // The local and global positions name the same point (1,1) inside the widget, so the enter
    // looks like a real pointer entry at the widget's corner.
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(widget, &event);
}

QString helpPageOf(const RecordedRequest& event)
{
    // Reads properties.help_page from the recorded JSON body. A missing level yields an empty
    // string, so a wrong event fails the comparison instead of crashing.
    return QJsonDocument::fromJson(event.body).object().value(QStringLiteral("properties")).toObject().value(QStringLiteral("help_page")).toString();
}

} // namespace

// Table-driven rows check the pure rule functions (hint to action, control to topic, reported
// pages, topic names). The remaining slots drive a started main window and its companion windows
// through hints, mouse, pages and F1.
class TestHelpTopics : public QObject, public WindowTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hintOfAnAction_data();
    void hintOfAnAction();
    void controlsWithATopic_data();
    void controlsWithATopic();
    void reportedPages_data();
    void reportedPages();
    void topicNames_data();
    void topicNames();

    void hintsSetTheTopic_data();
    void hintsSetTheTopic();
    void mouseOverControls_data();
    void mouseOverControls();
    void startViewerBeforeAndAfterLogin();
    void statusBarHiddenAndShownByDoubleClicks();
    void chosenPageSetsTopicHintAndControls();
    void f1OpensHelpOncePerPress();
    void f1OnlyInTheProgramsWindows();
    void helpButtonOfACompanionWindow();
    void f1HeldInACompanionWindowOpensOnce();
    void titleBarHelpOpensTheActiveWindowsTopic();
    void f1OverAMessage_data();
    void f1OverAMessage();
    void withoutHelpSiteNothingOpens();
    void firstViewOfAPageIsReportedOnce();

private:
    // A fake usage-event service on a local port. init points the analytics host at it, so the
    // events each test causes can be counted and read here.
    std::unique_ptr<FakeService> analytics_;
};

void TestHelpTopics::init()
{
    QVERIFY(makeFixture());
    analytics_ = std::make_unique<FakeService>(QStringLiteral("/"));
    QVERIFY(analytics_->isListening());
    OutsideAddresses outside = outsideAddresses();
    // Only the host changes. The other outside addresses keep the fixture's values.
    outside.analyticsHost = QStringLiteral("http://127.0.0.1:%1").arg(analytics_->port());
    setOutsideAddresses(outside);
    // Every request to the "e" path gets a reply with status 1, so no usage event is left waiting
    // for an answer.
    analytics_->setDefault(QStringLiteral("e"), FakeReply::text(QStringLiteral("{\"status\":1}")));
    // A topic saved by an earlier test would otherwise leak into f1OpensHelpOncePerPress, which
    // checks savedHelpTopic.
    savedHelpTopic.clear();
}

void TestHelpTopics::cleanup()
{
    QTRY_VERIFY(!usageEventsPending()); // none is told to the next test
    // The fixture is dropped while the fake service is still listening; the service goes only
    // after it.
    dropFixture();
    analytics_.reset();
    savedHelpTopic.clear();
}

void TestHelpTopics::hintOfAnAction_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("action"); // empty: none
    // Matching is exact. The first action whose hint equals the text wins, so "Same" gives "first"
    // and never "second". A different case or a part of a hint gives no action.
    QTest::newRow("exact") << "Push your work" << "GitPush";
    QTest::newRow("first of two with one hint") << "Same" << "first";
    QTest::newRow("other case") << "push your work" << "";
    QTest::newRow("part of a hint") << "Push" << "";
    // GitPull's hint is empty, yet an empty hint still names no action: an empty text never
    // matches an empty hint.
    QTest::newRow("empty hint names no action") << "" << "";
}

void TestHelpTopics::hintOfAnAction()
{
    QFETCH(QString, hint);
    QFETCH(QString, action);
    const QList<ActionHint> actions = {{QStringLiteral("GitPull"), QString()},
                                       {QStringLiteral("GitPush"), QStringLiteral("Push your work")},
                                       {QStringLiteral("first"), QStringLiteral("Same")},
                                       {QStringLiteral("second"), QStringLiteral("Same")}};
    // An empty action column stands for std::nullopt. Any other value is expected wrapped in an
    // optional.
    QCOMPARE(actionForHint(hint, actions), action.isEmpty() ? std::nullopt : std::optional<QString>(action));
}

void TestHelpTopics::controlsWithATopic_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QString>("topic"); // empty: the control sets none
    // Most controls give their own name as the topic. The start viewer depends on login ("start"
    // before, "tsStart" after). The status bar and Panel1 lead to "start". Panels of the Manage
    // and Log pages lead to their page's topic. An unlisted control yields nullopt.
    QTest::newRow("currFolder") << "currFolder" << false << "currFolder";
    QTest::newRow("FileDateTime") << "FileDateTime" << true << "FileDateTime";
    QTest::newRow("dataFolderBtn") << "dataFolderBtn" << true << "dataFolderBtn";
    QTest::newRow("creditsval") << "creditsval" << true << "creditsval";
    QTest::newRow("start before login") << "start" << false << "start";
    QTest::newRow("start after login") << "start" << true << "tsStart";
    QTest::newRow("StatusBar1") << "StatusBar1" << true << "start";
    QTest::newRow("Panel1") << "Panel1" << false << "start";
    QTest::newRow("PageControl1") << "PageControl1" << true << "PageControl1";
    QTest::newRow("Panel10") << "Panel10" << true << "tsManage2";
    QTest::newRow("Panel13") << "Panel13" << true << "tsManage2";
    QTest::newRow("Panel3") << "Panel3" << true << "tsLog";
    QTest::newRow("another control") << "ShellTreeView1" << true << "";
}

void TestHelpTopics::controlsWithATopic()
{
    QFETCH(QString, control);
    QFETCH(bool, loggedIn);
    QFETCH(QString, topic);
    QCOMPARE(topicOverControl(control, loggedIn), topic.isEmpty() ? std::nullopt : std::optional<QString>(topic));
}

void TestHelpTopics::reportedPages_data()
{
    QTest::addColumn<QStringList>("pages");   // viewed in this order
    QTest::addColumn<QStringList>("reported"); // reported, in order
    QTest::newRow("again") << QStringList{"h/a", "h/a"} << QStringList{"h/a"};
    QTest::newRow("two pages") << QStringList{"h/a", "h/b", "h/a"} << QStringList{"h/a", "h/b"};
    // Kept as the service's reports always were: a name inside an earlier one counts as reported.
    QTest::newRow("contained in an earlier name") << QStringList{"h/gitpushes", "h/gitpush"} << QStringList{"h/gitpushes"};
}

void TestHelpTopics::reportedPages()
{
    QFETCH(QStringList, pages);
    QFETCH(QStringList, reported);
    // The record starts empty and is carried across the loop. recordHelpPage returns true only for
    // a page it newly adds; that page is then the one reported.
    QString record;
    QStringList got;
    for (const QString& page : pages)
        if (recordHelpPage(record, page))
            got.append(page);
    QCOMPARE(got, reported);
    QCOMPARE(helpPageName(QStringLiteral("https://help.example.com/"), QStringLiteral("https://x")),
             QStringLiteral("help.example.com/https://x"));
}

void TestHelpTopics::topicNames_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<bool>("isTopic");
    // Accepted: letters (non-ASCII ones too), digits, '_', '-' and single dots. Rejected: empty
    // names, two dots in a row, slash, backslash, '#', '?', '%', any kind of blank, and control or
    // zero-width characters. That keeps a topic from leaving its page of the help site.
    QTest::newRow("a component name") << "gitlabApiToken1" << true;
    QTest::newRow("a fixed word") << "hashtagcapture" << true;
    QTest::newRow("a message key") << "msg075" << true;
    QTest::newRow("a name with _ and -") << "add_commit-push" << true;
    QTest::newRow("a single dot inside") << "v1.2" << true;
    QTest::newRow("non-ASCII letters") << QStringLiteral("\u00FCbersicht") << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("up the site") << "../../x#" << false;
    QTest::newRow("two dots alone") << ".." << false;
    QTest::newRow("two dots inside") << "a..b" << false;
    QTest::newRow("slash") << "wiki/start" << false;
    QTest::newRow("backslash") << "wiki\\start" << false;
    QTest::newRow("fragment") << "start#x" << false;
    QTest::newRow("query") << "start?do=edit" << false;
    QTest::newRow("percent-encoded slash") << "..%2Fx" << false;
    QTest::newRow("blank") << "git push" << false;
    QTest::newRow("leading blank") << " start" << false;
    QTest::newRow("tab") << "start\t" << false;
    QTest::newRow("line break") << "start\n" << false;
    QTest::newRow("no-break space") << QStringLiteral("git\u00A0push") << false;
    QTest::newRow("control character") << QStringLiteral("start\u0001") << false;
    QTest::newRow("zero-width space") << QStringLiteral("start\u200B") << false;
}

void TestHelpTopics::topicNames()
{
    QFETCH(QString, topic);
    QFETCH(bool, isTopic);
    QCOMPARE(isHelpTopicName(topic), isTopic);
}

void TestHelpTopics::hintsSetTheTopic_data()
{
    // "tree" and "list" send the hint to the viewport of the data folder's tree or list view;
    // "window" sends it to the main window itself, as a highlighted menu entry does.
    QTest::addColumn<QString>("receiver"); // "tree", "list" or "window"
    QTest::addColumn<QString>("text");     // "<action>" stands for that action's hint
    QTest::addColumn<QString>("topic");
    // The hint text here is a control's own, so the topic is that control's designed name. An
    // action's hint gives the action's name whichever control carries it. An empty hint falls back
    // to "start".
    QTest::newRow("control under the mouse, by its designed name") << "tree" << "Folders of the data folder" << "ShellTreeView1";
    QTest::newRow("hint of an action, whatever the control") << "list" << "<gitaddSend>" << "gitaddSend";
    QTest::newRow("menu entry highlighted") << "window" << "<putFileLock>" << "putFileLock";
    QTest::newRow("empty hint") << "list" << "" << "start";
}

void TestHelpTopics::hintsSetTheTopic()
{
    QFETCH(QString, receiver);
    QFETCH(QString, text);
    QFETCH(QString, topic);
    TForm1* form = fixture_->start();
    QVERIFY(form);
    // A freshly started window follows "start" before any hint arrives.
    QCOMPARE(form->session().helpTopic, QStringLiteral("start"));
    // Hints are off in this install: they still lead the topic.
    QVERIFY(form->bottomBar().StatusBar1->isHidden());
    if (text.startsWith(QLatin1Char('<')))
        text = form->findChild<QAction*>(text.mid(1).chopped(1))->statusTip();
    // Guards against a row whose action name found no action, so the placeholder itself is never
    // sent as a hint.
    QVERIFY(!text.startsWith(QLatin1Char('<')));
    // The tree and list rows send to the viewport, a child of the view, so the expected topic
    // ShellTreeView1 is not the receiver's own name.
    QObject* to = receiver == QLatin1String("tree")   ? static_cast<QObject*>(form->workPage().ShellTreeView1->viewport())
                  : receiver == QLatin1String("list") ? static_cast<QObject*>(form->workPage().ShellListView1->viewport())
                                                      : static_cast<QObject*>(form);
    // A stale message is put up first, so the final check proves the hint replaced it. The empty
    // hint clears "old" too.
    form->bottomBar().StatusBar1->showMessage(QStringLiteral("old"));
    hint(to, text);
    QCOMPARE(form->session().helpTopic, topic);
    // The hint reaches the status bar's message even though the bar is hidden.
    QCOMPARE(form->bottomBar().StatusBar1->currentMessage(), text);
}

void TestHelpTopics::mouseOverControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("topic");
    QTest::newRow("currFolder") << "currFolder" << "currFolder";
    QTest::newRow("creditsval") << "creditsval" << "creditsval";
    QTest::newRow("status bar") << "StatusBar1" << "start";
    QTest::newRow("a panel of the Manage page") << "Panel12" << "tsManage2";
    QTest::newRow("the Log page's buttons") << "Panel3" << "tsLog";
    QTest::newRow("the pages") << "PageControl1" << "PageControl1";
}

void TestHelpTopics::mouseOverControls()
{
    QFETCH(QString, control);
    QFETCH(QString, topic);
    TForm1* form = fixture_->start();
    QVERIFY(form);
    auto* widget = form->findChild<QWidget*>(control);
    QVERIFY(widget);
    // An unrelated topic is set first, so reaching the expected topic proves the enter set it.
    setHelpTopic(QStringLiteral("elsewhere"));
    enter(widget);
    QCOMPARE(form->session().helpTopic, topic);
    // Reset again, so the move event alone has to set the topic.
    setHelpTopic(QStringLiteral("elsewhere"));
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
    QCOMPARE(form->session().helpTopic, topic);
}

void TestHelpTopics::startViewerBeforeAndAfterLogin()
{
    TForm1* form = fixture_->startShown();
    QVERIFY(form);
    setHelpTopic(QStringLiteral("elsewhere"));
    // The pointer is entered on the viewer's viewport, the child that receives mouse events, yet
    // the topic is the viewer's.
    enter(form->infoPage().start->viewport());
    QCOMPARE(form->session().helpTopic, QStringLiteral("start"));
    pressF1(form->infoPage().start);
    // The list of shown pages starts empty for each test, so exactly one page is expected here.
    QCOMPARE(WindowFixture::helpPagesShown(), QStringList{pageOf(QStringLiteral("start"))});

    QVERIFY(fixture_->login());
    enter(form->infoPage().start->viewport());
    QCOMPARE(form->session().helpTopic, QStringLiteral("tsStart"));
    pressF1(form->infoPage().start);
    // The list keeps the earlier "start" page, so only its last entry is checked.
    QCOMPARE(WindowFixture::helpPagesShown().last(), pageOf(QStringLiteral("tsStart")));
}

void TestHelpTopics::statusBarHiddenAndShownByDoubleClicks()
{
    // Both hint settings are on, so the status bar is visible at start; with the default settings
    // it is hidden.
    QVERIFY(fixture_->setIni(QStringLiteral("[System]\nShowHints=1\nShowStatusHints=1\n")));
    TForm1* form = fixture_->startShown();
    QVERIFY(form);
    QVERIFY(form->bottomBar().StatusBar1->isVisible());
    QTest::mouseDClick(form->bottomBar().StatusBar1, Qt::LeftButton);
    QVERIFY(!form->bottomBar().StatusBar1->isVisible());
    // The second double-click goes to the bottom bar itself, a third of its width in and 2 pixels
    // down, since the hidden status bar can no longer take clicks.
    QTest::mouseDClick(&form->bottomBar(), Qt::LeftButton, Qt::NoModifier, QPoint(form->bottomBar().width() / 3, 2));
    QVERIFY(form->bottomBar().StatusBar1->isVisible());
}

void TestHelpTopics::chosenPageSetsTopicHintAndControls()
{
    TForm1* form = fixture_->startLoggedIn();
    QVERIFY(form);
    form->show();
    // The token field is unmasked first, so the later Password check proves that choosing a page
    // masks it again.
    form->managePage().gitlabApiToken1->setEchoMode(QLineEdit::Normal);

    WindowFixture::choosePage(*form, &form->logPage());
    QCOMPARE(form->PageControl1->currentWidget(), &form->logPage());
    QCOMPARE(form->session().helpTopic, QStringLiteral("tsLog"));
    // The chosen page's status tip becomes the status bar message.
    QCOMPARE(form->bottomBar().StatusBar1->currentMessage(), form->logPage().statusTip());
    QCOMPARE(form->managePage().gitlabApiToken1->echoMode(), QLineEdit::Password);
    // FileDateTime is hidden on the Log page and shown again on the work page.
    QVERIFY(form->FileDateTime->isHidden());

    WindowFixture::choosePage(*form, &form->workPage());
    QCOMPARE(form->session().helpTopic, QStringLiteral("tsData"));
    QVERIFY(!form->FileDateTime->isHidden());

    // A page the program switches to is followed as well.
    setHelpTopic(QStringLiteral("elsewhere"));
    // setCurrentWidget is the call a program uses, not the user's tab click, and the topic still
    // follows it.
    form->PageControl1->setCurrentWidget(&form->managePage());
    QCOMPARE(form->session().helpTopic, QStringLiteral("tsManage2"));

    // The keyboard chooses pages too.
    form->PageControl1->tabBar()->setFocus();
    // Which page Left reaches depends on the tab order. So the topic is compared with that page's
    // object name, which is what a chosen page sets as the topic.
    QTest::keyClick(form->PageControl1->tabBar(), Qt::Key_Left);
    QCOMPARE(form->session().helpTopic, form->PageControl1->currentWidget()->objectName());
}

void TestHelpTopics::f1OpensHelpOncePerPress()
{
    TForm1* form = fixture_->startShown();
    QVERIFY(form);
    setHelpTopic(QStringLiteral("ShellTreeView1"));
    pressF1(form->workPage().ShellTreeView1);
    QCOMPARE(WindowFixture::helpPagesShown(), QStringList{pageOf(QStringLiteral("ShellTreeView1"))});
    // The topic of the moment of F1 is kept in savedHelpTopic.
    QCOMPARE(savedHelpTopic, QStringLiteral("ShellTreeView1"));
    // The page opens in the program's own help viewer.
    QVERIFY(Form6->isVisible());

    // Held down: the repeats open nothing.
    for (int i = 0; i < 5; ++i)
        pressF1(form->workPage().ShellTreeView1, true);
    // Five auto-repeated presses add nothing to the single page already shown.
    QCOMPARE(WindowFixture::helpPagesShown().size(), 1);
    releaseF1(form->workPage().ShellTreeView1);
    // After the release, a new press counts again and opens a second page.
    pressF1(form->workPage().ShellTreeView1);
    QCOMPARE(WindowFixture::helpPagesShown().size(), 2);

    // In the help viewer itself, too: the topic the main window follows.
    pressF1(Form6->HtmlViewer1);
    QCOMPARE(WindowFixture::helpPagesShown().size(), 3);
}

void TestHelpTopics::f1OnlyInTheProgramsWindows()
{
    TForm1* form = fixture_->startShown();
    QVERIFY(form);

    // A window nobody registered (another dialog, a test's own window) does not react.
    QWidget stranger;
    // The field is owned by the stranger window, which is destroyed at the end of the test.
    auto* field = new QLineEdit(&stranger);
    pressF1(field);
    QVERIFY(WindowFixture::helpPagesShown().isEmpty());

    // A companion window with its own topic: F1 there opens the topic the main window follows,
    // which the hints of the window's controls set as the main window's do.
    field->setObjectName(QStringLiteral("searchval"));
    field->setToolTip(QStringLiteral("enter text that you want to search for"));
    // With no button, only F1 and the hints of the window's controls are wired. "searchdlg" is the
    // window's own topic.
    installWindowHelp(&stranger, nullptr, QStringLiteral("searchdlg"));
    // Installing the help copies each control's tooltip into its status tip, so the tooltip text
    // can act as a hint.
    QCOMPARE(field->statusTip(), field->toolTip());
    // The hint gives the control's name as the topic, so F1 opens "searchval" and not the window's
    // own "searchdlg".
    hint(field, field->statusTip());
    pressF1(field);
    QCOMPARE(WindowFixture::helpPagesShown(), QStringList{pageOf(QStringLiteral("searchval"))});
    QCOMPARE(form->session().helpTopic, QStringLiteral("searchval"));

    // A popup menu of the main window belongs to it.
    setHelpTopic(QStringLiteral("GitPush"));
    form->workPage().FoldersMenu->popup(form->mapToGlobal(QPoint(10, 10)));
    pressF1(form->workPage().FoldersMenu);
    // The menu is hidden before the comparison, so a failure does not leave the popup open for the
    // next test.
    form->workPage().FoldersMenu->hide();
    QCOMPARE(WindowFixture::helpPagesShown().last(), pageOf(QStringLiteral("GitPush")));
}

void TestHelpTopics::helpButtonOfACompanionWindow()
{
    TForm1* form = fixture_->start();
    QVERIFY(form);
    // One call sets the topic and opens its page, as a companion window's help button does.
    openHelpTopic(QStringLiteral("hashtagcapture"));
    QCOMPARE(form->session().helpTopic, QStringLiteral("hashtagcapture"));
    QCOMPARE(WindowFixture::helpPagesShown(), QStringList{pageOf(QStringLiteral("hashtagcapture"))});
}

void TestHelpTopics::f1HeldInACompanionWindowOpensOnce()
{
    TForm1* form = fixture_->start();
    QVERIFY(form);
    QWidget window;
    auto* button = new QToolButton(&window);
    auto* field = new QLineEdit(&window);
    installWindowHelp(&window, button, QStringLiteral("searchdlg"));
    window.show();
    // The window must be active before the field can take focus and receive the simulated keys.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    const auto key = [field](bool press, bool repeat) {
        // QTest::simulateEvent sends a press or a release for F1. The repeat flag marks
        // auto-repeated presses.
        QTest::simulateEvent(field, press, Qt::Key_F1, Qt::NoModifier, QString(), repeat);
    };
    const auto opened = [] { return WindowFixture::helpPagesShown().size(); };
    key(true, false);
    for (int i = 0; i < 4; ++i)
        key(true, true);
    // One press, four repeats, then the release: only the first press opens a page.
    key(false, false);
    QCOMPARE(opened(), 1);
    key(true, false);
    QCOMPARE(opened(), 2);
    // The help button opens the window's own topic, "searchdlg", unlike F1, which opens the topic
    // the main window follows.
    button->click();
    QCOMPARE(opened(), 3);
    QCOMPARE(WindowFixture::helpPagesShown().last(), pageOf(QStringLiteral("searchdlg")));
}

void TestHelpTopics::titleBarHelpOpensTheActiveWindowsTopic()
{
    TForm1* form = fixture_->startShown();
    QVERIFY(form);
    // Qt tells every window that context help begins; two of them show the title bar's button.
    const Qt::WindowFlags flags = Qt::Dialog | Qt::WindowContextHelpButtonHint;
    QWidget search(nullptr, flags);
    QWidget launcher(nullptr, flags);
    installWindowHelp(&search, nullptr, QStringLiteral("searchdlg"));
    installWindowHelp(&launcher, nullptr, QStringLiteral("shortcutlaunch"));
    search.show();
    launcher.show();
    // The launcher is made the active window. Its topic, not the search window's, is the one
    // expected.
    launcher.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&launcher));
    QWhatsThis::enterWhatsThisMode();
    // Context-help mode is left at once; no click on a control is needed.
    QVERIFY(!QWhatsThis::inWhatsThisMode());
    // Exactly one page opens, even though both windows are told that context help begins.
    QCOMPARE(WindowFixture::helpPagesShown(), QStringList{pageOf(QStringLiteral("shortcutlaunch"))});
}

void TestHelpTopics::f1OverAMessage_data()
{
    QTest::addColumn<QString>("key"); // of the message on screen
    QTest::addColumn<bool>("opens");
    // extrahelp.txt lists msg088 and msg089, so the message with key msg089 has a help page and
    // msg042 has none.
    QTest::newRow("listed in extrahelp.txt") << "msg089" << true;
    QTest::newRow("not listed") << "msg042" << false;
}

void TestHelpTopics::f1OverAMessage()
{
    QFETCH(QString, key);
    QFETCH(bool, opens);
    QVERIFY(install_->writeExeFile(QStringLiteral("extrahelp.txt"), "msg088\nmsg089\n"));
    TForm1* form = fixture_->start();
    QVERIFY(form);
    // A stay-on-top message window owned by the main window. F1 is pressed in its text field.
    TstayOnTop message(form);
    // The key of the last translated text tells which message is on screen. It is cleared straight
    // after F1, so no later code sees it.
    Translations::current().lastTranslatedKey = key;
    pressF1(message.Memo1);
    Translations::current().lastTranslatedKey.clear();
    // A message's help opens in the desktop's browser, as "url " plus the help site and the key,
    // without the export suffix. It never opens in the help viewer.
    QCOMPARE(desktop_->opened, opens ? QStringList{QStringLiteral("url ") + kHelp + key} : QStringList{});
    // The topic becomes the message key only when the message has help; otherwise it stays
    // "start".
    QCOMPARE(form->session().helpTopic, opens ? key : QStringLiteral("start"));
    QVERIFY(WindowFixture::helpPagesShown().isEmpty());
    // When the message closes, the topic of the moment of F1 comes back.
    restoreHelpTopic();
    QCOMPARE(form->session().helpTopic, QStringLiteral("start"));
}

void TestHelpTopics::withoutHelpSiteNothingOpens()
{
    // An empty HelpSite turns every help page off.
    QVERIFY(fixture_->setIni(QStringLiteral("[System]\nHelpSite=\n")));
    TForm1* form = fixture_->startShown();
    QVERIFY(form);
    pressF1(form->workPage().ShellTreeView1);
    QVERIFY(WindowFixture::helpPagesShown().isEmpty());
    QVERIFY(desktop_->opened.isEmpty());
    // No help page was viewed, so none is reported.
    QCOMPARE(form->session().reportedHelpPages, QString());
    QTRY_VERIFY(!usageEventsPending()); // usage events leave without holding anything up
    // One event reached the service, the one the program sends at start. F1 added none.
    QCOMPARE(analytics_->requestCount(QStringLiteral("e")), 1); // the start's own event
}

void TestHelpTopics::firstViewOfAPageIsReportedOnce()
{
    TForm1* form = fixture_->start();
    QVERIFY(form);
    // The same page is opened twice and then the same topic on another base, which counts as a
    // different page.
    form->helpTopics().showHelpPage(kHelp, QStringLiteral("gitpush"));
    form->helpTopics().showHelpPage(kHelp, QStringLiteral("gitpush"));
    form->helpTopics().showHelpPage(QStringLiteral("https://help.example.com/saas/"), QStringLiteral("gitpush"));
    // Three events arrive: the start's own event and one for each of the two distinct pages. The
    // repeated view is not reported.
    QTRY_COMPARE(analytics_->requestCount(QStringLiteral("e")), 3);
    const QList<RecordedRequest> events = analytics_->requests(QStringLiteral("e"));
    QCOMPARE(helpPageOf(events.at(1)), QStringLiteral("help.example.com/gitpush"));
    QVERIFY(events.at(1).bodyText().contains(QLatin1String("\"event\":\"desktop_app_help_view\"")));
    QCOMPARE(helpPageOf(events.at(2)), QStringLiteral("help.example.com/saas/gitpush"));
    // Reported pages are kept as one string, each name led by a comma, in the order they were
    // first viewed.
    QCOMPARE(form->session().reportedHelpPages, QStringLiteral(",help.example.com/gitpush,help.example.com/saas/gitpush"));
    // Every call opens the viewer; only the reporting happens once.
    QCOMPARE(WindowFixture::helpPagesShown().size(), 3);
}

QTEST_MAIN(TestHelpTopics)
#include "tst_helptopics.moc"
