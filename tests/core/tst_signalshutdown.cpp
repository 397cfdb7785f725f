// The system asks the client to end (SIGTERM at log-out, SIGINT from Ctrl+C, SIGHUP when the
// terminal goes): a logged-in client, against the fake service, sends its logout, removes the
// session files and keeps the reminder of unpushed work, without asking anything; the program's
// loop then ends, also with more captures than a close by the member would ask about.
#include "core/window/LocalServer.h"
#include "core/window/TForm1.h"
#include "git/GitContext.h"
#include "git/window/LogPage.h"
#include "platform/TerminationSignals.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowFixture.h"
#include "tools/window/CompanionWindows.h"
#include "tools/TcaptureFrm.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {
const char* const sessionFiles[] = {".zav-git-token", ".zav-pb-token", ".zav-sshpriv-key"};
} // namespace

class TestSignalShutdown : public QObject {
    Q_OBJECT

private slots:
    void signalEndsTheSessionWithoutQuestions_data();
    void signalEndsTheSessionWithoutQuestions();
    void openModalWindowIsDismissedFirst();
    void signalEndsTheProgramWithManyCaptures();
    void ignoredSignalStaysIgnored();
};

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
    WindowFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    TForm1* started = fixture.startLoggedIn();
    QVERIFY(started);
    TForm1& form = *started;
    TempInstall& install = fixture.install();
    FakeService& api = fixture.api();
    QVERIFY(QFile::exists(install.profileDir() + QStringLiteral(".zav-git-token")));
    QVERIFY(install.writeProfileFile(QStringLiteral(".zav-pb-token"), "tok-1"));
    QVERIFY(install.writeProfileFile(QStringLiteral(".zav-sshpriv-key"), "KEY"));
    // Unpushed work would bring up the close questions; nobody is there to answer them.
    const QString repo = fixture.data(QStringLiteral("alpha/"));
    form.gitContext().session().addModifiedRepo(repo);
    QSignalSpy granted(&form, &TForm1::closeGranted);

    QCOMPARE(::kill(::getpid(), signalNumber), 0);
    QTRY_COMPARE(granted.count(), 1);

    QCOMPARE(api.requestCount(QStringLiteral("silentLogout")), 1);
    QCOMPARE(api.lastRequest(QStringLiteral("silentLogout")).authorization(), QStringLiteral("tok-1"));
    for (const char* file : sessionFiles)
        QVERIFY2(!QFile::exists(install.profileDir() + QString::fromLatin1(file)), file);
    QVERIFY(form.closing);
    QVERIFY(!form.localServer().localServerRunning());
    QVERIFY(fixture.dialogs().questions().isEmpty());
    QVERIFY(form.logPage().MemoLog->toPlainText().contains(QStringLiteral("Ending on ") + name));
    QFile reminder(install.exeFile(QStringLiteral("earlierwork.txt")));
    QVERIFY(reminder.open(QIODevice::ReadOnly));
    QCOMPARE(reminder.readAll(), repo.toUtf8() + "\r\n");

    // What main() does after the loop has ended changes nothing more.
    form.FormDestroy();
    QCOMPARE(api.requestCount(QStringLiteral("silentLogout")), 1);
    QCOMPARE(granted.count(), 1);
}

void TestSignalShutdown::openModalWindowIsDismissedFirst()
{
    WindowFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    TForm1* form = fixture.startLoggedIn();
    QVERIFY(form);
    QSignalSpy granted(form, &TForm1::closeGranted);
    bool returned = false;
    bool closingWhenReturned = true;
    // A handler waiting in a modal window when the request comes.
    QTimer::singleShot(0, form, [&] {
        QDialog question(form);
        QTimer::singleShot(50, &question, [] { ::kill(::getpid(), SIGTERM); });
        const int answer = question.exec();
        returned = answer == QDialog::Rejected;
        closingWhenReturned = form->closing;
    });
    QTRY_COMPARE(granted.count(), 1);
    // The window was dismissed, and its caller finished before the shutdown began.
    QVERIFY(returned);
    QVERIFY(!closingWhenReturned);
    QCOMPARE(fixture.api().requestCount(QStringLiteral("silentLogout")), 1);
}

void TestSignalShutdown::signalEndsTheProgramWithManyCaptures()
{
    WindowFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    // More captures than the close question lets go without asking.
    QByteArray kept;
    for (int i = 0; i < 16; ++i)
        kept += "clip " + QByteArray::number(i) + '\n';
    QVERIFY(fixture.install().writeExeFile(QStringLiteral("captures.txt"), kept));
    TForm1* form = fixture.startLoggedIn();
    QVERIFY(form);
    {
        TcaptureFrm capture(form->companions().captureHost());
        QCOMPARE(capture.capListBox->count(), 16);
        form->show();
        capture.show();

        // As the program runs: the granted close ends the event loop, and the quit closes every window.
        const QMetaObject::Connection ends =
            QObject::connect(form, &TForm1::closeGranted, qApp, &QCoreApplication::quit);
        QTimer::singleShot(0, form, [] { ::kill(::getpid(), SIGTERM); });
        // A loop that is not ended in time is ended with a code that fails the test.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, qApp, [] { QCoreApplication::exit(2); });
        deadline.start(30000);
        const int exitCode = QCoreApplication::exec();
        QObject::disconnect(ends);

        QCOMPARE(exitCode, 0);
        QVERIFY(!form->isVisible());
        QVERIFY(fixture.dialogs().questions().isEmpty());
        QCOMPARE(fixture.api().requestCount(QStringLiteral("silentLogout")), 1);
        QVERIFY(!QFile::exists(fixture.install().profileDir() + QStringLiteral(".zav-git-token")));
    }
    // The capture window went as it goes at the program's end: every capture is kept.
    QCOMPARE(readAll(fixture.install().exeFile(QStringLiteral("captures.txt"))), kept);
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
