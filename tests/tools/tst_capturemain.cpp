// The capture window beside the real main window: the login fills its groups, a copied text
// reaches it and the main window's status bar, a card goes out with the session's token, the
// file menu shows it, its help opens the topic's page, and the close query counts its list.
#include "core/window/BottomBar.h"
#include "core/window/MainActions.h"
#include "core/MainThreadGate.h"
#include "core/window/TForm1.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowFixture.h"
#include "tools/ClipboardListener.h"
#include "tools/window/CompanionWindows.h"
#include "tools/TcaptureFrm.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <memory>

class TestCaptureMain : public QObject, public WindowTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void captureAndSendAfterLogin();
    void fileMenuShowsTheWindow();
    void helpOpensTheTopicPage();
    void closeQueryCountsTheCaptures_data();
    void closeQueryCountsTheCaptures();
    void saveFailureAfterASuccessIsToldAgain();
    void cardNotCreatedWhenTheServiceIsUnreachable();
    void managerKeysStayOutOfThePrivateFile();

private:
    // The main window started (and logged in when asked) with the capture window beside it.
    [[nodiscard]] bool start(bool logIn);
    void copy(const QString& text);

    TForm1* main_ = nullptr;
    std::unique_ptr<TcaptureFrm> capture_;
};

void TestCaptureMain::init()
{
    QVERIFY(makeFixture());
    api_->setDefault(QStringLiteral("getUserMemberships"), FakeReply::text(QStringLiteral("Team A:17,Team B:23")));
    QGuiApplication::clipboard()->clear();
}

void TestCaptureMain::cleanup()
{
    capture_.reset();
    dropFixture();
}

bool TestCaptureMain::start(bool logIn)
{
    main_ = logIn ? fixture_->startLoggedIn() : fixture_->start();
    if (!main_)
        return false;
    // As the program does: the capture window comes after the main window's start-up.
    capture_ = std::make_unique<TcaptureFrm>(main_->companions().captureHost());
    if (logIn)
        main_->loadUserMemberships();
    return true;
}

void TestCaptureMain::copy(const QString& text)
{
    TClipboardListener sentinel; // called after the capture window's listener
    bool seen = false;
    sentinel.OnClipboardChange = [&seen](QObject*) { seen = true; };
    QGuiApplication::clipboard()->setText(text);
    QTRY_VERIFY(seen);
    // Work the login left waiting runs first, then the capture.
    bool ran = false;
    MainThreadGate::run([&ran] { ran = true; });
    QTRY_VERIFY(ran);
}

void TestCaptureMain::captureAndSendAfterLogin()
{
    // The login reads the groups into the capture window when it exists.
    main_ = fixture_->start();
    QVERIFY(main_);
    capture_ = std::make_unique<TcaptureFrm>(main_->companions().captureHost());
    QCOMPARE(capture_->KanGroups->count(), 0);
    QVERIFY(fixture_->login());
    QCOMPARE(capture_->KanGroups->count(), 2);
    QCOMPARE(capture_->KanGroups->currentText(), QStringLiteral("Team B"));
    QCOMPARE(capture_->KanGroups->currentData().toString(), QStringLiteral("23"));

    copy(QStringLiteral("  Call the \"printer\" people\nabout C:\\queue  "));
    QCOMPARE(capture_->captures(), QStringList{QStringLiteral("Call the \"printer\" people\nabout C:\\queue")});
    QVERIFY(capture_->isVisible());
    QCOMPARE(main_->bottomBar().StatusBar1->currentMessage(), QStringLiteral("Captured clipboard"));

    api_->setDefault(QStringLiteral("createNewCard"), FakeReply::text(QStringLiteral("OK, card 88")));
    capture_->capListBoxClick();
    capture_->titleEdit->setText(QStringLiteral("Printer"));
    capture_->colnum->setCurrentIndex(1);
    QVERIFY(capture_->capSubmit->isEnabled());
    dialogs_->expectBox(TextMatch::exact(QStringLiteral("OK, card 88")), DlgButton::Ok);
    QTest::mouseClick(capture_->capSubmit, Qt::LeftButton);
    VERIFY_DIALOGS_DONE(*dialogs_);
    const RecordedRequest sent = api_->lastRequest(QStringLiteral("createNewCard"));
    QCOMPARE(sent.authorization(), QStringLiteral("tok-1"));
    QCOMPARE(sent.body, QByteArray("{\"grpid\":\"23\",\"title\":\"Printer\","
                                "\"content\":\"Call the \\\"printer\\\" people\\nabout C:\\\\queue\",\"colno\":1}"));
}

void TestCaptureMain::fileMenuShowsTheWindow()
{
    QVERIFY(start(false));
    QVERIFY(main_->actions().capShow->isVisible());
    QVERIFY(!capture_->isVisible());
    main_->actions().capShow->trigger();
    QVERIFY(capture_->isVisible());
    // Shown, it takes the main window's height.
    QCOMPARE(capture_->height(), std::max(440, main_->height()));
}

void TestCaptureMain::helpOpensTheTopicPage()
{
    QVERIFY(start(false));
    main_->actions().capShow->trigger();
    capture_->helpButton->click();
    QCOMPARE(main_->session().helpTopic, QStringLiteral("hashtagcapture"));
    QCOMPARE(WindowFixture::helpPagesShown(), QStringList{QStringLiteral("https://help.example.com/hashtagcapture?do=export_xhtml")});
    QVERIFY(desktop_->opened.isEmpty());
}

void TestCaptureMain::closeQueryCountsTheCaptures_data()
{
    QTest::addColumn<int>("captures");
    QTest::addColumn<bool>("asked");
    QTest::newRow("15") << 15 << false;
    QTest::newRow("16") << 16 << true;
}

void TestCaptureMain::closeQueryCountsTheCaptures()
{
    QFETCH(int, captures);
    QFETCH(bool, asked);
    QVERIFY(start(false));
    capture_->isPaused->setChecked(false);
    for (int i = 0; i < captures; ++i)
        copy(QStringLiteral("clip %1").arg(i));
    QCOMPARE(capture_->capListBox->count(), captures);
    if (asked)
        dialogs_->expectBox(TextMatch::key(QStringLiteral("msg017a")), DlgButton::Cancel)
            .caption(TextMatch::key(QStringLiteral("msg017")));
    QCOMPARE(main_->FormCloseQuery(), !asked);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->questions().size(), asked ? 1 : 0);
}

void TestCaptureMain::saveFailureAfterASuccessIsToldAgain()
{
    QVERIFY(start(false));
    capture_->isPaused->setChecked(false);
    const QString path = install_->exeFile(QStringLiteral("captures.txt"));
    // A full disk: one message for the failures in a row, as each capture writes the file again.
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg651")), DlgButton::Ok).buttons({DlgButton::Ok});
    {
        const FileSizeLimit full(0);
        QVERIFY(full.ok());
        copy(QStringLiteral("first"));
        copy(QStringLiteral("second"));
    }
    VERIFY_DIALOGS_DONE(*dialogs_);
    copy(QStringLiteral("third"));
    QCOMPARE(readAll(path), QByteArray("first\nsecond\nthird\n"));
    QCOMPARE(dialogs_->questions().size(), 1);

    // Full again after the file was written: the member is told again, and the file keeps what it had.
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg651")), DlgButton::Ok);
    {
        const FileSizeLimit full(0);
        QVERIFY(full.ok());
        copy(QStringLiteral("fourth"));
    }
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY2(dialogs_->questions().last().text.contains(path), qPrintable(dialogs_->questions().last().text));
    QCOMPARE(readAll(path), QByteArray("first\nsecond\nthird\n"));
    // The capture missed by the file goes in with the next write.
    capture_.reset();
    QCOMPARE(readAll(path), QByteArray("first\nsecond\nthird\nfourth\n"));
}

void TestCaptureMain::cardNotCreatedWhenTheServiceIsUnreachable()
{
    // Nothing listens where the service should be.
    dropFixture();
    WindowOptions options;
    options.ini = QStringLiteral("[System]\nSystemAPIurl=http://127.0.0.1:1/v1/api/\n");
    QVERIFY(makeFixture(options));
    QVERIFY(start(false));
    // The groups a login would have read.
    capture_->setKanbanGroups({{QStringLiteral("Team A"), QStringLiteral("17")}});
    capture_->addCapture(QStringLiteral("Call the printer people"));
    capture_->capListBoxClick();
    capture_->titleEdit->setText(QStringLiteral("Printer"));
    QVERIFY(capture_->capSubmit->isEnabled());

    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg652")));
    QTest::mouseClick(capture_->capSubmit, Qt::LeftButton);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->calls().size(), 1);
    QVERIFY2(fixture_->logLines().join(QLatin1Char('\n')).contains(QLatin1String("Connection refused")),
             qPrintable(fixture_->logLines().join(QLatin1Char('\n'))));
    // The capture and the card's fields stay for another try.
    QCOMPARE(capture_->captures(), QStringList{QStringLiteral("Call the printer people")});
    QCOMPARE(capture_->titleEdit->text(), QStringLiteral("Printer"));
    QCOMPARE(capture_->capMemo->toPlainText(), QStringLiteral("Call the printer people"));
}

void TestCaptureMain::managerKeysStayOutOfThePrivateFile()
{
    // A file an earlier version wrote, readable by every user of the machine.
    const QString file = fixture_->install().exeFile(QStringLiteral("captures.txt"));
    QVERIFY(fixture_->install().writeExeFile(QStringLiteral("captures.txt"), "older\n"));
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                            | QFileDevice::ReadOther));
    QVERIFY(start(false));
    const QString key = QStringLiteral("Encrypted Manager Key:U2FsdGVkX1+abc/def==");

    // Copied in a mail program (no secret mark), by the listener and by the hot key.
    copy(key);
    capture_->isPaused->setChecked(true);
    main_->companions().WMHotKey(1);
    capture_->isPaused->setChecked(false);
    copy(QStringLiteral("after the key"));

    QCOMPARE(capture_->captures(), (QStringList{QStringLiteral("older"), QStringLiteral("after the key")}));
    QCOMPARE(modeOf(file), 0600);
    capture_.reset();
    QCOMPARE(readAll(file), QByteArray("older\nafter the key\n"));
}

QTEST_MAIN(TestCaptureMain)
#include "tst_capturemain.moc"
