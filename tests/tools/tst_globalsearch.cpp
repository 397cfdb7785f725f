// The global search over a test host and the fake service: the reply split into hits, the Kanban
// message, the file a hit names, the request with the member's text as typed, error replies, and
// the window's list, keys and placing.
#include "tests/support/FakeService.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShippedEnglish.h"
#include "tests/tools/AskForHelp.h"
#include "tests/tools/TestToolsHost.h"
#include "tools/GlobalSearch.h"
#include "tools/TForm5.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

class TestGlobalSearch : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void splitReply_data();
    void splitReply();
    void kanbanMessage_data();
    void kanbanMessage();
    void fileHitPath_data();
    void fileHitPath();
    void sendsTheTextAsTyped_data();
    void sendsTheTextAsTyped();
    void blankTextSendsNothing_data();
    void blankTextSendsNothing();
    void errorReplyHidesTheList();
    void openFileHit_data();
    void openFileHit();
    void openKanbanHit();
    void enterSearchesFromAnyControl();
    void comesUpCentredOnTheMainWindow();
    void help_data();
    void help();

private:
    [[nodiscard]] QStringList shownHits() const;

    std::unique_ptr<FakeService> api_;
    std::unique_ptr<ShippedEnglish> english_;
    std::unique_ptr<InstalledDialogs> dialogs_;
    std::unique_ptr<TestToolsHost> host_;
    std::unique_ptr<TForm5> window_;
};

void TestGlobalSearch::init()
{
    api_ = std::make_unique<FakeService>();
    QVERIFY(api_->isListening());
    english_ = std::make_unique<ShippedEnglish>();
    QVERIFY(english_->loaded());
    dialogs_ = std::make_unique<InstalledDialogs>();
    host_ = std::make_unique<TestToolsHost>();
    host_->signIn(api_->baseUrl(), QStringLiteral("acme"), QStringLiteral("ann"), QStringLiteral("tok-9"));
    host_->settingsValues.workFolderRoot = QStringLiteral("/srv/data/");
    window_ = std::make_unique<TForm5>(*host_);
}

void TestGlobalSearch::cleanup()
{
    window_.reset();
    host_.reset();
    dialogs_.reset();
    english_.reset();
    api_.reset();
}

QStringList TestGlobalSearch::shownHits() const
{
    QStringList hits;
    for (int row = 0; row < window_->results->count(); ++row)
        hits.append(window_->results->item(row)->text());
    return hits;
}

// Each row pairs a raw reply with the hits it must split into. Commas separate hits outside
// quotes, and blanks are kept. A doubled quote inside quotes stands for one quote. The "text after
// a closing quote" row expects "\"a\"b" to give "ab", so the quotes are dropped and the rest is
// joined.
void TestGlobalSearch::splitReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("hits");
    QTest::newRow("two") << QStringLiteral("a,b") << QStringList{"a", "b"};
    QTest::newRow("blanks belong to the hits") << QStringLiteral(" a , b") << QStringList{" a ", " b"};
    QTest::newRow("quoted hit with blanks") << QStringLiteral("\" a , b\"") << QStringList{" a , b"};
    QTest::newRow("quoted hit with a comma") << QStringLiteral("\"x,y\",z") << QStringList{"x,y", "z"};
    QTest::newRow("doubled quote is one") << QStringLiteral("\"say \"\"hi\"\"\"") << QStringList{"say \"hi\""};
    QTest::newRow("quote inside an unquoted hit stays") << QStringLiteral("a\"b,c") << QStringList{"a\"b", "c"};
    QTest::newRow("text after a closing quote stays") << QStringLiteral("\"a\"b,c") << QStringList{"ab", "c"};
    QTest::newRow("unclosed quote runs to the end") << QStringLiteral("\"a,b") << QStringList{"a,b"};
    // A null reply gives no hits at all, while "a," and ",," give empty hits. So only a wholly
    // empty reply counts as no result.
    QTest::newRow("empty reply") << QString() << QStringList{};
    QTest::newRow("no comma: one hit") << QStringLiteral("(proj)/notes on x.txt") << QStringList{"(proj)/notes on x.txt"};
    QTest::newRow("final comma gives an empty hit") << QStringLiteral("a,") << QStringList{"a", ""};
    QTest::newRow("empty hits between") << QStringLiteral(",,") << QStringList{"", "", ""};
    // The hit may hold a line break, a backslash and non-ASCII text. The splitter must pass them
    // through as plain characters.
    QTest::newRow("line breaks and non-ASCII") << QStringLiteral("KB:Grüße=a\nb,\\x") << QStringList{"KB:Grüße=a\nb", "\\x"};
}

void TestGlobalSearch::splitReply()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, hits);
    QCOMPARE(splitSearchReply(reply), hits);
}

// A hit that starts with "KB:" becomes the text of the message box. The expected messages show
// that "%29" becomes a comma. The first "=" ends the group and each later "=" starts another "Card
// Title" block. Any further "KB:" marker is dropped.
void TestGlobalSearch::kanbanMessage_data()
{
    QTest::addColumn<QString>("hit");
    QTest::addColumn<QString>("message");
    QTest::newRow("group and title with commas") << QStringLiteral("KB:Team%29A=Fix%29 login")
                                                 << QStringLiteral("Go to this Kanban group: Team,A\n\nCard Title: \nFix, login");
    QTest::newRow("every marker goes") << QStringLiteral("KB:a=b=KB:c")
                                       << QStringLiteral("Go to this Kanban group: a\n\nCard Title: \nb\n\nCard Title: \nc");
    // Without "=" only the group line appears and no "Card Title" block follows.
    QTest::newRow("no title") << QStringLiteral("KB:Only group") << QStringLiteral("Go to this Kanban group: Only group");
}

void TestGlobalSearch::kanbanMessage()
{
    QFETCH(QString, hit);
    QFETCH(QString, message);
    QCOMPARE(kanbanHitMessage(hit), message);
}

// Hits are paths relative to the work folder root "/srv/data/". Runs of slashes collapse and ".."
// is resolved. A path that resolves to the root itself or outside it gives an empty string.
void TestGlobalSearch::fileHitPath_data()
{
    QTest::addColumn<QString>("hit");
    QTest::addColumn<QString>("path"); // empty: not followed
    QTest::newRow("file below") << QStringLiteral("(proj)/sub/File.TXT") << QStringLiteral("/srv/data/(proj)/sub/File.TXT");
    QTest::newRow("doubled slashes") << QStringLiteral("(proj)//sub///a b.txt") << QStringLiteral("/srv/data/(proj)/sub/a b.txt");
    QTest::newRow("backslash is a name character") << QStringLiteral("(p)/a\\b") << QStringLiteral("/srv/data/(p)/a\\b");
    QTest::newRow(".. inside stays below") << QStringLiteral("(p)/x/../y.txt") << QStringLiteral("/srv/data/(p)/y.txt");
    // "(p)/../../etc/passwd" resolves to "/etc/passwd", which is above "/srv/data/", so it is
    // refused.
    QTest::newRow(".. climbing out") << QStringLiteral("(p)/../../etc/passwd") << QString();
    QTest::newRow("the data folder itself") << QStringLiteral("(p)/..") << QString();
    // "(p)/../../data2/x" resolves to "/srv/data2/x". That string starts with "/srv/data" but is
    // not below "/srv/data/", so a plain prefix check on the root without its slash would wrongly
    // accept it.
    QTest::newRow("a sibling with the same start") << QStringLiteral("(p)/../../data2/x") << QString();
}

// The root is passed with its trailing slash, the same as workFolderRoot set in init.
void TestGlobalSearch::fileHitPath()
{
    QFETCH(QString, hit);
    QFETCH(QString, path);
    QCOMPARE(::fileHitPath(QStringLiteral("/srv/data/"), hit), path);
}

// Each row has blanks, quotes, backslashes, a tab or non-ASCII text. The search field must send
// them unchanged and untrimmed.
void TestGlobalSearch::sendsTheTextAsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("leading blank kept") << QStringLiteral(" x");
    QTest::newRow("quotes and backslashes") << QStringLiteral("say \"hi\" to C:\\temp\\");
    QTest::newRow("non-ASCII and a tab") << QStringLiteral("Grüße\tZoë ");
}

// The default reply answers every generalSearch request. It also checks that a successful search
// splits the reply into the list and shows the list.
void TestGlobalSearch::sendsTheTextAsTyped()
{
    QFETCH(QString, text);
    api_->setDefault(QStringLiteral("generalSearch"), FakeReply::text(QStringLiteral("(p)/a.txt,KB:G=T")));
    window_->searchval->setText(text);
    window_->doSearchClick();
    const RecordedRequest sent = api_->lastRequest(QStringLiteral("generalSearch"));
    QCOMPARE(sent.method, QByteArray("POST"));
    // "tok-9" is the token passed to signIn in init. The request carries it as its authorization.
    QCOMPARE(sent.authorization(), QStringLiteral("tok-9"));
    const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
    // The JSON body must hold exactly one key, so no other field may be added beside "srch".
    QCOMPARE(body.keys(), QStringList{QStringLiteral("srch")});
    QCOMPARE(body.value(QStringLiteral("srch")).toString(), text);
    QCOMPARE(shownHits(), (QStringList{"(p)/a.txt", "KB:G=T"}));
    QVERIFY(!window_->results->isHidden());
}

// Text made only of whitespace counts as blank, including tabs, carriage returns and line breaks.
void TestGlobalSearch::blankTextSendsNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("   ");
    QTest::newRow("line breaks and tabs") << QStringLiteral("\t\r\n ");
}

// A stale item is added first to prove that a blank search still clears the list. The list stays
// visible, and requestCount() over all endpoints stays zero, so nothing reaches the service.
void TestGlobalSearch::blankTextSendsNothing()
{
    QFETCH(QString, text);
    window_->results->addItem(QStringLiteral("from before"));
    window_->searchval->setText(text);
    window_->doSearchClick();
    QCOMPARE(window_->results->count(), 0);
    QVERIFY(!window_->results->isHidden());
    QCOMPARE(api_->requestCount(), 0);
}

// Queued replies are used in order, one per search. The first two searches get the error texts and
// the third gets "hit". After that the default reply set further down takes over.
void TestGlobalSearch::errorReplyHidesTheList()
{
    api_->enqueue(QStringLiteral("generalSearch"), FakeReply::text(QStringLiteral("Error: search is down")));
    api_->enqueue(QStringLiteral("generalSearch"), FakeReply::text(QStringLiteral("Error: still down")));
    api_->enqueue(QStringLiteral("generalSearch"), FakeReply::text(QStringLiteral("hit")));
    window_->searchval->setText(QStringLiteral("x"));
    // The reply text itself is shown in an OK box, and the list is emptied and hidden.
    dialogs_->expectBox(TextMatch::exact(QStringLiteral("Error: search is down")), DlgButton::Ok).buttons({DlgButton::Ok});
    window_->doSearchClick();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(window_->results->isHidden());
    QCOMPARE(window_->results->count(), 0);
    // Another error leaves it hidden; the next search that succeeds shows it again.
    dialogs_->expectBox(TextMatch::exact(QStringLiteral("Error: still down")), DlgButton::Ok);
    window_->doSearchClick();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(window_->results->isHidden());
    window_->doSearchClick();
    QVERIFY(!window_->results->isHidden());
    QCOMPARE(shownHits(), QStringList{QStringLiteral("hit")});
    // Only "rror:" written so counts as an error: other replies are hits.
    api_->setDefault(QStringLiteral("generalSearch"), FakeReply::text(QStringLiteral("ERROR - no,rror")));
    window_->doSearchClick();
    QCOMPARE(shownHits(), (QStringList{"ERROR - no", "rror"}));
}

// repoRoot is what the host reports as the repository holding the file. Moves are the folder and
// selection steps the host records for the main window.
void TestGlobalSearch::openFileHit_data()
{
    QTest::addColumn<QString>("hit");
    QTest::addColumn<QString>("repoRoot");
    QTest::addColumn<QStringList>("moves");
    // Inside the repository the host is sent to the file's folder and then selects the file by
    // name.
    QTest::newRow("file in a repository")
        << QStringLiteral("(proj)/sub/file.txt") << QStringLiteral("/srv/data/(proj)/")
        << QStringList{QStringLiteral("folder /srv/data/(proj)/sub/"), QStringLiteral("select file.txt")};
    QTest::newRow("file outside every repository: the folder only")
        << QStringLiteral("(loose)/a.txt") << QStringLiteral("/srv/data/(proj)/")
        << QStringList{QStringLiteral("folder /srv/data/(loose)/")};
    // With no repository the folder is the work folder root, because "(top).txt" lies directly in
    // it.
    QTest::newRow("file at the top of the data folder")
        << QStringLiteral("(top).txt") << QString() << QStringList{QStringLiteral("folder /srv/data/")};
    // repoRoot "/" would hold any path. An empty move list therefore shows that the escape check
    // refuses the hit before any repository match.
    QTest::newRow("climbing out: nothing") << QStringLiteral("(p)/../../../etc/passwd") << QStringLiteral("/")
                                           << QStringList{};
}

// The hit is put in the list and selected directly, so this runs without a search. Opening a file
// hit must show no dialog.
void TestGlobalSearch::openFileHit()
{
    QFETCH(QString, hit);
    QFETCH(QString, repoRoot);
    QFETCH(QStringList, moves);
    host_->repoRoot = repoRoot;
    window_->results->addItem(hit);
    window_->results->setCurrentRow(0);
    window_->resultsClick();
    QCOMPARE(host_->moves, moves);
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestGlobalSearch::openKanbanHit()
{
    // The whole reply is one quoted hit holding a comma-free "%29" and doubled quotes. So the list
    // must show exactly one hit with single quotes.
    api_->setDefault(QStringLiteral("generalSearch"), FakeReply::text(QStringLiteral("\"KB:Ops%29Web=Call \"\"Ann\"\"\"")));
    window_->searchval->setText(QStringLiteral("Ann"));
    window_->doSearchClick();
    QCOMPARE(shownHits(), QStringList{QStringLiteral("KB:Ops%29Web=Call \"Ann\"")});
    // Only a hit that is selected opens.
    window_->resultsClick();
    QVERIFY(dialogs_->calls().isEmpty());
    // The box text is the kanbanHitMessage result for that hit: "Ops%29Web" becomes the group
    // "Ops,Web" and the rest becomes the card title.
    dialogs_->expectBox(TextMatch::exact(QStringLiteral("Go to this Kanban group: Ops,Web\n\nCard Title: \nCall \"Ann\"")),
                        DlgButton::Ok)
        .buttons({DlgButton::Ok});
    // The window is shown so that a real mouse click can land on the row's rectangle in the list
    // viewport. The click selects the row and opens it in one go.
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    const QRect row = window_->results->visualItemRect(window_->results->item(0));
    QTest::mouseClick(window_->results->viewport(), Qt::LeftButton, {}, row.center());
    VERIFY_DIALOGS_DONE(*dialogs_);
    // A Kanban hit only shows its message. It must not move the main window to any folder.
    QVERIFY(host_->moves.isEmpty());
}

// The request count checks that Return in the field and Enter in the list each start exactly one
// search.
void TestGlobalSearch::enterSearchesFromAnyControl()
{
    api_->setDefault(QStringLiteral("generalSearch"), FakeReply::text(QStringLiteral("one,two")));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    window_->searchval->setText(QStringLiteral("term"));
    window_->searchval->setFocus();
    QTest::keyClick(window_->searchval, Qt::Key_Return);
    QCOMPARE(api_->requestCount(QStringLiteral("generalSearch")), 1);
    QCOMPARE(shownHits(), (QStringList{"one", "two"}));
    window_->results->setFocus();
    QTest::keyClick(window_->results, Qt::Key_Enter);
    QCOMPARE(api_->requestCount(QStringLiteral("generalSearch")), 2);
    // Other keys reach the field.
    QTest::keyClicks(window_->searchval, QStringLiteral("s"));
    QCOMPARE(window_->searchval->text(), QStringLiteral("terms"));
}

void TestGlobalSearch::comesUpCentredOnTheMainWindow()
{
    // The host's main window frame is what bringToFront centres on. Its centre is (500, 370).
    host_->frame = QRect(150, 120, 700, 500);
    window_->bringToFront();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // A tolerance of two pixels allows for rounding when half of an odd frame size is taken.
    QVERIFY((window_->frameGeometry().center() - host_->frame.center()).manhattanLength() <= 2);
    // Brought to the front again while shown, it stays where the member put it.
    window_->move(window_->pos() + QPoint(40, 30));
    const QPoint moved = window_->pos();
    window_->bringToFront();
    QCOMPARE(window_->pos(), moved);
}

// helpWays fills the data table, including the byKey column fetched below.
void TestGlobalSearch::help_data()
{
    helpWays();
}

void TestGlobalSearch::help()
{
    QFETCH(bool, byKey);
    // The member's mouse rests over a control of the window.
    host_->help.topic = QStringLiteral("results");
    // The expected title ends with a blank, so the title must be kept exactly as it is.
    QCOMPARE(window_->windowTitle(), QStringLiteral("Global Search "));
    QVERIFY(askForHelp(*window_, window_->searchval, window_->helpButton, byKey));
    // By key, help follows the control under the mouse, here "results". The help button instead
    // opens the window's own topic "searchdlg".
    QCOMPARE(host_->helpTopics, QStringList{byKey ? QStringLiteral("results") : QStringLiteral("searchdlg")});
}

QTEST_MAIN(TestGlobalSearch)
#include "tst_globalsearch.moc"
