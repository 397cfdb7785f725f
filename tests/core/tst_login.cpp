// Login and logout in the running main window against the fake coordination service.
#include "admin/window/ManagePage.h"
#include "core/window/BottomBar.h"
#include "core/BrowserProfile.h"
#include "core/window/InfoPage.h"
#include "core/LocalHttpServer.h"
#include "core/window/LocalServer.h"
#include "core/LoginLogic.h"
#include "core/OutsideAddresses.h"
#include "core/ServiceClient.h"
#include "core/SortedStringList.h"
#include "core/window/TForm1.h"
#include "core/Translations.h"
#include "core/UsageEvents.h"
#include "git/window/LogPage.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowFixture.h"
#include "workfolder/WorkContext.h"
#include "workfolder/window/WorkPage.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>


namespace {

const QByteArray okReply = "success=TRUE\r\n"
                           "pbtoken= t1 \r\n"
                           "ipaddress= 1.2.3.4\r\n"
                           "sessionid= s1 \r\n"
                           "usermagic=m1\r\n"
                           "username=bob\r\n"
                           "fullname= Bob Builder \r\n"
                           "credits= 120 \r\n";

QString helpPageOf(const RecordedRequest& event)
{
    return QJsonDocument::fromJson(event.body)
        .object()
        .value(QStringLiteral("properties"))
        .toObject()
        .value(QStringLiteral("help_page"))
        .toString();
}

} // namespace

Q_DECLARE_METATYPE(FakeReply)

class TestLogin : public QObject, public WindowTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void replyLines();
    void greeting_data();
    void greeting();
    void memberships_data();
    void memberships();

    void loginEndToEnd();
    void refusedLogin_data();
    void refusedLogin();
    void passwordResetFromTheRefusal();
    void earlierWork_data();
    void earlierWork();
    void noOrganisationCode();
    void fullHomeFolderIsTold_data();
    void fullHomeFolderIsTold();
    void reloginAndLogoutAtExit();
    void noLogoutWithoutLogin();
    void passwordField();
    void creditLabelClick();
    void closeWaitsForTheCall();
    void silentAnalyticsHostHoldsNothingUp();

private:
    // A started window, shown, with the organisation codes read; `ini` holds settings of the test's own.
    TForm1* startForm(const QString& ini = QString());
    void typeCredentials(TForm1& form, const QString& identity, const QString& password);
    QStringList logLines(const TForm1& form) const;

    std::unique_ptr<FakeService> site_;
};

void TestLogin::init()
{
    WindowOptions options;
    options.shippedEnglish = false;
    options.orgCodes = "org1,org2\n";
    QVERIFY(makeFixture(options));
    fixture_->clock().current = QDateTime(QDate(2024, 5, 6), QTime(9, 15));
    site_ = std::make_unique<FakeService>(QStringLiteral("/"));
    QVERIFY(site_->isListening());
    OutsideAddresses outside = outsideAddresses();
    outside.analyticsHost = QStringLiteral("http://127.0.0.1:%1").arg(site_->port());
    outside.productSite = outside.analyticsHost;
    setOutsideAddresses(outside);

    const QByteArray sum = QCryptographicHash::hash(readAll(install_->exeFile(QStringLiteral("duvarezi.html"))),
                                                    QCryptographicHash::Md5)
                               .toHex();
    site_->setDefault(QStringLiteral("e"), FakeReply::text(QStringLiteral("{\"status\":1}")));
    site_->setDefault(QStringLiteral("gb_checksums1.0.0.1.txt"), FakeReply::bytes("duvarezi.html=" + sum + "\n"));
    api_->setDefault(QStringLiteral("getUserMemberships"), FakeReply::text(QStringLiteral("Team A:17,Team B:23")));
}

void TestLogin::cleanup()
{
    // Events still on their way get their answers, so none is told to the next test.
    QTRY_VERIFY((site_->hangingCount() > 0 && (site_->releaseHanging(), false)) || !usageEventsPending());
    dropFixture();
    site_.reset();
}

TForm1* TestLogin::startForm(const QString& ini)
{
    if (!fixture_->setIni(QStringLiteral("[System]\nDashboardurl=https://dash.example/qlogin.html\n"
                                         "HelpSite=http://127.0.0.1:1/help/\n")
                          + ini))
        return nullptr;
    return fixture_->startShown();
}

void TestLogin::typeCredentials(TForm1& form, const QString& identity, const QString& password)
{
    form.bottomBar().usernameEdit->setText(identity);
    form.bottomBar().passwordEdit->setText(password);
}

QStringList TestLogin::logLines(const TForm1& form) const
{
    return form.logPage().MemoLog->toPlainText().split(QLatin1Char('\n'));
}

void TestLogin::replyLines()
{
    const LoginReply reply(QStringLiteral("SUCCESS=TRUE\rpbtoken= t1 \nsessionid= s1 \r\nsessionid=second\r\n"
                                          "note=a=b\r\n broken=1\nempty="));
    QVERIFY(reply.succeeded());
    QCOMPARE(reply.value(QStringLiteral("pbtoken")), QStringLiteral(" t1 "));
    QCOMPARE(reply.value(QStringLiteral("sessionid")), QStringLiteral(" s1 "));
    QCOMPARE(reply.value(QStringLiteral("note")), QStringLiteral("a=b"));
    QVERIFY(!reply.has(QStringLiteral("broken")));
    QVERIFY(reply.has(QStringLiteral("empty")));
    QVERIFY(!reply.has(QStringLiteral("credits")));
    QCOMPARE(reply.value(QStringLiteral("credits")), QString());
    QVERIFY(!LoginReply(QStringLiteral("success=true")).succeeded());
    QVERIFY(!LoginReply(QStringLiteral("success= TRUE")).succeeded());
    QVERIFY(!LoginReply(QStringLiteral("<html>success</html>")).has(QStringLiteral("success")));
}

void TestLogin::greeting_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("00:30") << QTime(0, 30) << QStringLiteral("Welcome! Good evening");
    QTest::newRow("01:00") << QTime(1, 0) << QStringLiteral("Welcome! Good morning");
    QTest::newRow("11:59") << QTime(11, 59) << QStringLiteral("Welcome! Good morning");
    QTest::newRow("12:00") << QTime(12, 0) << QStringLiteral("Welcome! Good afternoon");
    QTest::newRow("16:59") << QTime(16, 59) << QStringLiteral("Welcome! Good afternoon");
    QTest::newRow("17:00") << QTime(17, 0) << QStringLiteral("Welcome! Good evening");
    QTest::newRow("23:59") << QTime(23, 59) << QStringLiteral("Welcome! Good evening");
}

void TestLogin::greeting()
{
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    QCOMPARE(getGreeting(time), expected);
}

void TestLogin::memberships_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("two groups") << QStringLiteral("Team A:17,Team B:23") << QStringList{QStringLiteral("Team A"), QStringLiteral("Team B")}
                                << QStringList{QStringLiteral("17"), QStringLiteral("23")};
    QTest::newRow("empty") << QString() << QStringList() << QStringList();
    QTest::newRow("untrimmed, colon in the id") << QStringLiteral(" A : 1 ,B:x:y")
                                                << QStringList{QStringLiteral(" A "), QStringLiteral("B")}
                                                << QStringList{QStringLiteral(" 1 "), QStringLiteral("x:y")};
    QTest::newRow("malformed parts left out") << QStringLiteral("x,:5,,Team:9,")
                                              << QStringList{QStringLiteral("Team")} << QStringList{QStringLiteral("9")};
}

void TestLogin::memberships()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, names);
    QFETCH(QStringList, ids);
    QStringList gotNames, gotIds;
    for (const KanbanGroup& g : parseMemberships(reply)) {
        gotNames.append(g.name);
        gotIds.append(g.id);
    }
    QCOMPARE(gotNames, names);
    QCOMPARE(gotIds, ids);
}

void TestLogin::loginEndToEnd()
{
    api_->setDefault(QStringLiteral("silentLogin"), FakeReply::bytes(okReply));
    auto form = startForm(QStringLiteral("[System]\nGreeting=1\n"));
    QVERIFY(form);
    QCOMPARE(form->session().orgName, QStringLiteral("org1"));
    const QString infoBefore = form->settings().infoHtml;
    dialogs_->expectMsg(TextMatch::exact(QStringLiteral("Welcome! Good morning, Bob Builder. \n\n") + form->settings().greetMessage));

    typeCredentials(*form, QStringLiteral("  bob@x.org "), QStringLiteral(" p\"w\\ "));
    QTest::mouseClick(form->bottomBar().ButtonStartStop, Qt::LeftButton);

    VERIFY_DIALOGS_DONE(*dialogs_);
    // The request: exact bytes, no token.
    const RecordedRequest login = api_->lastRequest(QStringLiteral("silentLogin"));
    QCOMPARE(login.body, QByteArray(R"({"username":"bob@x.org","password":"p\"w\\","orgname":"org1"})"));
    QVERIFY(!login.hasHeader("Authorization"));
    // The fields and the session values.
    QVERIFY(form->loggedIn());
    QVERIFY(form->bottomBar().passwordEdit->isReadOnly());
    QCOMPARE(form->bottomBar().usernameEdit->echoMode(), QLineEdit::Password);
    QCOMPARE(form->bottomBar().passwordEdit->echoMode(), QLineEdit::Password);
    QCOMPARE(form->bottomBar().usernameEdit->text(), QStringLiteral("bob"));
    QCOMPARE(form->bottomBar().passwordEdit->text(), QStringLiteral("p\"w\\"));
    QCOMPARE(form->session().pbToken, QStringLiteral(" t1 "));
    QCOMPARE(form->session().ipAddress, QStringLiteral("1.2.3.4"));
    QCOMPARE(form->session().sessionId, QStringLiteral("s1"));
    QCOMPARE(form->session().userMagic, QStringLiteral("m1"));
    QCOMPARE(form->session().fullName, QStringLiteral("Bob Builder"));
    QVERIFY(logLines(*form).contains(QStringLiteral("Login for username:bob was done using the registered email address")));
    QVERIFY(!form->logPage().MemoLog->toPlainText().contains(QLatin1String("p\"w")));
    QCOMPARE(form->bottomBar().creditsval->text(), QStringLiteral("120"));
    QVERIFY(form->bottomBar().creditsval->isVisible());
    const QString tokenFile = install_->profileDir() + QStringLiteral(".zav-git-token");
    QCOMPARE(readAll(tokenFile), QByteArray("org1,s1,1.2.3.4"));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(tokenFile).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), 0600);
    QCOMPARE(form->bottomBar().ButtonStartStop->text(), QStringLiteral("Re-login"));
    QCOMPARE(form->bottomBar().ButtonStartStop->toolTip(),
             QStringLiteral("You have already logged in. But you can re-login if the browser was closed"));
    // Usage events: the start and the login, the latter naming the new identity.
    QTRY_COMPARE(site_->requestCount(QStringLiteral("e")), 2); // they leave without holding anything up
    const QList<RecordedRequest> events = site_->requests(QStringLiteral("e"));
    QCOMPARE(helpPageOf(events.at(0)), QStringLiteral("STARTED"));
    QCOMPARE(helpPageOf(events.at(1)), QStringLiteral("LOGIN"));
    QVERIFY(events.at(1).bodyText().contains(QLatin1String("\"distinct_id\":\"bob_dash.example\"")));
    // The integrity list was fetched and matched.
    QCOMPARE(site_->requestCount(QStringLiteral("gb_checksums1.0.0.1.txt")), 1);
    QCOMPARE(api_->requestCount(QStringLiteral("unintg")), 0);
    // The window after login.
    for (QWidget* page : std::initializer_list<QWidget*>{&form->workPage(), &form->managePage(), &form->logPage(), &form->infoPage()})
        QVERIFY(form->PageControl1->isTabVisible(form->PageControl1->indexOf(page)));
    QVERIFY(form->PageControl1->tabBar()->isVisible());
    QCOMPARE(form->PageControl1->currentWidget(), &form->infoPage());
    for (QWidget* control : std::initializer_list<QWidget*>{form->currFolder, form->bottomBar().dataFolderBtn, form->bottomBar().search, form->bottomBar().onTop})
        QVERIFY2(control->isVisible(), qPrintable(control->objectName()));
    QCOMPARE(form->bottomBar().StatusBar1->currentMessage(), QString());
    QCOMPARE(form->settings().infoHtml, infoBefore);
    // The memberships, with the token as received.
    const RecordedRequest groups = api_->lastRequest(QStringLiteral("getUserMemberships"));
    QCOMPARE(groups.method, QByteArray("GET"));
    QCOMPARE(groups.authorization(), QStringLiteral("t1"));
    // The web application opens on a file of the member's own that forwards to the local one-time
    // hand-off address: neither the password nor that address is in what is opened.
    QCOMPARE(desktop_->opened.size(), 1);
    const QUrl opened(desktop_->opened.first().mid(4));
    QVERIFY2(opened.isLocalFile(), qPrintable(desktop_->opened.first()));
    QVERIFY(!opened.toString().contains(QLatin1String("/handoff/")));
    QFile forwarder(opened.toLocalFile());
    QVERIFY(forwarder.open(QIODevice::ReadOnly));
    QVERIFY(forwarder.readAll().contains(form->localServer().IdHTTPServer1->baseUrl().toUtf8() + "/handoff/"));
    VERIFY_NO_UNEXPECTED_REQUESTS(*api_);
}

void TestLogin::refusedLogin_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("asks");   // the password-reset question; else msg000f
    QTest::addColumn<bool>("logged"); // the reply (or the failure) in the log
    QTest::newRow("lower case true") << FakeReply::text(QStringLiteral("success=true\r\npbtoken=x")) << true << false;
    QTest::newRow("blank before TRUE") << FakeReply::text(QStringLiteral("success= TRUE")) << true << false;
    QTest::newRow("error page") << FakeReply::text(QStringLiteral("<html>Internal error</html>"), 500) << false << true;
    QTest::newRow("empty reply") << FakeReply::text(QString()) << false << false;
    QTest::newRow("refused connection") << FakeReply() << false << true;
}

void TestLogin::refusedLogin()
{
    QFETCH(FakeReply, reply);
    QFETCH(bool, asks);
    QFETCH(bool, logged);
    api_->setDefault(QStringLiteral("silentLogin"), reply);
    QString ini;
    QString tried = api_->url(QStringLiteral("silentLogin"));
    if (QByteArray(QTest::currentDataTag()) == "refused connection") {
        QTcpServer closed; // a free port, closed again before the login
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        ini = QStringLiteral("[System]\nSystemAPIurl=http://127.0.0.1:%1/v1/api/\n").arg(closed.serverPort());
        tried = QStringLiteral("http://127.0.0.1:%1/v1/api/silentLogin").arg(closed.serverPort());
    }
    auto form = startForm(ini);
    QVERIFY(form);
    const QString logBefore = form->logPage().MemoLog->toPlainText();
    if (asks)
        dialogs_->expectBox(TextMatch::key(QStringLiteral("msg000a")), DlgButton::Cancel)
            .caption(TextMatch::key(QStringLiteral("msg000")))
            .buttons({DlgButton::Yes, DlgButton::Cancel});
    else
        // The member learns where the client knocked and which setting says so.
        dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg000f"), {tried})));

    typeCredentials(*form, QStringLiteral(" bob "), QStringLiteral("pw "));
    form->ButtonStartStopClick();

    VERIFY_DIALOGS_DONE(*dialogs_);
    if (!asks) {
        const QString told = dialogs_->messages().value(0);
        QVERIFY2(told.contains(tried) && told.contains(QLatin1String("SystemAPIurl")), qPrintable(told));
    }
    QCOMPARE(form->bottomBar().usernameEdit->text(), QStringLiteral("bob"));
    QCOMPARE(form->bottomBar().passwordEdit->text(), QStringLiteral("pw"));
    QVERIFY(!form->loggedIn());
    QVERIFY(!form->bottomBar().passwordEdit->isReadOnly());
    QCOMPARE(form->bottomBar().usernameEdit->echoMode(), QLineEdit::Normal);
    QCOMPARE(form->session().pbToken, QString());
    QCOMPARE(form->session().sessionId, QString());
    QVERIFY(form->bottomBar().creditsval->isHidden());
    QCOMPARE(form->bottomBar().ButtonStartStop->text(), QStringLiteral("Login"));
    QVERIFY(!QFile::exists(install_->profileDir() + QStringLiteral(".zav-git-token")));
    QTRY_COMPARE(site_->requestCount(QStringLiteral("e")), 1); // only the start event
    QVERIFY(!form->PageControl1->isTabVisible(form->PageControl1->indexOf(&form->workPage())));
    const QString logAfter = form->logPage().MemoLog->toPlainText();
    QCOMPARE(logAfter != logBefore, logged);
    if (logged)
        QVERIFY(logAfter.contains(QLatin1String("<html>Internal error</html>"))
                || logAfter.contains(QLatin1String("General Error: ")));
}

void TestLogin::passwordResetFromTheRefusal()
{
    api_->setDefault(QStringLiteral("silentLogin"), FakeReply::text(QStringLiteral("success=FALSE")));
    api_->setDefault(QStringLiteral("gbresetEmail"), FakeReply::text(QStringLiteral("/smsg/77/Mail sent")));
    auto form = startForm();
    QVERIFY(form);
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg000a")), DlgButton::Yes);
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg142a")), QStringLiteral(" a@b "))
        .caption(TextMatch::key(QStringLiteral("msg142")))
        .initial(TextMatch::exact(QString()));
    dialogs_->expectMsg(TextMatch::exact(QStringLiteral("Mail sent")));

    typeCredentials(*form, QStringLiteral("bob"), QStringLiteral("wrong"));
    form->ButtonStartStopClick();

    VERIFY_DIALOGS_DONE(*dialogs_);
    const RecordedRequest reset = api_->lastRequest(QStringLiteral("gbresetEmail"));
    QCOMPARE(reset.body, QByteArray(R"({"gb_email":" a@b "})"));
    QVERIFY(!reset.hasHeader("Authorization"));

    // Cancel in the query sends nothing.
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg000a")), DlgButton::Yes);
    dialogs_->expectInputCancel(TextMatch::key(QStringLiteral("msg142a")));
    form->ButtonStartStopClick();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(api_->requestCount(QStringLiteral("gbresetEmail")), 1);
}

void TestLogin::earlierWork_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("two kept, one gone") << QStringList{QStringLiteral("repo1"), QStringLiteral("repo 2")}
                                        << QStringList{QStringLiteral("gone")};
    QTest::newRow("all gone") << QStringList() << QStringList{QStringLiteral("gone"), QStringLiteral("old")};
}

void TestLogin::earlierWork()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, missing);
    api_->setDefault(QStringLiteral("silentLogin"), FakeReply::bytes(okReply));
    QByteArray file;
    SortedStringList sorted;
    for (const QString& name : missing)
        file += (install_->dataDir() + name).toUtf8() + "\r\n";
    for (const QString& name : existing) {
        QVERIFY(QDir().mkpath(install_->dataDir() + name));
        sorted.add(install_->dataDir() + name);
        file += (install_->dataDir() + name).toUtf8() + "\r\n";
    }
    const QStringList kept = sorted.entries();
    QVERIFY(install_->writeExeFile(QStringLiteral("earlierwork.txt"), file));
    auto form = startForm();
    QVERIFY(form);
    if (!kept.isEmpty())
        dialogs_->expectBox(TextMatch::exact(::tr(QStringLiteral("msg000b")) + QStringLiteral("\n\n") + kept.join(QLatin1Char('\n'))),
                            DlgButton::Ok)
            .caption(TextMatch::key(QStringLiteral("msg000c")))
            .icon(DlgIcon::Warning)
            .buttons({DlgButton::Ok});

    typeCredentials(*form, QStringLiteral("bob"), QStringLiteral("pw"));
    form->ButtonStartStopClick();

    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->questions().size(), kept.isEmpty() ? 0 : 1);
    QCOMPARE(form->session().modifiedRepos.entries(), kept);
    QVERIFY(!QFile::exists(install_->exeFile(QStringLiteral("earlierwork.txt"))));
}

void TestLogin::noOrganisationCode()
{
    QVERIFY(QFile::remove(install_->exeFile(QStringLiteral("orgname.txt"))));
    api_->setDefault(QStringLiteral("silentLogin"), FakeReply::bytes(okReply));
    auto form = startForm();
    QVERIFY(form);
    QCOMPARE(form->session().orgName, QString());
        dialogs_->expectBox(TextMatch::key(QStringLiteral("msg155a")), DlgButton::Ok)
        .caption(TextMatch::key(QStringLiteral("msg155c")))
        .icon(DlgIcon::Warning);

    // Then the organisation-code window opens; the member closes it.
    ModalAnswer orgCodeWindow(QStringLiteral("Form3"));
    orgCodeWindow.thenClose();

    typeCredentials(*form, QStringLiteral("bob"), QStringLiteral("pw"));
    form->ButtonStartStopClick();

    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(orgCodeWindow.acted(), 1);
    QCOMPARE(orgCodeWindow.unanswered(), 0);
    QCOMPARE(api_->lastRequest(QStringLiteral("silentLogin")).body, QByteArray(R"({"username":"bob","password":"pw","orgname":""})"));
    QVERIFY(desktop_->opened.contains(QStringLiteral("url http://127.0.0.1:1/help/org")));
    QCOMPARE(readAll(install_->profileDir() + QStringLiteral(".zav-git-token")), QByteArray(",s1,1.2.3.4"));
}

void TestLogin::fullHomeFolderIsTold_data()
{
    QTest::addColumn<int>("room"); // the bytes a file can grow to
    QTest::addColumn<bool>("sessionFileWritten");
    QTest::newRow("no room at all") << 0 << false;
    QTest::newRow("room for the session file only") << 64 << true;
}

void TestLogin::fullHomeFolderIsTold()
{
    QFETCH(int, room);
    QFETCH(bool, sessionFileWritten);
    api_->setDefault(QStringLiteral("silentLogin"), FakeReply::bytes(okReply));
    auto form = startForm();
    QVERIFY(form);
    typeCredentials(*form, QStringLiteral("bob"), QStringLiteral("pw"));
    const QString tokenFile = install_->profileDir() + QStringLiteral(".zav-git-token");
    if (!sessionFileWritten)
        dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg670")));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg671")));
    // The browser's profile was prepared at an earlier start: the files of this login are the new ones.
    QVERIFY(prepareBrowserProfile(install_->exeFile(QStringLiteral("browserinstance")), nullptr));
    {
        const FileSizeLimit full{rlim_t(room)};
        QVERIFY(full.ok());
        QTest::mouseClick(form->bottomBar().ButtonStartStop, Qt::LeftButton);
    }
    VERIFY_DIALOGS_DONE(*dialogs_);

    // Each message names the file and why it could not be written.
    const QStringList messages = dialogs_->messages();
    QCOMPARE(messages.size(), sessionFileWritten ? 1 : 2);
    if (!sessionFileWritten)
        QVERIFY2(messages.first().contains(tokenFile) && messages.first().contains(QLatin1String("File too large")),
                 qPrintable(messages.first()));
    QVERIFY2(messages.last().contains(QLatin1String("duvarezi-open-"))
                 && messages.last().contains(QLatin1String("File too large")),
             qPrintable(messages.last()));
    QCOMPARE(readAll(tokenFile), sessionFileWritten ? QByteArray("org1,s1,1.2.3.4") : QByteArray("<missing>"));
    // The login goes on without the web application.
    QVERIFY(form->loggedIn());
    QVERIFY(desktop_->opened.isEmpty());
    QVERIFY(form->PageControl1->tabBar()->isVisible());
    QCOMPARE(api_->requestCount(QStringLiteral("getUserMemberships")), 1);
}

void TestLogin::reloginAndLogoutAtExit()
{
    api_->setDefault(QStringLiteral("silentLogin"), FakeReply::bytes(okReply));
    auto form = startForm();
    QVERIFY(form);
    typeCredentials(*form, QStringLiteral("bob@x.org"), QStringLiteral("pw"));
    form->ButtonStartStopClick();
    QVERIFY(form->loggedIn());

    // A re-login sends the replaced identity and repeats every step.
    api_->setDefault(QStringLiteral("silentLogin"),
                     FakeReply::bytes(QByteArray(okReply).replace("sessionid= s1 ", "sessionid=s2")));
    QTest::keyClick(form->bottomBar().passwordEdit, Qt::Key_Return);
    QCOMPARE(api_->requestCount(QStringLiteral("silentLogin")), 2);
    QCOMPARE(api_->lastRequest(QStringLiteral("silentLogin")).body,
             QByteArray(R"({"username":"bob","password":"pw","orgname":"org1"})"));
    QCOMPARE(form->session().sessionId, QStringLiteral("s2"));
    QTRY_COMPARE(site_->requestCount(QStringLiteral("e")), 3);
    QCOMPARE(site_->requestCount(QStringLiteral("gb_checksums1.0.0.1.txt")), 2);
    QCOMPARE(api_->requestCount(QStringLiteral("getUserMemberships")), 2);

    // The logout at exit: once, with the replaced identity, the position and the token.
    form->workContext().session().latitude = QStringLiteral("12.9");
    QCOMPARE(api_->requestCount(QStringLiteral("silentLogout")), 0);
    fixture_->stop();
    QCOMPARE(api_->requestCount(QStringLiteral("silentLogout")), 1);
    const RecordedRequest logout = api_->lastRequest(QStringLiteral("silentLogout"));
    QCOMPARE(logout.method, QByteArray("POST"));
    QCOMPARE(logout.body, QByteArray(R"({"orgname":"org1","member":"bob","sessionid":"s2","lat":"12.9","long":""})"));
    QCOMPARE(logout.authorization(), QStringLiteral("t1"));
    for (const char* name : {".zav-git-token", ".zav-pb-token", ".zav-sshpriv-key"})
        QVERIFY2(!QFile::exists(install_->profileDir() + QString::fromLatin1(name)), name);
}

void TestLogin::noLogoutWithoutLogin()
{
    api_->setDefault(QStringLiteral("silentLogin"), FakeReply::text(QStringLiteral("success=FALSE")));
    auto form = startForm();
    QVERIFY(form);
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg000a")), DlgButton::Cancel);
    form->ButtonStartStopClick();
    fixture_->stop();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(api_->requestCount(QStringLiteral("silentLogout")), 0);
}

void TestLogin::passwordField()
{
    api_->setDefault(QStringLiteral("gbresetEmail"), FakeReply::text(QStringLiteral("Mail sent")));
    api_->setDefault(QStringLiteral("silentLogin"), FakeReply::bytes(okReply));
    auto form = startForm();
    QVERIFY(form);
    QLineEdit* field = form->bottomBar().passwordEdit;
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QCOMPARE(field->contextMenuPolicy(), Qt::NoContextMenu);
    QTest::mouseDClick(field, Qt::LeftButton);
    QCOMPARE(field->echoMode(), QLineEdit::Normal);
    QTest::mouseDClick(field, Qt::LeftButton);
    QCOMPARE(field->echoMode(), QLineEdit::Password);

    // A right click offers the reset with its fixed texts, before and after the login.
    dialogs_->expectInput(TextMatch::exact(QStringLiteral("Registered email address:")), QStringLiteral("a@b"))
        .caption(TextMatch::exact(QStringLiteral("Get a reset password email")));
    dialogs_->expectMsg(TextMatch::exact(QStringLiteral("Mail sent")));
    QTest::mouseClick(field, Qt::RightButton);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(api_->requestCount(QStringLiteral("gbresetEmail")), 1);

    typeCredentials(*form, QStringLiteral("bob"), QStringLiteral("pw"));
    QTest::keyClick(field, Qt::Key_Enter);
    QVERIFY(form->loggedIn());
    dialogs_->expectInputCancel(TextMatch::exact(QStringLiteral("Registered email address:")));
    QTest::mouseClick(field, Qt::RightButton);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(api_->requestCount(QStringLiteral("gbresetEmail")), 1);

    // Read-only after login: a double click only masks.
    field->setEchoMode(QLineEdit::Normal);
    QTest::mouseDClick(field, Qt::LeftButton);
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QTest::mouseDClick(field, Qt::LeftButton);
    QCOMPARE(field->echoMode(), QLineEdit::Password);
}

void TestLogin::creditLabelClick()
{
    api_->setDefault(QStringLiteral("silentLogin"), FakeReply::bytes(okReply));
    api_->setDefault(QStringLiteral("getCreditBalance"), FakeReply::text(QStringLiteral("\"77\"")).withCredits(QStringLiteral("76")));
    auto form = startForm();
    QVERIFY(form);
    typeCredentials(*form, QStringLiteral("bob"), QStringLiteral("pw"));
    form->ButtonStartStopClick();
    QCOMPARE(form->bottomBar().creditsval->text(), QStringLiteral("120"));

    // The test service is no hosted one: the balance is only shown.
    dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg144b"), {QStringLiteral("77")})));
    QTest::mouseClick(form->bottomBar().creditsval, Qt::LeftButton);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(form->bottomBar().creditsval->text(), QStringLiteral("77"));
    QCOMPARE(api_->lastRequest(QStringLiteral("getCreditBalance")).authorization(), QStringLiteral("t1"));
}

void TestLogin::closeWaitsForTheCall()
{
    // The login's answer waits for the close: the close surely comes during the call.
    api_->setDefault(QStringLiteral("silentLogin"), FakeReply::hanging());
    auto form = startForm();
    QVERIFY(form);
    QSignalSpy granted(form, &TForm1::closeGranted);
    bool loggedInAtClose = true;
    QTimer closer;
    connect(&closer, &QTimer::timeout, form, [&] {
        if (api_->hangingCount() == 0)
            return;
        closer.stop();
        loggedInAtClose = form->loggedIn();
        form->close();
        api_->releaseHanging(FakeReply::bytes(okReply));
    });
    closer.start(10);
    typeCredentials(*form, QStringLiteral("bob"), QStringLiteral("pw"));
    form->ButtonStartStopClick();
    QVERIFY(!loggedInAtClose);   // the close came during the call ...
    QVERIFY(form->loggedIn());   // ... which went on undisturbed
    QCOMPARE(granted.count(), 0);
    QTRY_COMPARE(granted.count(), 1);
}

void TestLogin::silentAnalyticsHostHoldsNothingUp()
{
    // The analytics host takes every event and never answers (until the test lets it).
    site_->setDefault(QStringLiteral("e"), FakeReply::hanging());
    auto form = startForm();
    QVERIFY(form);
    QTRY_COMPARE(site_->hangingCount(), 1); // the start's event is still waiting for its answer
    QVERIFY(usageEventsPending());
    api_->setDefault(QStringLiteral("silentLogin"), FakeReply::bytes(okReply));
    typeCredentials(*form, QStringLiteral("bob"), QStringLiteral("pw"));
    QTest::mouseClick(form->bottomBar().ButtonStartStop, Qt::LeftButton);
    QVERIFY(form->loggedIn());
    QCOMPARE(site_->requestCount(QStringLiteral("e")), 1); // the login's event waits its turn
    site_->releaseHanging(FakeReply::text(QStringLiteral("{\"status\":1}")));
    QTRY_COMPARE(site_->requestCount(QStringLiteral("e")), 2);
    QCOMPARE(helpPageOf(site_->lastRequest(QStringLiteral("e"))), QStringLiteral("LOGIN"));
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
