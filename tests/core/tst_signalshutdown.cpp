// The system asks the client to end (SIGTERM at log-out, SIGINT from Ctrl+C, SIGHUP when the
// terminal goes): a logged-in client, against the fake service, sends its logout, removes the
// session files and keeps the reminder of unpushed work, without asking anything.
#include "core/OutsideAddresses.h"
#include "core/TForm1.h"
#include "core/Translations.h"
#include "platform/AppControl.h"
#include "platform/Clock.h"
#include "platform/TerminationSignals.h"
#include "tests/support/FakeService.h"
#include "tests/support/RecordingDesktop.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempInstall.h"
#include "tests/support/TestClock.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

const QByteArray okReply = "success=TRUE\r\npbtoken=t1\r\nipaddress=1.2.3.4\r\nsessionid=s1\r\nusermagic=m1\r\n"
                           "username=bob\r\nfullname=Bob Builder\r\ncredits=120\r\n";
const char* const sessionFiles[] = {".zav-git-token", ".zav-pb-token", ".zav-sshpriv-key"};

} // namespace

class TestSignalShutdown : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void signalEndsTheSessionWithoutQuestions_data();
    void signalEndsTheSessionWithoutQuestions();
    void ignoredSignalStaysIgnored();

private:
    TestClock clock_;
    std::unique_ptr<FakeService> api_;
    std::unique_ptr<FakeService> site_;
    std::unique_ptr<TempInstall> install_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<DialogsInstaller> installer_;
    std::unique_ptr<RecordingDesktop> desktop_;
    std::unique_ptr<Translations> table_;
};

void TestSignalShutdown::init()
{
    platform::AppControl::reset();
    clock_.current = QDateTime(QDate(2024, 5, 6), QTime(9, 15));
    platform::installClock(&clock_);
    api_ = std::make_unique<FakeService>();
    site_ = std::make_unique<FakeService>(QStringLiteral("/"));
    TempInstallOptions options;
    options.languages = QStringList{QStringLiteral("en")};
    options.ini = QStringLiteral("[System]\nTrLanguage=en\nSystemAPIurl=%1\nDashboardurl=https://dash.example/qlogin.html\n"
                                 "HelpSite=http://127.0.0.1:1/help/\n[Work]\nWorkFolderRoot=${DATA}\n[Browser]\nBrowserPath=any\n")
                      .arg(api_->baseUrl());
    options.extraFiles.insert(QStringLiteral("orgname.txt"), "org1\n");
    install_ = std::make_unique<TempInstall>(options);
    QVERIFY2(install_->isValid(), qPrintable(install_->errorString()));
    OutsideAddresses outside = outsideAddresses();
    outside.analyticsHost = QStringLiteral("http://127.0.0.1:%1").arg(site_->port());
    outside.productSite = outside.analyticsHost;
    setOutsideAddresses(outside);
    table_ = std::make_unique<Translations>();
    Translations::install(table_.get());
    dialogs_ = std::make_unique<ScriptedDialogs>();
    installer_ = std::make_unique<DialogsInstaller>(*dialogs_);
    desktop_ = std::make_unique<RecordingDesktop>();
    // Whatever the start-up and the login report on the side is answered; the logout is what counts.
    site_->setDefault(QStringLiteral("e"), FakeReply::text(QStringLiteral("{\"status\":1}")));
    site_->setDefault(QStringLiteral("gb_checksums1.0.0.1.txt"), FakeReply::text(QString()));
    api_->setDefault(QStringLiteral("unintg"), FakeReply::text(QStringLiteral("OK")));
    api_->setDefault(QStringLiteral("silentLogin"), FakeReply::bytes(okReply));
    api_->setDefault(QStringLiteral("getUserMemberships"), FakeReply::text(QStringLiteral("Team A:17")));
    api_->setDefault(QStringLiteral("silentLogout"), FakeReply::text(QStringLiteral("OK")));
}

void TestSignalShutdown::cleanup()
{
    desktop_.reset();
    installer_.reset();
    dialogs_.reset();
    Translations::install(nullptr);
    table_.reset();
    install_.reset();
    site_.reset();
    api_.reset();
    platform::installClock(nullptr);
    platform::AppControl::reset();
}

void TestSignalShutdown::signalEndsTheSessionWithoutQuestions_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("name");
    QTest::newRow("SIGTERM") << int(SIGTERM) << QStringLiteral("SIGTERM");
    QTest::newRow("SIGINT") << int(SIGINT) << QStringLiteral("SIGINT");
    QTest::newRow("SIGHUP") << int(SIGHUP) << QStringLiteral("SIGHUP");
}

void TestSignalShutdown::signalEndsTheSessionWithoutQuestions()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, name);
    TForm1 form;
    QCOMPARE(form.FormCreate(), StartupResult::Ok);
    form.show();
    form.setOrgName();
    form.settings().greeting = false;
    form.usernameEdit->setText(QStringLiteral("bob@x.org"));
    form.passwordEdit->setText(QStringLiteral("pw"));
    form.ButtonStartStopClick();
    QVERIFY(form.loggedIn());
    QVERIFY(QFile::exists(install_->profileDir() + QStringLiteral(".zav-git-token")));
    QVERIFY(install_->writeProfileFile(QStringLiteral(".zav-pb-token"), "t1"));
    QVERIFY(install_->writeProfileFile(QStringLiteral(".zav-sshpriv-key"), "KEY"));
    // Unpushed work would bring up the close questions; nobody is there to answer them.
    const QString repo = install_->dataDir() + QStringLiteral("alpha/");
    form.session().modifiedRepos.add(repo);
    QSignalSpy granted(&form, &TForm1::closeGranted);

    QCOMPARE(::kill(::getpid(), signalNumber), 0);
    QTRY_COMPARE(granted.count(), 1);

    QCOMPARE(api_->requestCount(QStringLiteral("silentLogout")), 1);
    QCOMPARE(api_->lastRequest(QStringLiteral("silentLogout")).authorization(), QStringLiteral("t1"));
    for (const char* file : sessionFiles)
        QVERIFY2(!QFile::exists(install_->profileDir() + QString::fromLatin1(file)), file);
    QVERIFY(form.closing);
    QVERIFY(!form.localServerRunning());
    QVERIFY(dialogs_->questions().isEmpty());
    QVERIFY(form.MemoLog->toPlainText().contains(QStringLiteral("Ending on ") + name));
    QFile reminder(install_->exeFile(QStringLiteral("earlierwork.txt")));
    QVERIFY(reminder.open(QIODevice::ReadOnly));
    QCOMPARE(reminder.readAll(), repo.toUtf8() + "\r\n");

    // What main() does after the loop has ended changes nothing more.
    form.FormDestroy();
    QCOMPARE(api_->requestCount(QStringLiteral("silentLogout")), 1);
    QCOMPARE(granted.count(), 1);
}

void TestSignalShutdown::ignoredSignalStaysIgnored()
{
    // Started under nohup: the hang-up is not a request to end.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    QCOMPARE(::sigaction(SIGHUP, &ignore, &before), 0);
    {
        platform::TerminationSignals requests;
        QVERIFY(requests.active());
        QSignalSpy received(&requests, &platform::TerminationSignals::received);
        QCOMPARE(::kill(::getpid(), SIGHUP), 0);
        // A request that is handled arrives after the ignored one: only it is seen.
        QCOMPARE(::kill(::getpid(), SIGTERM), 0);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toInt(), int(SIGTERM));
        // A second instance while one is active takes nothing over.
        platform::TerminationSignals second;
        QVERIFY(!second.active());
    }
    struct sigaction after {};
    QCOMPARE(::sigaction(SIGHUP, &before, &after), 0);
    QVERIFY(after.sa_handler == SIG_IGN);
}

QTEST_MAIN(TestSignalShutdown)
#include "tst_signalshutdown.moc"
