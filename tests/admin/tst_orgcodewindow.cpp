// The organisation-code window on its own, over a host of plain values, against the fake service:
// how it looks, its help, the checks before anything is sent, the request, and what a confirmed or
// a refused code changes.
#include "admin/window/TForm3.h"
#include "core/Translations.h"
#include "tests/admin/OrgCodeFill.h"
#include "tests/support/FakeService.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/RecordedHelp.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShippedEnglish.h"
#include "tests/support/TestAreaContext.h"
#include "tests/support/TempInstall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWhatsThis>

#include <memory>

namespace {

// The main window's part, over plain values: what the window was asked to do is recorded.
class TestOrgCodeHost : public TestAreaContext<OrgCodeHost> {
public:
    // Records each code the window puts in use, then selects and saves it among the session's
    // codes and makes it the session's organisation name; tests read used and orgName to tell
    // whether a code took effect.
    void useOrgCode(const QString& code) override
    {
        used.append(code);
        sessionValues.orgCodes.select(code);
        sessionValues.orgCodes.save(code);
        sessionValues.orgName = code;
    }
    // Each hint the window sets is appended, so a test can count them: a refusal by the service is
    // expected to leave exactly one.
    void setOrgHint(const QString& hint) override { hints.append(hint); }

    QStringList used;
    QStringList hints;
    RecordedHelp help;
    // A reference to help.opened, so both names read and write the same list; it binds safely
    // because help is declared just above it and is therefore built first.
    QStringList& helpOpened = help.opened;
};

} // namespace

// Each test slot starts from a fresh window, host and fake service made in init and dropped in
// cleanup, so no slot sees another's requests, messages or typed fields.
class TestOrgCodeWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowAsDesigned();
    void showingSetsTheHelp();
    void helpKeyButtonAndTitleBar();
    void askShowsTheCodesAndTheCurrentOne();
    void ownerFromTheCreateBox();
    void refusedBeforeSending_data();
    void refusedBeforeSending();
    void sentBody_data();
    void sentBody();
    void confirmedCodeIsPutInUse_data();
    void confirmedCodeIsPutInUse();
    void refusedByTheService_data();
    void refusedByTheService();
    void enterAddsNoCode();

private:
    // The window over the test host, with the codes "acme" (in use) and "beta".
    void makeWindow();
    // The latest request the window sent to checkOrSetOrgNameOwner, which carries the code, the
    // owner and the create flag.
    [[nodiscard]] RecordedRequest lastCheck() const { return service_->lastRequest(QStringLiteral("checkOrSetOrgNameOwner")); }

    std::unique_ptr<FakeService> service_;
    std::unique_ptr<ShippedEnglish> english_;
    std::unique_ptr<InstalledDialogs> scripted_;
    std::unique_ptr<TestOrgCodeHost> host_;
    std::unique_ptr<TForm3> window_;
    // The directory holding the extra text file; as a member it outlives each cleanup, and every
    // init writes extra.txt into it again.
    QTemporaryDir texts_;
};

void TestOrgCodeWindow::init()
{
    makeWindow();
}

void TestOrgCodeWindow::cleanup()
{
    // Teardown runs in the reverse order of makeWindow: the window holds a reference to the host,
    // so it must go before the host does, and the fake service goes last.
    window_.reset();
    host_.reset();
    scripted_.reset();
    english_.reset();
    service_.reset();
}

void TestOrgCodeWindow::makeWindow()
{
    service_ = std::make_unique<FakeService>();
    // A failed check returns from makeWindow at once, so the members after it stay unset.
    QVERIFY(service_->isListening());
    english_ = std::make_unique<ShippedEnglish>();
    QVERIFY(english_->loaded());
    // A key the service may answer with that the shipped texts do not hold.
    QVERIFY(texts_.isValid());
    const QString extra = texts_.filePath(QStringLiteral("extra.txt"));
    // msg079x holds a %s, which refusedByTheService expects filled with the code, giving "No
    // organisation zeta is known." for zeta.
    QVERIFY(TempInstall::writeFile(extra, "msg079x=No organisation %s is known.\n"));
    QVERIFY(english_->table().loadFile(extra));
    scripted_ = std::make_unique<InstalledDialogs>();
    host_ = std::make_unique<TestOrgCodeHost>();
    // The token tok-9 given here is what sentBody and confirmedCodeIsPutInUse expect as the
    // authorization of every request.
    host_->signIn(service_->baseUrl(), QStringLiteral("acme"), QStringLiteral("ann"), QStringLiteral("tok-9"));
    host_->sessionValues.sessionId = QStringLiteral("s1");
    // Loads the codes in this order, so the window's list reads acme then beta, and acme, the
    // signed-in code, stays the session's organisation name.
    host_->sessionValues.orgCodes.load(QStringLiteral("acme,beta"));
    // Built last, once the host holds its session, because the window is made over the host and
    // reads its values.
    window_ = std::make_unique<TForm3>(*host_);
}

// ---- the window on its own -----------------------------------------------------------------------

void TestOrgCodeWindow::windowAsDesigned()
{
    TForm3& w = *window_;
    QCOMPARE(w.objectName(), QStringLiteral("Form3"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Org Code"));
    for (Qt::WindowType flag : {Qt::Tool, Qt::WindowStaysOnTopHint, Qt::WindowSystemMenuHint, Qt::WindowContextHelpButtonHint})
        QVERIFY(w.windowFlags().testFlag(flag));
    QCOMPARE(w.orgcodehelp->text(), QStringLiteral("Select or Set an Org Code. Press F1 for help"));
    QVERIFY(w.orgcodehelp->wordWrap());
    QCOMPARE(w.Label1->text(), QStringLiteral("Org Code:"));
    QCOMPARE(w.Label2->text(), QStringLiteral("Full owner name:"));
    QCOMPARE(w.createChk->text(), QStringLiteral("Create if not found"));
    QCOMPARE(w.Button1->text(), QStringLiteral("Set Org. Code"));
    QVERIFY(w.orgnames->isEditable());
    QCOMPARE(w.orgnames->insertPolicy(), QComboBox::NoInsert);
    // Each child must be findable by its object name; the name is the failure text, so a missing
    // widget is named in the report.
    for (const char* name : {"orgcodehelp", "Label1", "orgnames", "createChk", "Label2", "fullownernameEdit", "Button1"})
        QVERIFY2(w.findChild<QWidget*>(QString::fromLatin1(name)), name);
    // The window is also reachable through Form3.
    QCOMPARE(Form3, &w);
}

void TestOrgCodeWindow::showingSetsTheHelp()
{
    // Set to another topic first, so that finding "org" afterwards shows the change was made by
    // showing the window.
    host_->help.topic = QStringLiteral("start");
    window_->show();
    // Showing replaces the label's text with the translation of msg079a.
    QCOMPARE(window_->orgcodehelp->text(), ::tr(QStringLiteral("msg079a")));
    QCOMPARE(host_->help.topic, QStringLiteral("org"));
    // Showing only chooses the topic: no help is opened yet.
    QVERIFY(host_->helpOpened.isEmpty());
}

void TestOrgCodeWindow::helpKeyButtonAndTitleBar()
{
    // Shown, the window makes its own topic the one followed: F1 opens it as well.
    window_->show();
    // Waits until the window is active, so the F1 key press reaches its field.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(window_->fullownernameEdit, Qt::Key_F1);
    window_->helpButton->click();
    QWhatsThis::enterWhatsThisMode();
    // F1, the help button and the title bar's help mode each open the "org" topic once, three
    // entries in all.
    QCOMPARE(host_->helpOpened, (QStringList{QStringLiteral("org"), QStringLiteral("org"), QStringLiteral("org")}));
    // Entering what's-this mode opens the help and leaves the mode again at once.
    QVERIFY(!QWhatsThis::inWhatsThisMode());
}

void TestOrgCodeWindow::askShowsTheCodesAndTheCurrentOne()
{
    window_->fullownernameEdit->setText(QStringLiteral("Ann Lee"));
    ModalAnswer answer(QStringLiteral("Form3"));
    QStringList items;
    QString boxText;
    // The callback runs while ask's modal loop is open, so the list and the box are read as a user
    // would see them; closing the window then ends ask with Rejected.
    answer.then([&](QDialog&) {
        for (int i = 0; i < window_->orgnames->count(); ++i)
            items.append(window_->orgnames->itemText(i));
        boxText = window_->orgnames->currentText();
        window_->close(); // the member closes it: nothing changes
    });

    // The code passed to ask becomes the box's current text, as the check on boxText shows.
    QCOMPARE(window_->ask(QStringLiteral("beta")), int(QDialog::Rejected));

    QCOMPARE(items, (QStringList{QStringLiteral("acme"), QStringLiteral("beta")}));
    QCOMPARE(boxText, QStringLiteral("beta"));
    QCOMPARE(answer.unanswered(), 0);
    // Closing sends no request, puts no code in use and leaves the organisation name at acme.
    QCOMPARE(service_->requestCount(), 0);
    QVERIFY(host_->used.isEmpty());
    QCOMPARE(host_->sessionValues.orgName, QStringLiteral("acme"));
    // Its fields keep what was typed for the next time.
    QCOMPARE(window_->fullownernameEdit->text(), QStringLiteral("Ann Lee"));
}

void TestOrgCodeWindow::ownerFromTheCreateBox()
{
    window_->fullownernameEdit->setText(QStringLiteral("Ann"));
    // Ticking "Create if not found" writes "own" into the owner field over whatever was there;
    // unticking changes nothing, and ticking again writes it once more.
    window_->createChk->click();
    QCOMPARE(window_->fullownernameEdit->text(), QStringLiteral("own"));
    window_->fullownernameEdit->setText(QStringLiteral("Ann"));
    window_->createChk->click(); // unticking leaves the field
    QCOMPARE(window_->fullownernameEdit->text(), QStringLiteral("Ann"));
    window_->createChk->click();
    QCOMPARE(window_->fullownernameEdit->text(), QStringLiteral("own"));
}

void TestOrgCodeWindow::refusedBeforeSending_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("key");

    // Codes with 3 or 9 characters, a hyphen, an inner blank or a letter outside A to Z are
    // refused with msg079; Acme_1 in other rows shows that mixed case, digits and an underscore
    // pass.
    QTest::newRow("three characters") << "abc" << "Ann" << false << "msg079";
    QTest::newRow("nine characters") << "abcdefghi" << "Ann" << false << "msg079";
    QTest::newRow("a hyphen") << "ab-cd" << "Ann" << false << "msg079";
    QTest::newRow("a blank inside") << "ab cd" << "Ann" << false << "msg079";
    QTest::newRow("a letter beyond A to Z") << "äbcd" << "Ann" << false << "msg079";
    // A code of only blanks, or a missing or blank owner, is refused with msg079b.
    QTest::newRow("no code") << "   " << "Ann" << false << "msg079b";
    QTest::newRow("no owner, choosing a known code") << "beta" << "" << false << "msg079b";
    QTest::newRow("only blanks as owner") << "beta" << "   " << false << "msg079b";
    // When creating, the owner must be exactly "own": a capital letter, a trailing blank or
    // another name is refused with msg155h.
    QTest::newRow("creating, owner Own") << "Acme_1" << "Own" << true << "msg155h";
    QTest::newRow("creating, owner with a blank after") << "Acme_1" << "own " << true << "msg155h";
    QTest::newRow("creating, owner a name") << "Acme_1" << "Ann" << true << "msg155h";
}

void TestOrgCodeWindow::refusedBeforeSending()
{
    QFETCH(QString, code);
    QFETCH(QString, owner);
    QFETCH(bool, create);
    QFETCH(QString, key);
    // The owner is set after fillIn, so a tick's "own" is overwritten by the row's owner, which is
    // what lets the msg155h rows test it.
    fillIn(*window_, code, QString(), create ? 1 : 0);
    window_->fullownernameEdit->setText(owner);
    window_->show();

    window_->Button1->click();

    // Exactly one message, the translation of the row's key, and nothing sent; the window stays
    // open for a correction.
    QCOMPARE(scripted_->messages(), QStringList{::tr(key)});
    QCOMPARE(service_->requestCount(), 0);
    QVERIFY(window_->isVisible());
    QVERIFY(host_->used.isEmpty() && host_->hints.isEmpty());
}

void TestOrgCodeWindow::sentBody_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("sentOwner");
    QTest::addColumn<int>("create");

    // The code and owner are sent trimmed; with an empty owner, one tick sends "own" and create 1,
    // while a second tick unticks the box, keeping "own" in the field but sending create 0.
    QTest::newRow("a known code, blanks around it") << "  beta  " << " Ann Lee " << 0 << "Ann Lee" << 0;
    QTest::newRow("mixed case, created") << "Acme_1" << "" << 1 << "own" << 1;
    QTest::newRow("ticked, then unticked") << "Acme_1" << "" << 2 << "own" << 0;
    // Quotes and a backslash must come back unchanged once the body is parsed as JSON.
    QTest::newRow("an owner with quotes and a backslash") << "acme" << "Zoë \"Z\" O\\Neil" << 0 << "Zoë \"Z\" O\\Neil" << 0;
}

void TestOrgCodeWindow::sentBody()
{
    QFETCH(QString, code);
    QFETCH(QString, owner);
    QFETCH(int, ticks);
    QFETCH(QString, sentOwner);
    QFETCH(int, create);
    // The reply is a refusal, so the flow ends after the request is recorded and puts no code in
    // use.
    service_->setDefault(QStringLiteral("checkOrSetOrgNameOwner"), FakeReply::text(QStringLiteral("msg079x")));
    fillIn(*window_, code, owner, ticks);

    window_->Button1->click();

    const RecordedRequest request = lastCheck();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.authorization(), QStringLiteral("tok-9"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QCOMPARE(body.value(QStringLiteral("orgname")).toString(), code.trimmed());
    QCOMPARE(body.value(QStringLiteral("fullownername")).toString(), sentOwner);
    QCOMPARE(body.value(QStringLiteral("create")).toInt(-1), create);
    // The raw body must keep the key order orgname, fullownername, create, with create sent as a
    // bare number; the body itself is the failure text.
    QVERIFY2(request.body.startsWith(QByteArray(R"({"orgname":")") + code.trimmed().toUtf8() + "\",\"fullownername\":\"")
                 && request.body.endsWith(",\"create\":" + QByteArray::number(create) + "}"),
             request.body.constData());
}

void TestOrgCodeWindow::confirmedCodeIsPutInUse_data()
{
    QTest::addColumn<QString>("reply");
    QTest::newRow("the confirmation") << "msg080";
    // A trailing CR LF after the key still counts as the confirmation.
    QTest::newRow("the confirmation and a line break") << "msg080\r\n";
}

void TestOrgCodeWindow::confirmedCodeIsPutInUse()
{
    QFETCH(QString, reply);
    service_->setDefault(QStringLiteral("checkOrSetOrgNameOwner"), FakeReply::text(reply));
    // The count request answers "member,2", and its 2 is expected, with the code, in the msg155e
    // message that follows the confirmation.
    service_->setDefault(QStringLiteral("countOrgRepo"), FakeReply::text(QStringLiteral("member,2")));
    // No owner and one tick, so the field holds "own" and the request asks to create Acme_1.
    fillIn(*window_, QStringLiteral("Acme_1"), QString(), 1);
    window_->show();

    window_->Button1->click();

    // The whole body is compact JSON with no blanks.
    QCOMPARE(lastCheck().body, QByteArray(R"({"orgname":"Acme_1","fullownername":"own","create":1})"));
    QCOMPARE(host_->used, QStringList{QStringLiteral("Acme_1")});
    QCOMPARE(scripted_->messages(), (QStringList{::tr(QStringLiteral("msg080")),
                                                 trFmt(QStringLiteral("msg155e"), {QStringLiteral("Acme_1"), QStringLiteral("2")})}));
    const RecordedRequest count = service_->lastRequest(QStringLiteral("countOrgRepo"));
    QCOMPARE(count.params, QStringList{QStringLiteral("Acme_1")});
    QCOMPARE(count.authorization(), QStringLiteral("tok-9"));
    // A confirmed code ends the window with Accepted and hides it.
    QCOMPARE(window_->result(), int(QDialog::Accepted));
    QVERIFY(!window_->isVisible());
    // The list shows the new code first, chosen.
    QCOMPARE(window_->orgnames->itemText(0), QStringLiteral("Acme_1"));
    QCOMPARE(window_->orgnames->currentIndex(), 0);
    QVERIFY(host_->hints.isEmpty());
    QVERIFY(host_->logLines.isEmpty());
    // No request other than those scripted above was made.
    VERIFY_NO_UNEXPECTED_REQUESTS(*service_);
}

void TestOrgCodeWindow::refusedByTheService_data()
{
    QTest::addColumn<bool>("serviceUp");
    QTest::addColumn<QString>("reply");
    // An empty shownKey means shownText is compared as it stands.
    QTest::addColumn<QString>("shownKey"); // empty: `shownText`
    QTest::addColumn<QString>("shownText");

    QTest::newRow("a known key, formatted with the code") << true << "msg079x" << "" << "No organisation zeta is known.";
    QTest::newRow("an unknown key, as it came") << true << "msg999" << "" << "msg999";
    // A reply that is not a known key is shown verbatim, with its % signs left unformatted.
    QTest::newRow("format signs, never formatted") << true << "Taken by %s (%d)" << "" << "Taken by %s (%d)";
    // An empty reply and an unreachable service both show msg641.
    QTest::newRow("an empty reply") << true << "" << "msg641" << "";
    QTest::newRow("no service") << false << "" << "msg641" << "";
}

void TestOrgCodeWindow::refusedByTheService()
{
    QFETCH(bool, serviceUp);
    QFETCH(QString, reply);
    QFETCH(QString, shownKey);
    QFETCH(QString, shownText);
    if (serviceUp)
        service_->setDefault(QStringLiteral("checkOrSetOrgNameOwner"), FakeReply::text(reply));
    else
        host_->settingsValues.systemApiUrl = QStringLiteral("http://127.0.0.1:1/v1/api/");
    // No ticks given: the code is checked without asking to create it.
    fillIn(*window_, QStringLiteral("zeta"), QStringLiteral("Ann"));
    window_->show();

    window_->Button1->click();

    // The shown text must appear once as a message and once in the log.
    const QString shown = shownKey.isEmpty() ? shownText : ::tr(shownKey);
    QCOMPARE(scripted_->messages(), QStringList{shown});
    QCOMPARE(host_->logLines, QStringList{shown});
    // After a refusal the box goes back to acme, the code in use, and one msg155 hint is set.
    QCOMPARE(window_->orgnames->currentText(), QStringLiteral("acme"));
    QCOMPARE(host_->hints, QStringList{::tr(QStringLiteral("msg155"))});
    QVERIFY(window_->isVisible());
    QVERIFY(host_->used.isEmpty());
    QCOMPARE(host_->sessionValues.orgName, QStringLiteral("acme"));
    // A refused code triggers no count request.
    QCOMPARE(service_->requestCount(QStringLiteral("countOrgRepo")), 0);
}

void TestOrgCodeWindow::enterAddsNoCode()
{
    ModalAnswer answer(QStringLiteral("Form3"));
    QStringList items;
    answer.then([&](QDialog&) {
        QLineEdit* box = window_->orgnames->lineEdit();
        box->setFocus();
        box->clear();
        // The box's insert policy is NoInsert, so Return must not add zzzz to the list.
        QTest::keyClicks(box, QStringLiteral("zzzz"));
        QTest::keyClick(box, Qt::Key_Return);
        for (int i = 0; i < window_->orgnames->count(); ++i)
            items.append(window_->orgnames->itemText(i));
        window_->close();
    });

    QCOMPARE(window_->ask(QStringLiteral("acme")), int(QDialog::Rejected));

    // The list still holds only the two loaded codes.
    QCOMPARE(items, (QStringList{QStringLiteral("acme"), QStringLiteral("beta")}));
    // Enter is the window's button: without an owner nothing is sent.
    QCOMPARE(scripted_->messages(), QStringList{::tr(QStringLiteral("msg079b"))});
    QCOMPARE(service_->requestCount(), 0);
}

// Creates the application object and runs each private slot in turn, with init before and cleanup
// after each one.
QTEST_MAIN(TestOrgCodeWindow)
#include "tst_orgcodewindow.moc"
