// The five Git commands step by step with scripts that record their arguments, and the completion
// of a run: the log, the judging with its messages, the lists, the pulled repositories and the idle
// state afterwards.
#include "core/TForm1.h"
#include "core/Translations.h"
#include "git/BatchRun.h"
#include "git/GitCommands.h"
#include "git/RepoEvents.h"
#include "git/Scripts.h"
#include "git/TForm2.h"
#include "platform/AppControl.h"
#include "platform/Clock.h"
#include "tests/support/FakeService.h"
#include "tests/git/WindowAnswer.h"
#include "tests/support/GitFixture.h"
#include "tests/support/RecordingDesktop.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShippedEnglish.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTimeZone>

#include <functional>
#include <memory>

namespace {

// Every Git script of these tests: its arguments NUL-terminated into $OUT, then it waits for $GO
// when that is set, then prints $FAKE_OUT.
const QByteArray recordingScript = "for a; do printf '%s\\0' \"$a\"; done >\"$OUT\"\n"
                                   "[ -z \"$GO\" ] || while [ ! -e \"$GO\" ]; do sleep 0.02; done\n"
                                   "printf '%s' \"$FAKE_OUT\"\n";

const QString magic = QStringLiteral("M4g1c");
const QString token = QStringLiteral("tok-1");

class FixedClock final : public platform::Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), QTimeZone::systemTimeZone()); }
    void sleepMs(int) override {}
};

QStringList nulSeparated(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<not run>")};
    QStringList words = QString::fromUtf8(file.readAll()).split(QChar(0));
    if (!words.isEmpty() && words.last().isEmpty())
        words.removeLast();
    return words;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestGitActions : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // the commands
    void addRunsWithWhatToAdd_data();
    void addRunsWithWhatToAdd();
    void addAnswersThatStop_data();
    void addAnswersThatStop();
    void commitIsSignedByTheIdentity();
    void commitMessagesRefused_data();
    void commitMessagesRefused();
    void addCommitPushIsSignedByTheFullName();
    void addCommitPushOffersTheRecordedEvents();
    void addCommitPushKeepsADescriptionTyped();
    void addCommitPushMissingTextsAfterTheToken();
    void addCommitPushClosedOrRefused_data();
    void addCommitPushClosedOrRefused();
    void pushAndPull_data();
    void pushAndPull();
    void commandsStopOutsideTheRepositoryFolder_data();
    void commandsStopOutsideTheRepositoryFolder();
    void commandsWaitForTheRunningScript();

    // completion
    void completion_data();
    void completion();
    void hostKeyOpensTheHelpPage();
    void scriptThatCouldNotStart();
    void completionJudgesTheFolderOfItsStart();

private:
    void makeForm();
    void useScripts();
    [[nodiscard]] bool ran() const { return QFileInfo::exists(out_); }
    void waitIdle();
    [[nodiscard]] QString sel() const { return repo_; }

    FixedClock clock_;
    std::unique_ptr<GitFixture> git_;
    std::unique_ptr<FakeService> api_;
    std::unique_ptr<ShippedEnglish> english_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<DialogsInstaller> installer_;
    std::unique_ptr<RecordingDesktop> desktop_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TForm2> window_;
    std::unique_ptr<WindowAnswer> answer_;
    QString repo_;
    QString out_;
    QString go_;
    QString tokenFile_;
};

void TestGitActions::init()
{
    platform::AppControl::reset();
    platform::installClock(&clock_);
    TempInstallOptions options;
    options.languages = QStringList{QStringLiteral("en")};
    git_ = std::make_unique<GitFixture>(options);
    QVERIFY2(git_->isValid(), qPrintable(git_->errorString()));
    out_ = git_->root() + QStringLiteral("args");
    go_ = git_->root() + QStringLiteral("go");
    tokenFile_ = git_->homeDir() + QStringLiteral(".zav-pb-token");
    git_->setEnv("OUT", out_);
    git_->unsetEnv("GO");
    git_->unsetEnv("FAKE_OUT");
    useScripts();

    // A working folder of the repository whose remote needs the member's key.
    repo_ = git_->dataDir() + QStringLiteral("shop/");
    QVERIFY(git_->git({QStringLiteral("init"), QStringLiteral("-q"), repo_}).ok());
    QVERIFY(git_->git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), GitFixture::cloneUrl()}, repo_).ok());

    api_ = std::make_unique<FakeService>();
    QVERIFY(api_->isListening());
    api_->setDefault(QStringLiteral("checkReposEngagement"), FakeReply::text(QStringLiteral("ACTION=NotEngaged")));

    english_ = std::make_unique<ShippedEnglish>();
    QVERIFY(english_->loaded());
    dialogs_ = std::make_unique<ScriptedDialogs>();
    installer_ = std::make_unique<DialogsInstaller>(*dialogs_);
    desktop_ = std::make_unique<RecordingDesktop>();
    createRepoEventsMap();
    makeForm();
}

void TestGitActions::cleanup()
{
    if (form_)
        form_->stopBatchRun();
    answer_.reset();
    window_.reset();
    form_.reset();
    freeRepoEventsMap();
    desktop_.reset();
    installer_.reset();
    dialogs_.reset();
    english_.reset();
    api_.reset();
    git_.reset();
    platform::installClock(nullptr);
    platform::AppControl::reset();
}

void TestGitActions::makeForm()
{
    form_ = std::make_unique<TForm1>();
    form_->settings().workFolderRoot = git_->dataDir();
    form_->settings().systemApiUrl = api_->baseUrl();
    form_->settings().helpSite = QStringLiteral("https://help.example.com/");
    form_->session().orgName = QStringLiteral("acme");
    form_->session().pbToken = token;
    form_->session().fullName = GitFixture::memberFullName();
    form_->session().userMagic = magic;
    form_->usernameEdit->setText(QStringLiteral("ann"));
    form_->selectTreeFolder(repo_);
    form_->startDirectoryWatcher();
    window_ = std::make_unique<TForm2>();
    answer_ = std::make_unique<WindowAnswer>(*window_);
}

void TestGitActions::useScripts()
{
    for (const char* name : {"gAdd.sh", "gCommit.sh", "gAddnSend.sh", "gPush.sh", "gPull.sh"})
        QVERIFY(git_->install().writeExeFile(QString::fromLatin1(name), recordingScript));
}

void TestGitActions::waitIdle()
{
    QTRY_VERIFY_WITH_TIMEOUT(!form_->batchRunning(), 10000);
}

// ---- the commands ----------------------------------------------------------------------------------

void TestGitActions::addRunsWithWhatToAdd_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("the default") << QStringLiteral("-A") << QStringList{QStringLiteral("-A")};
    QTest::newRow("trimmed, split into words") << QStringLiteral("  docs/* \"a b.txt\"\t") << QStringList{QStringLiteral("docs/*"), QStringLiteral("a b.txt")};
}

void TestGitActions::addRunsWithWhatToAdd()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, words);
    form_->batchRepoName = QStringLiteral("earlier");
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg039a")), answer)
        .caption(TextMatch::exact(trFmt(QStringLiteral("msg039"), {sel()})))
        .initial(TextMatch::exact(QStringLiteral("-A")));
    form_->GitAdd->trigger();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(form_->currentBatch, scripts::add);
    waitIdle();
    QCOMPARE(nulSeparated(out_), QStringList{sel()} + words);
    QCOMPARE(form_->batchRepoName, QStringLiteral("earlier"));
    QVERIFY(dialogs_->messages().isEmpty());
}

void TestGitActions::addAnswersThatStop_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("answer");
    QTest::newRow("Cancel") << true << QString();
    QTest::newRow("blanks only") << false << QStringLiteral(" \t ");
}

void TestGitActions::addAnswersThatStop()
{
    QFETCH(bool, cancel);
    QFETCH(QString, answer);
    if (cancel) {
        dialogs_->expectInputCancel(TextMatch::key(QStringLiteral("msg039a")));
    } else {
        dialogs_->expectInput(TextMatch::key(QStringLiteral("msg039a")), answer);
        dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg042")));
    }
    form_->GitAddExecute();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages().size(), cancel ? 0 : 1);
    QVERIFY(!form_->batchRunning());
    QVERIFY(!ran());
}

void TestGitActions::commitIsSignedByTheIdentity()
{
    form_->batchRepoName = QStringLiteral("earlier");
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg041a")), QStringLiteral("  fix the plan \\\"now\\\" "))
        .caption(TextMatch::exact(trFmt(QStringLiteral("msg041"), {sel()})))
        .initial(TextMatch::exact(QString()));
    form_->GitCommit->trigger();
    VERIFY_DIALOGS_DONE(*dialogs_);
    waitIdle();
    const QString signature = commitSignature(QStringLiteral("ann"), magic, clock_.now());
    QVERIFY(signature.startsWith(QStringLiteral("{ann:")) && signature.endsWith(QStringLiteral(":1700000000} ")));
    QCOMPARE(nulSeparated(out_), (QStringList{sel(), signature + QStringLiteral("fix the plan \"now\"")}));
    QCOMPARE(form_->batchRepoName, QStringLiteral("earlier")); // a commit names no repository
    QVERIFY(!QFileInfo::exists(tokenFile_));
}

void TestGitActions::commitMessagesRefused_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("51 characters") << QString(51, QLatin1Char('m')) << QStringLiteral("msg047");
    QTest::newRow("26 two-byte letters") << QString(26, QChar(0x00E9)) << QStringLiteral("msg047");
    QTest::newRow("blanks only") << QStringLiteral("   ") << QStringLiteral("msg047");
    QTest::newRow("a bare double quote") << QStringLiteral("say \"hi\"") << QStringLiteral("msg009");
}

void TestGitActions::commitMessagesRefused()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg041a")), message);
    dialogs_->expectMsg(TextMatch::key(shown));
    form_->GitCommitExecute();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages().size(), 1);
    QVERIFY(!form_->batchRunning());
    QVERIFY(!ran());
}

void TestGitActions::addCommitPushIsSignedByTheFullName()
{
    answer_->fill = [](TForm2& w) {
        w.gitAddWhat->setText(QStringLiteral(" docs/* "));
        w.commTitle->setText(QStringLiteral("Plan"));
        w.CommitMsg->setPlainText(QStringLiteral("line a\nline b\nline c"));
    };
    form_->gitaddSend->trigger();
    QCOMPARE(answer_->shownDescriptions, QStringList{QString()});
    QCOMPARE(form_->currentBatch, scripts::addAndSend);
    waitIdle();
    const QString signature = commitSignature(QStringLiteral("Ann Lee"), magic, clock_.now());
    QVERIFY(signature.startsWith(QStringLiteral("{Ann Lee:")));
    QCOMPARE(nulSeparated(out_), (QStringList{sel(), QStringLiteral("docs/*"), QStringLiteral("Plan"),
                                              signature + QStringLiteral("line a line b line c")}));
    QCOMPARE(readAll(tokenFile_), token.toUtf8());
    QCOMPARE(form_->batchRepoName, QStringLiteral("shop"));
    // The member's key went to the session file and the repository's Git user is the member.
    QVERIFY(QFileInfo::exists(git_->homeDir() + QStringLiteral(".zav-sshpriv-key")));
    QCOMPARE(git_->git({QStringLiteral("config"), QStringLiteral("user.name")}, repo_).output, QStringLiteral("Ann Lee\n"));
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestGitActions::addCommitPushOffersTheRecordedEvents()
{
    appendRepoEvent(QStringLiteral("shop"), QStringLiteral("MODIFIED docs/plan.txt"));
    appendRepoEvent(QStringLiteral("shop"), QStringLiteral("ADDED a b.txt"));
    appendRepoEvent(QStringLiteral("other"), QStringLiteral("ADDED x.txt"));
    answer_->fill = [](TForm2& w) { w.commTitle->setText(QStringLiteral("T")); };
    form_->gitaddSendExecute();
    QCOMPARE(answer_->shownDescriptions.size(), 1);
    QCOMPARE(answer_->shownDescriptions.first().split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("MODIFIED docs/plan.txt"), QStringLiteral("ADDED a b.txt")}));
    waitIdle();
    const QStringList words = nulSeparated(out_);
    QCOMPARE(words.size(), 4);
    QCOMPARE(words.at(1), QStringLiteral("-A"));
    QVERIFY2(words.at(3).endsWith(QStringLiteral("} MODIFIED docs/plan.txt ADDED a b.txt")), qPrintable(words.at(3)));
}

void TestGitActions::addCommitPushKeepsADescriptionTyped()
{
    appendRepoEvent(QStringLiteral("shop"), QStringLiteral("MODIFIED docs/plan.txt"));
    window_->CommitMsg->setPlainText(QStringLiteral("typed before"));
    answer_->accept = false;
    form_->gitaddSendExecute();
    QCOMPARE(answer_->shownDescriptions, QStringList{QStringLiteral("typed before")});
    QVERIFY(!form_->batchRunning());
    QVERIFY(!ran());
    // Only blanks count as empty: the events come in.
    window_->CommitMsg->setPlainText(QStringLiteral(" \n "));
    form_->gitaddSendExecute();
    QCOMPARE(answer_->shownDescriptions.size(), 2);
    QVERIFY(answer_->shownDescriptions.last().startsWith(QStringLiteral("MODIFIED docs/plan.txt")));
}

void TestGitActions::addCommitPushMissingTextsAfterTheToken()
{
    // No description typed and no events recorded: the window shows an empty one.
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg043")));
    answer_->fill = [](TForm2& w) { w.commTitle->setText(QStringLiteral("T")); };
    form_->gitaddSendExecute();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(answer_->shownDescriptions, QStringList{QString()});
    QCOMPARE(readAll(tokenFile_), token.toUtf8()); // written before the texts were checked
    QVERIFY(!form_->batchRunning());
    QVERIFY(!ran());
}

void TestGitActions::addCommitPushClosedOrRefused_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown"); // empty: nothing
    QTest::newRow("window closed") << false << QStringLiteral("T") << QString();
    QTest::newRow("bare quote in the title") << true << QStringLiteral("a \"b\"") << QStringLiteral("msg009");
}

void TestGitActions::addCommitPushClosedOrRefused()
{
    QFETCH(bool, accept);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    if (!shown.isEmpty())
        dialogs_->expectMsg(TextMatch::key(shown));
    answer_->accept = accept;
    answer_->fill = [title](TForm2& w) {
        w.commTitle->setText(title);
        w.CommitMsg->setPlainText(QStringLiteral("d"));
    };
    form_->gitaddSendExecute();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages().size(), shown.isEmpty() ? 0 : 1);
    QVERIFY(!QFileInfo::exists(tokenFile_));
    QVERIFY(!ran());
    // What was typed stays for the next time.
    QCOMPARE(window_->commTitle->text(), title);
}

void TestGitActions::pushAndPull_data()
{
    QTest::addColumn<bool>("push");
    QTest::newRow("push") << true;
    QTest::newRow("pull") << false;
}

void TestGitActions::pushAndPull()
{
    QFETCH(bool, push);
    (push ? form_->GitPush : form_->GitPull)->trigger();
    QCOMPARE(form_->currentBatch, push ? scripts::push : scripts::pull);
    QCOMPARE(form_->batchRepoName, QStringLiteral("shop"));
    waitIdle();
    QCOMPARE(nulSeparated(out_), QStringList{sel()});
    QCOMPARE(QFileInfo::exists(tokenFile_), push);
    if (push)
        QCOMPARE(readAll(tokenFile_), token.toUtf8());
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestGitActions::commandsStopOutsideTheRepositoryFolder_data()
{
    QTest::addColumn<QString>("folder"); // below the fixture's root
    QTest::addColumn<bool>("question");  // the data-folder question is asked (and answered Yes: stop)
    // The repository is known below its folder: its engagement is asked before the remote check stops.
    QTest::addColumn<int>("engagementChecks");
    QTest::newRow("sub-folder of the repository") << QStringLiteral("data/shop/docs/") << false << 3;
    QTest::newRow("no repository") << QStringLiteral("data/loose/") << false << 0;
    QTest::newRow("outside the data folder") << QStringLiteral("elsewhere/") << true << 0;
}

void TestGitActions::commandsStopOutsideTheRepositoryFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, question);
    QFETCH(int, engagementChecks);
    QVERIFY(QDir().mkpath(git_->root() + folder));
    form_->selectTreeFolder(git_->root() + folder);
    answer_->fill = [](TForm2& w) {
        w.commTitle->setText(QStringLiteral("T"));
        w.CommitMsg->setPlainText(QStringLiteral("d"));
    };
    for (QAction* action : {form_->GitPush, form_->GitPull, form_->gitaddSend}) {
        if (question)
            dialogs_->expectBox(TextMatch::key(QStringLiteral("msg101")), DlgButton::Yes);
        action->trigger();
        VERIFY_DIALOGS_DONE(*dialogs_);
    }
    QCOMPARE(dialogs_->calls().size(), question ? 3 : 0);
    QVERIFY(answer_->shownDescriptions.isEmpty());
    QVERIFY(!ran());
    QVERIFY(!QFileInfo::exists(tokenFile_));
    QCOMPARE(api_->requestCount(QStringLiteral("checkReposEngagement")), engagementChecks);
    QCOMPARE(api_->requestCount(), engagementChecks);
}

void TestGitActions::commandsWaitForTheRunningScript()
{
    git_->setEnv("GO", go_);
    form_->GitPush->trigger();
    QVERIFY(form_->batchRunning());
    QTRY_VERIFY_WITH_TIMEOUT(ran(), 10000);
    QVERIFY(QFile::remove(out_));
    // Called directly (the menu has them switched off): nothing is asked, nothing starts.
    form_->GitAddExecute();
    form_->GitCommitExecute();
    form_->gitaddSendExecute();
    form_->GitPullExecute();
    QVERIFY(dialogs_->calls().isEmpty());
    QVERIFY(answer_->shownDescriptions.isEmpty());
    QCOMPARE(form_->currentBatch, scripts::push);
    QVERIFY(TempInstall::writeFile(go_, ""));
    waitIdle();
    QVERIFY(!ran());
}

// ---- completion ------------------------------------------------------------------------------------

void TestGitActions::completion_data()
{
    QTest::addColumn<QString>("command"); // the action's object name
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("shown");   // message key; empty: none
    QTest::addColumn<bool>("clean");      // the folder left the modified list
    QTest::addColumn<bool>("eventsGone");
    QTest::addColumn<bool>("pulled");

    const QString pushed = QStringLiteral("To git@githost.example:group/shop.git\n   1a2b3c4..5d6e7f8  main -> main\n");
    const QString nothing = QStringLiteral("nothing to commit, working tree clean\n");
    const QString rejected = QStringLiteral("error: failed to push some refs to 'git@githost.example:group/shop.git'\n");
    QTest::newRow("push") << "GitPush" << pushed << QString() << true << true << false;
    QTest::newRow("push rejected") << "GitPush" << rejected << "msg089" << false << false << false;
    QTest::newRow("pull up to date") << "GitPull" << "Already up to date.\n" << QString() << true << false << true;
    QTest::newRow("pull fatal: still pulled") << "GitPull" << "fatal: x\n" << "msg089" << false << false << true;
    QTest::newRow("pull with changes") << "GitPull" << "Fast-forward\n" << QString() << false << false << true;
    QTest::newRow("add-commit-push, nothing to commit") << "gitaddSend" << nothing + QStringLiteral("Everything up-to-date\n")
                                                        << QString() << true << true << true;
    QTest::newRow("add-commit-push, empty commit and failed push") << "gitaddSend" << nothing + rejected << "msg089"
                                                                   << false << false << true;
    QTest::newRow("commit with changes") << "GitCommit" << "[main 1a2b3c4] m\n" << QString() << false << false << false;
    QTest::newRow("commit, nothing to commit") << "GitCommit" << nothing << QString() << true << false << false;
    QTest::newRow("commit, nothing new but unpushed")
        << "GitCommit" << QStringLiteral("Your branch is ahead of 'origin/main' by 1 commit.\n") + nothing << QString() << false
        << false << false;
}

void TestGitActions::completion()
{
    QFETCH(QString, command);
    QFETCH(QString, output);
    QFETCH(QString, shown);
    QFETCH(bool, clean);
    QFETCH(bool, eventsGone);
    QFETCH(bool, pulled);
    git_->setEnv("FAKE_OUT", output);
    form_->addModifiedRepo(repo_);
    form_->addModifiedRepo(git_->dataDir() + QStringLiteral("other/"));
    form_->session().currentFolder = repo_;
    form_->setCurrentFolderCaption(repo_);
    QCOMPARE(form_->currFolder->text(), QStringLiteral("*") + repo_);
    appendRepoEvent(QStringLiteral("shop"), QStringLiteral("MODIFIED a.txt"));
    if (!shown.isEmpty())
        dialogs_->expectMsg(TextMatch::key(shown));
    if (command == QLatin1String("GitCommit"))
        dialogs_->expectInput(TextMatch::key(QStringLiteral("msg041a")), QStringLiteral("m"));
    answer_->fill = [](TForm2& w) {
        w.commTitle->setText(QStringLiteral("T"));
        w.CommitMsg->setPlainText(QStringLiteral("d"));
    };
    QSignalSpy finished(form_.get(), &TForm1::batchFinished);
    form_->MemoLog->clear();

    form_->findChild<QAction*>(command)->trigger();
    QVERIFY(form_->batchRunning());
    QVERIFY(form_->watcherStopped);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages().size(), shown.isEmpty() ? 0 : 1);

    QCOMPARE(!form_->isRepoModified(repo_), clean);
    QVERIFY(form_->isRepoModified(git_->dataDir() + QStringLiteral("other/")));
    QCOMPARE(form_->currFolder->text(), clean ? repo_ : QStringLiteral("*") + repo_);
    QCOMPARE(getRepoEvents(QStringLiteral("shop")).isEmpty(), eventsGone);
    QCOMPARE(form_->session().pulledRepos.isPulled(QStringLiteral("shop")), pulled);
    // The log has the date and time line, then the output; the window is idle and watching again.
    const QStringList log = form_->MemoLog->toPlainText().split(QLatin1Char('\n'));
    const QString stamp = QLocale::system().toString(clock_.now().date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + QLocale::system().toString(clock_.now().time(), QLocale::LongFormat);
    const qsizetype at = log.indexOf(stamp);
    QVERIFY2(at >= 0, qPrintable(form_->MemoLog->toPlainText()));
    QCOMPARE(log.mid(at + 1).join(QLatin1Char('\n')), output.chopped(1));
    QVERIFY(!form_->watcherStopped);
    QVERIFY(form_->currentBatch.isEmpty());
    QVERIFY(!form_->batchRunning());
}

void TestGitActions::hostKeyOpensTheHelpPage()
{
    git_->setEnv("FAKE_OUT", QStringLiteral("Host key verification failed.\nfatal: Could not read from remote repository.\n"));
    form_->addModifiedRepo(repo_);
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg088")));
    form_->GitPush->trigger();
    waitIdle();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages().size(), 1); // not "msg089" as well
    QCOMPARE(desktop_->opened, QStringList{QStringLiteral("url https://help.example.com/knownHosts")});
    QVERIFY(form_->isRepoModified(repo_));
}

void TestGitActions::scriptThatCouldNotStart()
{
    // What the runner hands over when the shell could not be started at all.
    form_->addModifiedRepo(repo_);
    appendRepoEvent(QStringLiteral("shop"), QStringLiteral("MODIFIED a.txt"));
    form_->stopDirectoryWatcher();
    form_->currentBatch = scripts::push;
    BatchRun run;
    run.script = scripts::push;
    run.repoName = QStringLiteral("shop");
    run.folder = repo_;
    run.startFailed = true;
    run.output = QStringLiteral("error: cannot start /app/gPush.sh: No such file or directory\n");
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg089")));
    form_->OnBatchComplete(run);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(form_->isRepoModified(repo_));
    QVERIFY(!getRepoEvents(QStringLiteral("shop")).isEmpty());
    QVERIFY(!form_->watcherStopped);
    QVERIFY(form_->currentBatch.isEmpty());
}

void TestGitActions::completionJudgesTheFolderOfItsStart()
{
    const QString other = git_->dataDir() + QStringLiteral("other/");
    QVERIFY(QDir().mkpath(other));
    form_->addModifiedRepo(repo_);
    form_->addModifiedRepo(other);
    appendRepoEvent(QStringLiteral("shop"), QStringLiteral("MODIFIED a.txt"));
    git_->setEnv("GO", go_);
    form_->GitPush->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(ran(), 10000);
    // The member browses on while the push runs.
    form_->selectTreeFolder(other);
    form_->session().currentFolder = other;
    QVERIFY(TempInstall::writeFile(go_, ""));
    waitIdle();
    QVERIFY(!form_->isRepoModified(repo_));
    QVERIFY(form_->isRepoModified(other));
    QVERIFY(getRepoEvents(QStringLiteral("shop")).isEmpty());
    QCOMPARE(form_->currFolder->text(), QStringLiteral("*") + other); // the label stays on the folder in view
}

QTEST_MAIN(TestGitActions)
#include "tst_gitactions.moc"
