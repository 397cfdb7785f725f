// The organisation-code window opened from the organisation label and from the login of the real
// main window, and the report buttons of the Manage page: what a member sees, through the window.
#include "admin/window/ManagePage.h"
#include "admin/window/TForm3.h"
#include "core/window/BottomBar.h"
#include "core/window/TForm1.h"
#include "core/Translations.h"
#include "tests/admin/OrgCodeFill.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

class TestAdminWindow : public QObject, public WindowTest {
    Q_OBJECT

private slots:
    void cleanup() { dropFixture(); }

    void labelOpensTheWindowAfterLogin();
    void labelBeforeLogin();
    void loginWithoutCodeOpensTheWindow();
    void codesThatCannotBeSavedAreTold();
    void reportButtonsOfTheManagePage();
};

// A logged-in start with three codes, then a double click on the organisation label: the first
// code typed is refused and the window stays, and the second one is accepted. The test then checks
// the session, the label, its tooltip and the order of codes saved in the file.
void TestAdminWindow::labelOpensTheWindowAfterLogin()
{
    WindowOptions options;
    // With CountRepo=1 in the ini, the login is expected to ask countOrgRepo about the code in use
    // and to report the reply.
    options.ini = QStringLiteral("[System]\nCountRepo=1\n");
    // The codes file as the fixture writes it; the first entry, acme, is the one the login uses.
    options.orgCodes = "acme,beta,gamma\n";
    QVERIFY(makeFixture(options));
    // Worked example: the reply "owner,2" becomes message msg155d formatted with the code acme and
    // the count 2.
    api_->setDefault(QStringLiteral("countOrgRepo"), FakeReply::text(QStringLiteral("owner,2")));
    TForm1* form = fixture_->startLoggedIn();
    QVERIFY(form);
    // The login told the member about the organisation in use.
    QCOMPARE(api_->lastRequest(QStringLiteral("countOrgRepo")).params, QStringList{QStringLiteral("acme")});
    QVERIFY(dialogs_->shown(trFmt(QStringLiteral("msg155d"), {QStringLiteral("acme"), QStringLiteral("2")})));
    // Only the messages shown after the login take part in the comparison of the whole message
    // list below.
    dialogs_->clearRecord();

    // The two replies are consumed in order, so the first Button1 click gets msg079z and the
    // second gets msg080. The countOrgRepo default is swapped so that the count after the change
    // answers "member,0".
    api_->enqueue(QStringLiteral("checkOrSetOrgNameOwner"), FakeReply::text(QStringLiteral("msg079z")));
    api_->enqueue(QStringLiteral("checkOrSetOrgNameOwner"), FakeReply::text(QStringLiteral("msg080")));
    api_->setDefault(QStringLiteral("countOrgRepo"), FakeReply::text(QStringLiteral("member,0")));
    // Each then() answers one showing of the modal window named Form3, in the order they are
    // queued; acted() and unanswered() tell afterwards how many ran and how many were left over.
    ModalAnswer answer(QStringLiteral("Form3"));
    QString shownCode;
    QString helpText;
    QString hintAfterRefusal;
    // The first showing records what the window offers before anything is typed: the current code
    // and the help label's text.
    answer.then([&](QDialog& dialog) {
        auto& w = static_cast<TForm3&>(dialog);
        shownCode = w.orgnames->currentText();
        helpText = w.orgcodehelp->text();
        fillIn(w, QStringLiteral("zeta"), QStringLiteral("Ann Lee"));
        w.Button1->click(); // refused: the window stays
    });
    // Reading the label's tooltip here catches its state between the refusal and the accepted
    // code, which differs from the final msg155b.
    answer.then([&](QDialog& dialog) {
        auto& w = static_cast<TForm3&>(dialog);
        hintAfterRefusal = form->bottomBar().org->toolTip();
        // A code used before, typed rather than picked from the list.
        w.orgnames->setCurrentText(QStringLiteral("gamma"));
        w.Button1->click();
    });

    // Both queued answers run inside this double click, because the window is modal; every check
    // below sees the finished exchange.
    QTest::mouseDClick(form->bottomBar().org, Qt::LeftButton);

    QCOMPARE(answer.acted(), 2);
    QCOMPARE(answer.unanswered(), 0);
    QCOMPARE(shownCode, QStringLiteral("acme"));
    QCOMPARE(helpText, ::tr(QStringLiteral("msg079a")));
    QCOMPARE(form->session().helpTopic, QStringLiteral("org"));
    QCOMPARE(hintAfterRefusal, ::tr(QStringLiteral("msg155")));
    QVERIFY(fixture_->logLines().contains(QStringLiteral("msg079z")));
    // The first request carries the code and full name as typed, and create 0 with fillIn's
    // default last argument. The login test passes 1 and sees create 1.
    QCOMPARE(api_->requests(QStringLiteral("checkOrSetOrgNameOwner")).constFirst().body,
             QByteArray(R"({"orgname":"zeta","fullownername":"Ann Lee","create":0})"));
    QCOMPARE(api_->lastRequest(QStringLiteral("checkOrSetOrgNameOwner")).authorization(), QStringLiteral("tok-1"));
    // The refusal reply is shown as it came, without translation, while the acceptance key msg080
    // is translated; last comes msg155g formatted with the new code.
    QCOMPARE(dialogs_->messages(), (QStringList{QStringLiteral("msg079z"), ::tr(QStringLiteral("msg080")),
                                                trFmt(QStringLiteral("msg155g"), {QStringLiteral("gamma")})}));
    QCOMPARE(api_->lastRequest(QStringLiteral("countOrgRepo")).params, QStringList{QStringLiteral("gamma")});
    QCOMPARE(form->session().orgName, QStringLiteral("gamma"));
    QCOMPARE(form->bottomBar().org->text(), QStringLiteral("gamma"));
    QCOMPARE(form->bottomBar().org->toolTip(), ::tr(QStringLiteral("msg155b")));
    // The chosen code comes first, so the next start opens it.
    QCOMPARE(readAll(install_->exeFile(QStringLiteral("orgname.txt"))), QByteArray("gamma,acme,beta\n"));
    VERIFY_NO_UNEXPECTED_REQUESTS(*api_);
}

// Before any login, a double click on the label is expected to show msg113 alone, open no window
// and send no request.
void TestAdminWindow::labelBeforeLogin()
{
    QVERIFY(makeFixture());
    TForm1* form = fixture_->startShown();
    QVERIFY(form);
    ModalAnswer answer(QStringLiteral("Form3"));

    QTest::mouseDClick(form->bottomBar().org, Qt::LeftButton);

    // The window would have been shown inside the double click.
    QCOMPARE(answer.unanswered(), 0);
    QCOMPARE(dialogs_->messages(), QStringList{::tr(QStringLiteral("msg113"))});
    QCOMPARE(api_->requestCount(), 0);
}

// With an empty codes file, the login itself is expected to show box msg155a, open the org help
// page and then the code window with an empty list. The typed code is sent with create 1, and
// after that the code is counted once, shown and saved.
void TestAdminWindow::loginWithoutCodeOpensTheWindow()
{
    WindowOptions options;
    options.orgCodes.clear();
    options.ini = QStringLiteral("[System]\nCountRepo=1\n");
    QVERIFY(makeFixture(options));
    api_->setDefault(QStringLiteral("checkOrSetOrgNameOwner"), FakeReply::text(QStringLiteral("msg080")));
    api_->setDefault(QStringLiteral("countOrgRepo"), FakeReply::text(QStringLiteral("owner,0")));
    // The box must carry caption msg155c and is answered with Ok; VERIFY_DIALOGS_DONE below fails
    // if it never appeared.
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg155a")), DlgButton::Ok).caption(TextMatch::key(QStringLiteral("msg155c")));
    ModalAnswer answer(QStringLiteral("Form3"));
    int listed = -1;
    answer.then([&](QDialog& dialog) {
        auto& w = static_cast<TForm3&>(dialog);
        listed = w.orgnames->count();
        // No full name is typed here, yet the body below carries fullownername "own".
        fillIn(w, QStringLiteral("Acme_1"), QString(), 1);
        w.Button1->click();
    });

    TForm1* form = fixture_->startLoggedIn();

    QVERIFY(form);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(answer.acted(), 1);
    QCOMPARE(listed, 0);
    QVERIFY(desktop_->opened.contains(QStringLiteral("url https://help.example.com/org")));
    QCOMPARE(api_->lastRequest(QStringLiteral("checkOrSetOrgNameOwner")).body,
             QByteArray(R"({"orgname":"Acme_1","fullownername":"own","create":1})"));
    // A single count request shows the count runs once, after the code is set, and not also before
    // the window opens.
    QCOMPARE(api_->requestCount(QStringLiteral("countOrgRepo")), 1);
    QVERIFY(dialogs_->shown(trFmt(QStringLiteral("msg155f"), {QStringLiteral("Acme_1")})));
    QCOMPARE(form->session().orgName, QStringLiteral("Acme_1"));
    QCOMPARE(form->bottomBar().org->text(), QStringLiteral("Acme_1"));
    // With no earlier codes, the file is expected to hold just the new code and a line end.
    QCOMPARE(readAll(install_->exeFile(QStringLiteral("orgname.txt"))), QByteArray("Acme_1\n"));
    VERIFY_NO_UNEXPECTED_REQUESTS(*api_);
}

// When orgname.txt cannot be written, the failure is shown and logged, but the chosen code still
// becomes the session's code for this run.
void TestAdminWindow::codesThatCannotBeSavedAreTold()
{
    WindowOptions options;
    options.orgCodes = "acme,beta\n";
    QVERIFY(makeFixture(options));
    TForm1* form = fixture_->startLoggedIn();
    QVERIFY(form);
    dialogs_->clearRecord();
    api_->setDefault(QStringLiteral("checkOrSetOrgNameOwner"), FakeReply::text(QStringLiteral("msg080")));
    api_->setDefault(QStringLiteral("countOrgRepo"), FakeReply::text(QStringLiteral("member,0")));
    ModalAnswer answer(QStringLiteral("Form3"));
    answer.then([&](QDialog& dialog) {
        auto& w = static_cast<TForm3&>(dialog);
        fillIn(w, QStringLiteral("beta"), QStringLiteral("Ann Lee"));
        w.Button1->click();
    });
    const QString path = install_->exeFile(QStringLiteral("orgname.txt"));
    // The expected text carries the file's full path and the system error text, formatted into
    // msg672.
    dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg672"), {path, QStringLiteral("File too large")})));
    {
        // A full disk beside the program.
        const FileSizeLimit full(0);
        // The limit holds only inside this block, so the later readAll of the file is not affected
        // by it.
        QVERIFY(full.ok());
        QTest::mouseDClick(form->bottomBar().org, Qt::LeftButton);
    }
    QCOMPARE(answer.acted(), 1);
    VERIFY_DIALOGS_DONE(*dialogs_);
    // The write failure is shown before the service's acceptance and the change message.
    QCOMPARE(dialogs_->messages(), (QStringList{trFmt(QStringLiteral("msg672"), {path, QStringLiteral("File too large")}),
                                                ::tr(QStringLiteral("msg080")),
                                                trFmt(QStringLiteral("msg155g"), {QStringLiteral("beta")})}));
    // The code is in use for this run; the file keeps what it held.
    QCOMPARE(form->session().orgName, QStringLiteral("beta"));
    QCOMPARE(readAll(path), QByteArray("acme,beta\n"));
    QVERIFY(fixture_->logLines().contains(QStringLiteral("Could not write ") + path
                                          + QStringLiteral(": File too large")));
}

// Runs the sessions report and the hashtag report from the Manage page against the repository
// acme/shop, through the file dialogs, and checks the request bodies and the files written.
void TestAdminWindow::reportButtonsOfTheManagePage()
{
    QVERIFY(makeFixture());
    TForm1* form = fixture_->startLoggedIn();
    QVERIFY(form);
    form->PageControl1->setCurrentWidget(&form->managePage());
    form->managePage().repoList1->addItem(QStringLiteral("acme/shop"));
    // Choosing the repository shows its members.
    api_->setDefault(QStringLiteral("getRepoActiveUsers"), FakeReply::text(QStringLiteral("ann\n")));
    // Setting the current row is enough to trigger the members request, so its default reply must
    // be in place first.
    form->managePage().repoList1->setCurrentRow(0);
    // The reply has LF line ends and no final line end; the saved file is expected with CRLF after
    // every line, including the last.
    api_->setDefault(QStringLiteral("getReposSessions"), FakeReply::text(QStringLiteral("who,when\nann,monday")));
    // This reply already ends every line with CRLF, and the analysis file is expected to keep
    // those bytes unchanged.
    api_->setDefault(QStringLiteral("reportOnHashTags"), FakeReply::text(QStringLiteral("tag,count\r\nrelease,3\r\n")));
    const QString sessions = install_->root() + QStringLiteral("sessions.csv");
    const QString tags = install_->root() + QStringLiteral("tags.txt");
    const QString analysis = install_->root() + QStringLiteral("analysis.csv");
    // Worked example: the tags file holds the lines release,"beta" and fix. They are sent joined
    // by a comma with the quotes kept, which the JSON body escapes as release,\"beta\",fix.
    QVERIFY(TempInstall::writeFile(tags, "release,\"beta\"\nfix"));
    // The dialog expectations are consumed in this order: SaveDialog2 opening in the exe folder,
    // msg115 with the sessions path, OpenDialog1, msg093, and then SaveDialog3.
    dialogs_->expectSaveFile(TextMatch::exact(QStringLiteral("SaveDialog2")), sessions).folder(TextMatch::exact(install_->exeDir()));
    dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg115"), {sessions})));
    dialogs_->expectOpenFile(TextMatch::exact(QStringLiteral("OpenDialog1")), tags);
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg093")));
    dialogs_->expectSaveFile(TextMatch::exact(QStringLiteral("SaveDialog3")), analysis);

    QTest::mouseClick(form->managePage().saveMemSessionBtn1, Qt::LeftButton);
    QTest::mouseClick(form->managePage().hashtagvalues, Qt::LeftButton);

    VERIFY_DIALOGS_DONE(*dialogs_);
    // The body names the organisation acme and the repository shop, while the list item reads
    // acme/shop.
    QCOMPARE(api_->lastRequest(QStringLiteral("getReposSessions")).body, QByteArray(R"({"orgname":"acme","reposname":"shop"})"));
    QCOMPARE(readAll(sessions), QByteArray("who,when\r\nann,monday\r\n"));
    QCOMPARE(api_->lastRequest(QStringLiteral("reportOnHashTags")).body,
             QByteArray("{\"hashtags\":\"release,\\\"beta\\\",fix\",\"orgname\":\"acme\"}"));
    QCOMPARE(readAll(analysis), QByteArray("tag,count\r\nrelease,3\r\n"));
    VERIFY_NO_UNEXPECTED_REQUESTS(*api_);
}

QTEST_MAIN(TestAdminWindow)
#include "tst_adminwindow.moc"
