// The add-commit-push window: its defaults, its limits, how it closes, and its help.
#include "core/window/HelpTopics.h"
#include "core/window/StayOnTop.h"
#include "core/window/TForm1.h"
#include "core/Translations.h"
#include "git/window/TForm2.h"
#include "tests/support/WindowFixture.h"
#include "tools/TForm6.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWhatsThis>

#include <functional>
#include <memory>

// Every test gets a new main window and a new TForm2 built on that window's add-commit-push host,
// both dropped again in cleanup.
class TestAddCommitPushDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowAsDesigned();
    void addFieldGetsTheDefaultOnShow();
    void titleStopsAtFiftyCharacters();
    void descriptionStopsAtAThousandCharacters();
    void textPutInByTheProgramStaysWhole();
    void closingKeepsTheTexts_data();
    void closingKeepsTheTexts();
    void enterInTheTitleAccepts();
    void askOffersADescriptionToAnEmptyMemoOnly();
    void titleBarHelpOpensTheTopic();
    void helpKeyAndButton_data();
    void helpKeyAndButton();
    void helpOfAHiddenWindowStaysQuiet();
    void helpOverAMessage_data();
    void helpOverAMessage();
    void labelsAndHintsFromTheTranslations();

private:
    // `whileOpen` runs once the window is next on screen; it is closed afterwards.
    void whileShown(const std::function<void()>& whileOpen);
    // Runs the window modally with `whileOpen`.
    int execWith(const std::function<void()>& whileOpen);

    // The window with the help site set, or none.
    void startMainWindow(bool helpSite);

    // The fixture owns the install, the desktop and the main window; `install_`, `desktop_` and
    // `main_` point into it and are valid only until `fixture_` is reset.
    std::unique_ptr<WindowFixture> fixture_;
    TempInstall* install_ = nullptr;
    RecordingDesktop* desktop_ = nullptr;
    TForm1* main_ = nullptr;
    std::unique_ptr<TForm2> form_;
};

void TestAddCommitPushDialog::init()
{
    // Tests run with the help site set; a test that needs none calls startMainWindow(false)
    // itself.
    startMainWindow(true);
}

void TestAddCommitPushDialog::startMainWindow(bool helpSite)
{
    // The dialog goes first, while the main window whose host it was built on still exists.
    form_.reset();
    fixture_.reset();
    WindowOptions options;
    if (!helpSite)
        options.ini = QStringLiteral("[System]\nHelpSite=\n");
    fixture_ = std::make_unique<WindowFixture>(options);
    QVERIFY2(fixture_->isValid(), qPrintable(fixture_->errorString()));
    install_ = &fixture_->install();
    desktop_ = &fixture_->desktop();
    main_ = fixture_->start();
    QVERIFY(main_);
    // Built only after the fixture has started, because the host comes from the running main
    // window.
    form_ = std::make_unique<TForm2>(main_->addCommitPushHost());
}

void TestAddCommitPushDialog::cleanup()
{
    form_.reset();
    fixture_.reset();
}

void TestAddCommitPushDialog::whileShown(const std::function<void()>& whileOpen)
{
    // With `form_` as the timer's context, the steps run once an event loop turns, which is inside
    // exec() or ask(), and are dropped if the window is destroyed first.
    QTimer::singleShot(0, form_.get(), [this, whileOpen] {
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        whileOpen();
        if (form_->isVisible())
            form_->reject(); // a step that failed must not leave the test waiting
    });
}

int TestAddCommitPushDialog::execWith(const std::function<void()>& whileOpen)
{
    // The steps are queued before exec() starts its loop, so they run while the modal window is
    // open; the value is exec()'s Accepted or Rejected.
    whileShown(whileOpen);
    return form_->exec();
}

void TestAddCommitPushDialog::windowAsDesigned()
{
    // Form2 tracks the newest window and is cleared when that window is destroyed, as the last
    // line checks.
    QCOMPARE(Form2, form_.get());
    // With this host, addCommitPushWindow hands back the existing window rather than making a
    // second one.
    QCOMPARE(&addCommitPushWindow(main_->addCommitPushHost(), nullptr), form_.get());
    QCOMPARE(form_->windowTitle(), QStringLiteral("Git Add, Commit and Push"));
    QCOMPARE(form_->minimumSize(), QSize(432, 336));
    QCOMPARE(form_->size(), QSize(432, 372));
    QVERIFY(form_->windowFlags() & Qt::WindowContextHelpButtonHint);
    QVERIFY(form_->Button1->isDefault());
    QCOMPARE(form_->Button1->text(), QStringLiteral("Git add, commit 'n push"));
    QCOMPARE(form_->commTitle->maxLength(), 50);
    QCOMPARE(form_->CommitMsg->maxLength(), 1000);
    form_.reset();
    QVERIFY(!Form2);
}

void TestAddCommitPushDialog::addFieldGetsTheDefaultOnShow()
{
    QVERIFY(form_->gitAddWhat->text().isEmpty());
    execWith([this] { QCOMPARE(form_->gitAddWhat->text(), QStringLiteral("-A")); });
    form_->gitAddWhat->clear();
    execWith([this] {
        QCOMPARE(form_->gitAddWhat->text(), QStringLiteral("-A"));
        form_->gitAddWhat->setText(QStringLiteral("docs/*"));
    });
    execWith([this] { QCOMPARE(form_->gitAddWhat->text(), QStringLiteral("docs/*")); });
}

void TestAddCommitPushDialog::titleStopsAtFiftyCharacters()
{
    execWith([this] {
        form_->commTitle->setFocus();
        // Typed one keystroke at a time, 60 characters leave 50 because maxLength drops every one
        // past the limit.
        QTest::keyClicks(form_->commTitle, QString(60, QLatin1Char('t')));
    });
    QCOMPARE(form_->commTitle->text(), QString(50, QLatin1Char('t')));
}

void TestAddCommitPushDialog::descriptionStopsAtAThousandCharacters()
{
    execWith([this] {
        form_->CommitMsg->setFocus();
        QGuiApplication::clipboard()->setText(QString(1500, QLatin1Char('p')));
        // A paste of 1500 characters is cut to the 1000 that fit.
        form_->CommitMsg->paste();
        QCOMPARE(form_->CommitMsg->toPlainText().size(), 1000);
        // Full: typing adds nothing, not even a line break; deleting and moving still work.
        QTest::keyClicks(form_->CommitMsg, QStringLiteral("xy"));
        QTest::keyClick(form_->CommitMsg, Qt::Key_Return);
        QCOMPARE(form_->CommitMsg->toPlainText(), QString(1000, QLatin1Char('p')));
        // Backspace frees one place after 999 'p's, so of "xy" only 'x' goes in.
        QTest::keyClick(form_->CommitMsg, Qt::Key_Backspace);
        QTest::keyClicks(form_->CommitMsg, QStringLiteral("xy"));
        QCOMPARE(form_->CommitMsg->toPlainText(), QString(999, QLatin1Char('p')) + QStringLiteral("x"));
        // Typing over a selection has the room of what it replaces.
        form_->CommitMsg->selectAll();
        QTest::keyClicks(form_->CommitMsg, QStringLiteral("new"));
        QCOMPARE(form_->CommitMsg->toPlainText(), QStringLiteral("new"));
    });
}

// The limit holds for typing and pasting only; setPlainText takes the whole text.
void TestAddCommitPushDialog::textPutInByTheProgramStaysWhole()
{
    // The recorded file events of a busy repository may be longer than a member may type.
    const QString events = QStringLiteral("MODIFIED docs/plan.txt\r\n").repeated(60);
    form_->CommitMsg->setPlainText(events);
    // Each repetition is 24 characters as given, and 23 as read back because the \r\n comes back
    // as one line break: 60 × 23 = 1380, past the 1000 a member may type.
    QCOMPARE(form_->CommitMsg->toPlainText().size(), 60 * 23);
}

void TestAddCommitPushDialog::closingKeepsTheTexts_data()
{
    QTest::addColumn<bool>("escape"); // else the window's close
    QTest::newRow("Esc") << true;
    QTest::newRow("close") << false;
}

void TestAddCommitPushDialog::closingKeepsTheTexts()
{
    QFETCH(bool, escape);
    // Esc and closing both end the modal run as Rejected, and neither clears the three fields.
    const int result = execWith([this, escape] {
        form_->gitAddWhat->setText(QStringLiteral("docs/*"));
        form_->commTitle->setText(QStringLiteral("Plan"));
        form_->CommitMsg->setPlainText(QStringLiteral("line 1\nline 2"));
        if (escape)
            QTest::keyClick(form_->commTitle, Qt::Key_Escape);
        else
            form_->close();
    });
    QCOMPARE(result, int(QDialog::Rejected));
    execWith([this] {
        QCOMPARE(form_->gitAddWhat->text(), QStringLiteral("docs/*"));
        QCOMPARE(form_->commTitle->text(), QStringLiteral("Plan"));
        QCOMPARE(form_->CommitMsg->toPlainText(), QStringLiteral("line 1\nline 2"));
    });
}

void TestAddCommitPushDialog::enterInTheTitleAccepts()
{
    const int result = execWith([this] {
        form_->commTitle->setFocus();
        QTest::keyClicks(form_->commTitle, QStringLiteral("T"));
        // Button1 is the default button, so Return in the one-line title presses it and the run
        // ends as Accepted.
        QTest::keyClick(form_->commTitle, Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(!form_->isVisible());
    // Enter in the description is a line break, not the button.
    const int second = execWith([this] {
        form_->CommitMsg->setFocus();
        // The description takes Return as a line break, so the window stays open until whileShown
        // rejects it, and the result is Rejected.
        QTest::keyClick(form_->CommitMsg, Qt::Key_Return);
        QVERIFY(form_->isVisible());
    });
    QCOMPARE(second, int(QDialog::Rejected));
}

void TestAddCommitPushDialog::askOffersADescriptionToAnEmptyMemoOnly()
{
    const QString events = QStringLiteral("MODIFIED docs/plan.txt\r\n");
    form_->CommitMsg->setPlainText(QStringLiteral("typed before"));
    // Queued before ask(), because ask() runs the window modally and returns only after the window
    // has closed.
    whileShown([this] { form_->Button1->click(); });
    std::optional<CommitTexts> texts = form_->ask(events);
    QVERIFY(texts);
    // OK on a description with text: the events are not offered, addWhat gets its "-A" default and
    // the untouched title comes back empty.
    QCOMPARE(texts->addWhat, QStringLiteral("-A"));
    QCOMPARE(texts->title, QString());
    QCOMPARE(texts->description, QStringLiteral("typed before"));

    // Only blanks count as empty: the offered text comes in.
    form_->CommitMsg->setPlainText(QStringLiteral(" \n "));
    whileShown([this] {
        form_->commTitle->setText(QStringLiteral("T"));
        form_->Button1->click();
    });
    // The description holds only a space, a line break and a space, so it counts as empty and the
    // events offered replace it.
    texts = form_->ask(events);
    QVERIFY(texts);
    QCOMPARE(texts->title, QStringLiteral("T"));
    QVERIFY(texts->description.startsWith(QStringLiteral("MODIFIED docs/plan.txt")));

    // Closed: no texts, and what was typed stays for the next time.
    whileShown([this] {
        form_->commTitle->setText(QStringLiteral("a \"b\""));
        form_->close();
    });
    // Closing yields no texts, and the title typed with quotes is still in the field afterwards.
    QVERIFY(!form_->ask(events));
    QCOMPARE(form_->commTitle->text(), QStringLiteral("a \"b\""));
}

void TestAddCommitPushDialog::titleBarHelpOpensTheTopic()
{
    execWith([this] {
        // What the title bar's "?" does: every window is told that context help begins.
        QWhatsThis::enterWhatsThisMode();
        QVERIFY(!QWhatsThis::inWhatsThisMode());
        QVERIFY(form_->isVisible());
    });
    QCOMPARE(main_->session().helpTopic, QStringLiteral("addcommitpush"));
    QCOMPARE(WindowFixture::helpPagesShown(), QStringList{QStringLiteral("https://help.example.com/addcommitpush?do=export_xhtml")});
    // The page is shown by the program itself: helpPagesShown records it, and nothing is handed to
    // the desktop.
    QVERIFY(desktop_->opened.isEmpty());
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestAddCommitPushDialog::helpKeyAndButton_data()
{
    // True presses F1 in the title field, false clicks the dialog's "?" button.
    QTest::addColumn<bool>("key");
    QTest::addColumn<QString>("topic");
    // F1 opens the topic the main window follows, the control under the mouse; the "?" button the
    // dialog's own.
    QTest::newRow("F1") << true << QStringLiteral("commTitle");
    QTest::newRow("? button") << false << QStringLiteral("addcommitpush");
}

void TestAddCommitPushDialog::helpKeyAndButton()
{
    QFETCH(bool, key);
    QFETCH(QString, topic);
    bool pointed = false;
    // `pointed` is taken by reference; this is safe because the steps run inside exec(), before
    // execWith returns.
    execWith([this, key, &pointed] {
        form_->activateWindow();
        QTest::mouseMove(form_->commTitle);
        // Moving the mouse over the title sets the session's topic to the control's name; waiting
        // for that makes F1 read "commTitle" and not an older topic.
        pointed = QTest::qWaitFor([this] { return main_->session().helpTopic == QLatin1String("commTitle"); });
        form_->commTitle->setFocus();
        if (key)
            QTest::keyClick(form_->commTitle, Qt::Key_F1);
        else
            form_->helpButton->click();
    });
    QVERIFY(pointed);
    QCOMPARE(main_->session().helpTopic, topic);
    QCOMPARE(WindowFixture::helpPagesShown(), QStringList{QStringLiteral("https://help.example.com/%1?do=export_xhtml").arg(topic)});
    QVERIFY(Form6->isVisible());
    QVERIFY(desktop_->opened.isEmpty());
}

void TestAddCommitPushDialog::helpOfAHiddenWindowStaysQuiet()
{
    // Context help asked of another window reaches this one too while it is hidden.
    QEvent enter(QEvent::EnterWhatsThisMode);
    // Sent while the window is hidden: the topic stays at "start" and no page is shown.
    QCoreApplication::sendEvent(form_.get(), &enter);
    QCOMPARE(main_->session().helpTopic, QStringLiteral("start"));
    QVERIFY(WindowFixture::helpPagesShown().isEmpty());
    // Without a help site there is no page: nothing opens.
    startMainWindow(false);
    form_->helpButton->click();
    QVERIFY(WindowFixture::helpPagesShown().isEmpty());
    QVERIFY(desktop_->opened.isEmpty());
}

void TestAddCommitPushDialog::helpOverAMessage_data()
{
    QTest::addColumn<QString>("key"); // the key of the message on screen
    QTest::addColumn<bool>("opens");
    QTest::newRow("listed in extrahelp.txt") << QStringLiteral("msg089") << true;
    QTest::newRow("not listed") << QStringLiteral("msg042") << false;
    QTest::newRow("no key") << QString() << false;
}

void TestAddCommitPushDialog::helpOverAMessage()
{
    QFETCH(QString, key);
    QFETCH(bool, opens);
    // Only the keys listed in this file, msg088 and msg089, open a help page while a message is on
    // screen.
    QVERIFY(install_->writeExeFile(QStringLiteral("extrahelp.txt"), "msg088\nmsg089\n"));
    TstayOnTop message(main_);
    // While the message window is open, showHelpTopic(true) takes its topic from the last
    // translated key; the key is cleared right after so the shared Translations object holds no
    // leftover.
    Translations::current().lastTranslatedKey = key;
    main_->helpTopics().showHelpTopic(true);
    Translations::current().lastTranslatedKey.clear();
    QCOMPARE(main_->session().helpTopic, opens ? key : QStringLiteral("start"));
    // A listed key becomes the topic and is passed to the desktop as "url " plus the help site and
    // the key; otherwise the topic stays "start" and nothing opens.
    QCOMPARE(desktop_->opened, opens ? QStringList{QStringLiteral("url https://help.example.com/") + key} : QStringList{});
}

void TestAddCommitPushDialog::labelsAndHintsFromTheTranslations()
{
    Translations table;
    QVERIFY(table.loadFile(TempInstall::resourcesSourceDir() + QStringLiteral("translations/en.labels.txt")));
    QVERIFY(table.loadFile(TempInstall::resourcesSourceDir() + QStringLiteral("translations/en.hints.txt")));
    // The table is installed only while the window is built, because the constructor reads the
    // texts, and it is removed before `table` goes out of scope.
    Translations::install(&table);
    TForm2 translated(main_->addCommitPushHost());
    Translations::install(nullptr);
    QCOMPARE(Form2, &translated);
    QCOMPARE(translated.gLabel1->text(), table.tr(QStringLiteral("gLabel1")));
    QCOMPARE(translated.commTitle->toolTip(), table.tr(QStringLiteral("commTitle")));
    // Controls without a key keep their designed texts.
    QCOMPARE(translated.Button1->toolTip(), QStringLiteral("Add files, commit and push all in one step"));
}

// QTEST_MAIN makes a full application object, which the windows here need.
QTEST_MAIN(TestAddCommitPushDialog)
#include "tst_addcommitpushdialog.moc"
