// The five Git commands step by step with scripts that record their arguments, and the completion
// of a run: the log, the judging with its messages, the lists, the pulled repositories and the idle
// state afterwards. The commands run on the Git area's context over a plain data folder.
#include "core/Translations.h"
#include "git/BatchCompletion.h"
#include "git/BatchRun.h"
#include "git/GitCommands.h"
#include "git/RepoCommands.h"
#include "git/RepoEvents.h"
#include "git/Scripts.h"
#include "platform/AppControl.h"
#include "platform/Clock.h"
#include "tests/git/TestGitContext.h"
#include "tests/support/GitFixture.h"
#include "tests/support/RecordingDesktop.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShippedEnglish.h"
#include "tests/support/TestFiles.h"

#include <QTest>
#include <QTimeZone>

#include <functional>
#include <memory>

namespace {

// Every Git script of these tests: its arguments NUL-terminated into $OUT, then it waits for $GO
// when that is set, then prints $FAKE_OUT.
const QByteArray recordingScript = "for a; do printf '%s\\0' \"$a\"; done >\"$OUT\"\n"
                                   "[ -z \"$GO\" ] || while [ ! -e \"$GO\" ]; do sleep 0.02; done\n"
                                   "printf '%s' \"$FAKE_OUT\"\n";

// Drives the five repository commands of RepoCommands against recording shell scripts, then checks
// how a finished run is completed. Completion covers the timestamped log, the messages shown, the
// modified-repository list and caption, the recorded events, the pulled list and the return to
// idle. init builds a fresh world for each test, installs the fixed clock and the recording
// scripts, and creates the repository folder "shop" with an origin remote. Dialog answers must be
// scripted before a command runs, and VERIFY_DIALOGS_DONE afterwards checks that every expected
// dialog was used. Setting $GO makes a script wait, so a test can act while a run is still in
// progress.
const QString magic = QStringLiteral("M4g1c");
// These are the values the tests expect back: token in the token file that push commands write,
// and magic in the signature that commitSignature builds for comparison.
const QString token = QStringLiteral("tok-1");

// The clock returns a fixed time, so the signature number and the log's date-and-time line can be
// computed in advance. sleepMs returns at once, so nothing waits through the clock.
class FixedClock final : public platform::Clock {
public:
    // Both the expected signature and the expected stamp are derived from this same now(), so the
    // time zone affects both sides alike.
    QDateTime now() const override { return QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), QTimeZone::systemTimeZone()); }
    qint64 steadyMs() const override { return 0; }
    void sleepMs(int) override {}
};

} // namespace

class TestGitActions : public QObject, public GitLogicTest {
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
    void shellFailuresAreErrors_data();
    void shellFailuresAreErrors();
    void completionJudgesTheFolderOfItsStart();

private:
    void useScripts();
    // The arguments file exists only after a script has started and written its arguments, so its
    // absence proves that nothing ran.
    [[nodiscard]] bool ran() const { return QFileInfo::exists(out_); }
    void waitIdle();
    [[nodiscard]] QString sel() const { return repo_; }
    // The add-commit-push window answered with these texts; an empty description keeps the one offered.
    void answerWindow(const QString& addWhat, const QString& title, const QString& description = QString());
    // Runs the command of the folder menu's action of that name.
    void runCommand(const QString& action);

    // The clock is installed in init and removed in cleanup, before clock_ goes away with the test
    // object.
    FixedClock clock_;
    QString repo_;
    // out_ is exported as $OUT for the scripts. go_ is the file whose creation releases scripts
    // waiting on $GO.
    QString out_;
    QString go_;
    // This is the token file in the fixture's home folder. Its existence tells whether a command
    // wrote the token.
    QString tokenFile_;
};

void TestGitActions::init()
{
    // The application-wide control state is reset at start and end so that nothing carries over
    // from one test to the next.
    platform::AppControl::reset();
    platform::installClock(&clock_);
    QVERIFY(makeWorld());
    out_ = git_->root() + QStringLiteral("args");
    go_ = git_->root() + QStringLiteral("go");
    tokenFile_ = git_->homeDir() + QStringLiteral(".zav-pb-token");
    git_->setEnv("OUT", out_);
    // With GO and FAKE_OUT unset, a script neither waits nor prints anything unless a test sets
    // them.
    git_->unsetEnv("GO");
    git_->unsetEnv("FAKE_OUT");
    useScripts();

    // A working folder of the repository whose remote needs the member's key.
    repo_ = git_->dataDir() + QStringLiteral("shop/");
    // A real repository is created with git, and the remote URL comes from GitFixture, so the
    // commands find a remote to work with.
    QVERIFY(git_->git({QStringLiteral("init"), QStringLiteral("-q"), repo_}).ok());
    QVERIFY(git_->git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), GitFixture::cloneUrl()}, repo_).ok());
    // The commands act on the folder selected in the tree. The events map must exist before
    // appendRepoEvent is called.
    context_->selectTreeFolder(repo_);
    createRepoEventsMap();
}

void TestGitActions::cleanup()
{
    dropWorld();
    freeRepoEventsMap();
    platform::installClock(nullptr);
    platform::AppControl::reset();
}

void TestGitActions::answerWindow(const QString& addWhat, const QString& title, const QString& description)
{
    // The lambda copies the texts and receives the description the window offered. An empty
    // description returns the offered one, which is how the recorded events reach the commit.
    context_->answerCommitTexts = [=](const QString& offered) {
        return std::optional<CommitTexts>({addWhat, title, description.isEmpty() ? offered : description});
    };
}

void TestGitActions::runCommand(const QString& action)
{
    // A fresh RepoCommands serves each call. An unknown action name fails the test instead of
    // silently doing nothing.
    RepoCommands commands(*context_);
    if (action == QLatin1String("GitAdd"))
        commands.add();
    else if (action == QLatin1String("GitCommit"))
        commands.commit();
    else if (action == QLatin1String("gitaddSend"))
        commands.addCommitPush();
    else if (action == QLatin1String("GitPush"))
        commands.push();
    else if (action == QLatin1String("GitPull"))
        commands.pull();
    else
        QFAIL(qPrintable(QStringLiteral("no command ") + action));
}

void TestGitActions::useScripts()
{
    // All five scripts get the same recording body, so any command's arguments land in $OUT.
    for (const char* name : {"gAdd.sh", "gCommit.sh", "gAddnSend.sh", "gPush.sh", "gPull.sh"})
        QVERIFY(git_->install().writeExeFile(QString::fromLatin1(name), recordingScript));
}

void TestGitActions::waitIdle()
{
    QVERIFY(context_->waitIdle());
}

// ---- the commands ----------------------------------------------------------------------------------

void TestGitActions::addRunsWithWhatToAdd_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("the default") << QStringLiteral("-A") << QStringList{QStringLiteral("-A")};
    // The answer is trimmed and split at blanks and tabs. The quoted part stays one word without
    // its quotes.
    QTest::newRow("trimmed, split into words") << QStringLiteral("  docs/* \"a b.txt\"\t") << QStringList{QStringLiteral("docs/*"), QStringLiteral("a b.txt")};
}

void TestGitActions::addRunsWithWhatToAdd()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, words);
    // The input asks with key msg039a, with the caption formatted with the selected folder, and
    // offers "-A" as its initial text.
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg039a")), answer)
        .caption(TextMatch::exact(trFmt(QStringLiteral("msg039"), {sel()})))
        .initial(TextMatch::exact(QStringLiteral("-A")));
    RepoCommands(*context_).add();
    VERIFY_DIALOGS_DONE(*dialogs_);
    // The script is checked right after add() returns, before waiting, so this checks the run that
    // add() started.
    QCOMPARE(context_->runner.currentScript(), scripts::add);
    waitIdle();
    // The first argument is always the selected folder, followed by the words to add.
    QCOMPARE(nulSeparated(out_), QStringList{sel()} + words);
    QCOMPARE(context_->runs.last().repoName, QString()); // an add names no repository
    QVERIFY(dialogs_->messages().isEmpty());
}

void TestGitActions::addAnswersThatStop_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("answer");
    QTest::newRow("Cancel") << true << QString();
    // Cancel shows nothing. A blank answer shows msg042. Neither starts a script.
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
    RepoCommands(*context_).add();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages().size(), cancel ? 0 : 1);
    QVERIFY(!context_->runner.running());
    QVERIFY(!ran());
}

void TestGitActions::commitIsSignedByTheIdentity()
{
    // A backslash before a quote is accepted. The script receives the message trimmed, with the
    // backslashes removed.
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg041a")), QStringLiteral("  fix the plan \\\"now\\\" "))
        .caption(TextMatch::exact(trFmt(QStringLiteral("msg041"), {sel()})))
        .initial(TextMatch::exact(QString()));
    RepoCommands(*context_).commit();
    VERIFY_DIALOGS_DONE(*dialogs_);
    waitIdle();
    // The expected signature is built from the identity "ann", magic and the fixed time. It ends
    // in "} " and the message follows directly after that blank.
    const QString signature = commitSignature(QStringLiteral("ann"), magic, clock_.now());
    QVERIFY(signature.startsWith(QStringLiteral("{ann:")) && signature.endsWith(QStringLiteral(":1700000000} ")));
    QCOMPARE(nulSeparated(out_), (QStringList{sel(), signature + QStringLiteral("fix the plan \"now\"")}));
    QCOMPARE(context_->runs.last().repoName, QString()); // a commit names no repository
    // A plain commit never writes the token file.
    QVERIFY(!QFileInfo::exists(tokenFile_));
}

void TestGitActions::commitMessagesRefused_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // 51 characters are refused with msg047.
    QTest::newRow("51 characters") << QString(51, QLatin1Char('m')) << QStringLiteral("msg047");
    // é takes two bytes in UTF-8, so this message is 26 characters but 52 bytes long, and it is
    // refused with the same key as the 51-character row.
    QTest::newRow("26 two-byte letters") << QString(26, QChar(0x00E9)) << QStringLiteral("msg047");
    QTest::newRow("blanks only") << QStringLiteral("   ") << QStringLiteral("msg047");
    // An unescaped double quote is refused with its own key, msg009, unlike the escaped quotes
    // that the commit test above accepts.
    QTest::newRow("a bare double quote") << QStringLiteral("say \"hi\"") << QStringLiteral("msg009");
}

void TestGitActions::commitMessagesRefused()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg041a")), message);
    dialogs_->expectMsg(TextMatch::key(shown));
    RepoCommands(*context_).commit();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages().size(), 1);
    QVERIFY(!context_->runner.running());
    QVERIFY(!ran());
}

void TestGitActions::addCommitPushIsSignedByTheFullName()
{
    answerWindow(QStringLiteral(" docs/* "), QStringLiteral("Plan"), QStringLiteral("line a\nline b\nline c"));
    RepoCommands(*context_).addCommitPush();
    // With no recorded events, the window was offered one empty description.
    QCOMPARE(context_->offeredDescriptions, QStringList{QString()});
    QCOMPARE(context_->runner.currentScript(), scripts::addAndSend);
    waitIdle();
    const QString signature = commitSignature(QStringLiteral("Ann Lee"), magic, clock_.now());
    QVERIFY(signature.startsWith(QStringLiteral("{Ann Lee:")));
    QCOMPARE(nulSeparated(out_), (QStringList{sel(), QStringLiteral("docs/*"), QStringLiteral("Plan"),
                                              signature + QStringLiteral("line a line b line c")}));
    QCOMPARE(readAll(tokenFile_), token.toUtf8());
    // The repository name comes from the selected folder's name, unlike add and commit, which name
    // none.
    QCOMPARE(context_->runs.last().repoName, QStringLiteral("shop"));
    // The member's key went to the session file and the repository's Git user is the member.
    QVERIFY(QFileInfo::exists(git_->homeDir() + QStringLiteral(".zav-sshpriv-key")));
    QCOMPARE(git_->git({QStringLiteral("config"), QStringLiteral("user.name")}, repo_).output, QStringLiteral("Ann Lee\n"));
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestGitActions::addCommitPushOffersTheRecordedEvents()
{
    // Only the events of "shop" are offered, each ended by CR LF. The event recorded for "other"
    // is left out.
    appendRepoEvent(QStringLiteral("shop"), QStringLiteral("MODIFIED docs/plan.txt"));
    appendRepoEvent(QStringLiteral("shop"), QStringLiteral("ADDED a b.txt"));
    appendRepoEvent(QStringLiteral("other"), QStringLiteral("ADDED x.txt"));
    answerWindow(QStringLiteral("-A"), QStringLiteral("T"));
    RepoCommands(*context_).addCommitPush();
    QCOMPARE(context_->offeredDescriptions.size(), 1);
    QCOMPARE(context_->offeredDescriptions.first(), QStringLiteral("MODIFIED docs/plan.txt\r\nADDED a b.txt\r\n"));
    waitIdle();
    const QStringList words = nulSeparated(out_);
    // The script gets four arguments: folder, what to add, title, and signature plus description.
    // The CR LF endings turn into single blanks, with no blank after the last event.
    QCOMPARE(words.size(), 4);
    QCOMPARE(words.at(1), QStringLiteral("-A"));
    QVERIFY2(words.at(3).endsWith(QStringLiteral("} MODIFIED docs/plan.txt ADDED a b.txt")), qPrintable(words.at(3)));
}

void TestGitActions::addCommitPushMissingTextsAfterTheToken()
{
    // No description typed and no events recorded: the window shows an empty one.
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg043")));
    answerWindow(QStringLiteral("-A"), QStringLiteral("T"));
    RepoCommands(*context_).addCommitPush();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(context_->offeredDescriptions, QStringList{QString()});
    QCOMPARE(readAll(tokenFile_), token.toUtf8()); // written before the texts were checked
    QVERIFY(!context_->runner.running());
    QVERIFY(!ran());
}

void TestGitActions::addCommitPushClosedOrRefused_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown"); // empty: nothing
    // Without an accepted answer, answerCommitTexts stays unset, so the window counts as closed.
    // No message follows.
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
    if (accept)
        answerWindow(QStringLiteral("-A"), title, QStringLiteral("d"));
    RepoCommands(*context_).addCommitPush();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(context_->offeredDescriptions.size(), 1);
    QCOMPARE(dialogs_->messages().size(), shown.isEmpty() ? 0 : 1);
    // Closing and refusing both stop before the token is written, unlike the missing description
    // above.
    QVERIFY(!QFileInfo::exists(tokenFile_));
    QVERIFY(!ran());
}

void TestGitActions::pushAndPull_data()
{
    QTest::addColumn<bool>("push");
    QTest::addColumn<QString>("below"); // the folder selected, below the repository folder
    QTest::newRow("push") << true << QString();
    QTest::newRow("pull") << false << QString();
    QTest::newRow("push from a folder inside the repository") << true << QStringLiteral("docs/");
    QTest::newRow("pull from a folder inside the repository") << false << QStringLiteral("docs/");
}

void TestGitActions::pushAndPull()
{
    QFETCH(bool, push);
    QFETCH(QString, below);
    // The script receives the selected subfolder itself. The modified mark is nevertheless cleared
    // for the repository folder that contains it.
    QVERIFY(QDir().mkpath(repo_ + below));
    context_->selectTreeFolder(repo_ + below);
    context_->sessionValues.addModifiedRepo(repo_);
    // "Already up to date." is output that completion treats as success for both push and pull.
    git_->setEnv("FAKE_OUT", QStringLiteral("Already up to date.\n"));
    runCommand(push ? QStringLiteral("GitPush") : QStringLiteral("GitPull"));
    QCOMPARE(context_->runner.currentScript(), push ? scripts::push : scripts::pull);
    waitIdle();
    QCOMPARE(context_->runs.last().repoName, QStringLiteral("shop"));
    QCOMPARE(nulSeparated(out_), QStringList{repo_ + below});
    // Only push writes the token file.
    QCOMPARE(QFileInfo::exists(tokenFile_), push);
    if (push)
        QCOMPARE(readAll(tokenFile_), token.toUtf8());
    // The repository has nothing left to push, wherever in it the script ran.
    QVERIFY(!context_->sessionValues.isRepoModified(repo_));
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestGitActions::commandsStopOutsideTheRepositoryFolder_data()
{
    QTest::addColumn<QString>("folder"); // below the fixture's root
    QTest::addColumn<bool>("question");  // the data-folder question is asked (and answered Yes: stop)
    QTest::addColumn<int>("engagementChecks");
    QTest::newRow("no repository") << QStringLiteral("data/loose/") << false << 0;
    QTest::newRow("outside the data folder") << QStringLiteral("elsewhere/") << true << 0;
}

void TestGitActions::commandsStopOutsideTheRepositoryFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, question);
    QFETCH(int, engagementChecks);
    QVERIFY(QDir().mkpath(git_->root() + folder));
    context_->selectTreeFolder(git_->root() + folder);
    answerWindow(QStringLiteral("-A"), QStringLiteral("T"), QStringLiteral("d"));
    // Each of the three commands asks its question once and stops on Yes, which gives three calls
    // in total. Without a repository nothing is asked at all.
    for (const char* action : {"GitPush", "GitPull", "gitaddSend"}) {
        if (question)
            dialogs_->expectBox(TextMatch::key(QStringLiteral("msg101")), DlgButton::Yes);
        runCommand(QString::fromLatin1(action));
        VERIFY_DIALOGS_DONE(*dialogs_);
    }
    QCOMPARE(dialogs_->calls().size(), question ? 3 : 0);
    // No commit window was offered, no script ran, no token was written, and no engagement check
    // took place.
    QVERIFY(context_->offeredDescriptions.isEmpty());
    QVERIFY(!ran());
    QVERIFY(!QFileInfo::exists(tokenFile_));
    QCOMPARE(context_->engagementChecks.size(), engagementChecks);
}

void TestGitActions::commandsWaitForTheRunningScript()
{
    // With GO set, the push script waits for go_, so the runner stays busy for the commands that
    // follow.
    git_->setEnv("GO", go_);
    RepoCommands(*context_).push();
    QVERIFY(context_->runner.running());
    // This waits until the push has written its arguments, then deletes them, so any later script
    // would create the file again.
    QTRY_VERIFY_WITH_TIMEOUT(ran(), 10000);
    QVERIFY(QFile::remove(out_));
    // Nothing is asked, nothing starts.
    for (const char* action : {"GitAdd", "GitCommit", "gitaddSend", "GitPull"})
        runCommand(QString::fromLatin1(action));
    QVERIFY(dialogs_->calls().isEmpty());
    QVERIFY(context_->offeredDescriptions.isEmpty());
    QCOMPARE(context_->runner.currentScript(), scripts::push);
    // Each of the four refused commands logs the still-running line once and asks nothing.
    QCOMPARE(context_->logLines.filter(QStringLiteral("A Git script is still running: gPush.sh")).size(), 4);
    // Creating go_ releases the push. Afterwards the missing arguments file shows that none of the
    // refused commands started.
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
    // A successful push clears the modified mark and the events but does not count as a pull.
    QTest::newRow("push") << "GitPush" << pushed << QString() << true << true << false;
    QTest::newRow("push rejected") << "GitPush" << rejected << "msg089" << false << false << false;
    QTest::newRow("pull up to date") << "GitPull" << "Already up to date.\n" << QString() << true << false << true;
    // A failed pull shows msg089 and keeps the modified mark, but the repository still counts as
    // pulled.
    QTest::newRow("pull fatal: still pulled") << "GitPull" << "fatal: x\n" << "msg089" << false << false << true;
    // A pull that brought changes leaves the repository marked modified.
    QTest::newRow("pull with changes") << "GitPull" << "Fast-forward\n" << QString() << false << false << true;
    // Nothing to commit plus an up-to-date push clears everything and counts as pulled. A failed
    // push after an empty commit keeps the mark and shows msg089.
    QTest::newRow("add-commit-push, nothing to commit") << "gitaddSend" << nothing + QStringLiteral("Everything up-to-date\n")
                                                        << QString() << true << true << true;
    QTest::newRow("add-commit-push, empty commit and failed push") << "gitaddSend" << nothing + rejected << "msg089"
                                                                   << false << false << true;
    // A commit never clears events or marks a pull. Only a clean tree with nothing ahead of the
    // remote clears the modified mark.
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
    Session& session = context_->session();
    session.addModifiedRepo(repo_);
    // A second modified repository shows that completion clears only the folder the command ran
    // on.
    session.addModifiedRepo(git_->dataDir() + QStringLiteral("other/"));
    session.currentFolder = repo_;
    context_->setCurrentFolderCaption(repo_);
    // A '*' before the folder in the caption marks a modified repository.
    QCOMPARE(context_->caption, QStringLiteral("*") + repo_);
    appendRepoEvent(QStringLiteral("shop"), QStringLiteral("MODIFIED a.txt"));
    if (!shown.isEmpty())
        dialogs_->expectMsg(TextMatch::key(shown));
    // Only the commit asks for input. The other commands use the window answer set by
    // answerWindow.
    if (command == QLatin1String("GitCommit"))
        dialogs_->expectInput(TextMatch::key(QStringLiteral("msg041a")), QStringLiteral("m"));
    answerWindow(QStringLiteral("-A"), QStringLiteral("T"), QStringLiteral("d"));

    runCommand(command);
    QVERIFY(context_->runner.running());
    // The watcher stays stopped for as long as the script runs.
    QVERIFY(context_->watcherStopped);
    waitIdle();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages().size(), shown.isEmpty() ? 0 : 1);

    QCOMPARE(!session.isRepoModified(repo_), clean);
    QVERIFY(session.isRepoModified(git_->dataDir() + QStringLiteral("other/")));
    // The '*' disappears exactly when the repository is no longer modified.
    QCOMPARE(context_->caption, clean ? repo_ : QStringLiteral("*") + repo_);
    QCOMPARE(getRepoEvents(QStringLiteral("shop")).isEmpty(), eventsGone);
    QCOMPARE(session.pulledRepos.isPulled(QStringLiteral("shop")), pulled);
    // The log has the date and time line, then the output; nothing runs and the watcher watches again.
    const QStringList log = context_->logLines.join(QLatin1Char('\n')).split(QLatin1Char('\n'));
    // The stamp line uses the system locale: the short date format and the long time format of the
    // fixed clock's time.
    const QString stamp = QLocale::system().toString(clock_.now().date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + QLocale::system().toString(clock_.now().time(), QLocale::LongFormat);
    const qsizetype at = log.indexOf(stamp);
    QVERIFY2(at >= 0, qPrintable(log.join(QLatin1Char('\n'))));
    // The lines after the stamp are the script's output, less its final line feed.
    QCOMPARE(log.mid(at + 1).join(QLatin1Char('\n')), output.chopped(1));
    QVERIFY(!context_->watcherStopped);
    QVERIFY(context_->runner.currentScript().isEmpty());
    QVERIFY(!context_->runner.running());
}

void TestGitActions::hostKeyOpensTheHelpPage()
{
    // A failed host-key check leads to its own message, msg088, and opens the help page instead of
    // the general failure message.
    git_->setEnv("FAKE_OUT", QStringLiteral("Host key verification failed.\nfatal: Could not read from remote repository.\n"));
    context_->session().addModifiedRepo(repo_);
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg088")));
    RepoCommands(*context_).push();
    waitIdle();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages().size(), 1); // not "msg089" as well
    QCOMPARE(desktop_->opened, QStringList{QStringLiteral("url https://help.example.com/knownHosts")});
    // The repository stays marked modified after the failed push.
    QVERIFY(context_->session().isRepoModified(repo_));
}

void TestGitActions::scriptThatCouldNotStart()
{
    // What the runner hands over when the shell could not be started at all.
    context_->session().addModifiedRepo(repo_);
    appendRepoEvent(QStringLiteral("shop"), QStringLiteral("MODIFIED a.txt"));
    // The watcher is set to stopped here to show that completion starts it again even when the
    // start failed.
    context_->watcherStopped = true;
    BatchRun run;
    run.script = scripts::push;
    run.repoName = QStringLiteral("shop");
    run.folder = repo_;
    run.startFailed = true;
    run.output = QStringLiteral("error: cannot start /app/gPush.sh: No such file or directory\n");
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg089")));
    // everyday is called directly with a hand-built run whose start failed. It shows msg089 and
    // clears neither the mark nor the events.
    BatchCompletion(*context_).everyday(run);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(context_->session().isRepoModified(repo_));
    QVERIFY(!getRepoEvents(QStringLiteral("shop")).isEmpty());
    QVERIFY(!context_->watcherStopped);
}

void TestGitActions::shellFailuresAreErrors_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("gitProgram"); // what stands where the script looks for git; empty: nothing
    QTest::addColumn<int>("exitStatus");
    QTest::newRow("push, git not found") << "GitPush" << QString() << 127;
    QTest::newRow("pull, git not executable") << "GitPull" << "not a program" << 126;
    QTest::newRow("add-commit-push after a clean commit, git not found") << "gitaddSend" << QString() << 127;
}

void TestGitActions::shellFailuresAreErrors()
{
    QFETCH(QString, command);
    QFETCH(QString, gitProgram);
    QFETCH(int, exitStatus);
    // The git the script runs is missing or not executable; what it prints is the shell's
    // complaint, with no Git text in it (the add-commit-push one also claims a clean tree first).
    const QString bin = git_->root() + QStringLiteral("brokenbin");
    QVERIFY(QDir().mkpath(bin));
    if (!gitProgram.isEmpty())
        QVERIFY(TempInstall::writeFile(bin + QStringLiteral("/git"), gitProgram.toUtf8()));
    // The script first prints the clean-tree line, so the test shows that the failing exit status
    // still makes the run an error.
    const QByteArray script = "echo 'nothing to commit, working tree clean'\ncd \"$1\" && '" + bin.toUtf8() + "/git' push\n";
    // All three scripts are replaced, so whichever command runs fails the same way.
    for (const char* name : {"gPush.sh", "gPull.sh", "gAddnSend.sh"})
        QVERIFY(git_->install().writeExeFile(QString::fromLatin1(name), script));
    Session& session = context_->session();
    session.addModifiedRepo(repo_);
    appendRepoEvent(QStringLiteral("shop"), QStringLiteral("MODIFIED a.txt"));
    answerWindow(QStringLiteral("-A"), QStringLiteral("T"), QStringLiteral("d"));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg089")));
    runCommand(command);
    waitIdle();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(context_->runs.last().exitStatus, exitStatus);
    QVERIFY(session.isRepoModified(repo_));
    // The events are kept exactly as recorded.
    QCOMPARE(getRepoEvents(QStringLiteral("shop")), QStringLiteral("MODIFIED a.txt\r\n"));
    QVERIFY(!context_->watcherStopped);
}

void TestGitActions::completionJudgesTheFolderOfItsStart()
{
    const QString other = git_->dataDir() + QStringLiteral("other/");
    QVERIFY(QDir().mkpath(other));
    Session& session = context_->session();
    session.addModifiedRepo(repo_);
    session.addModifiedRepo(other);
    appendRepoEvent(QStringLiteral("shop"), QStringLiteral("MODIFIED a.txt"));
    // GO keeps the push waiting while the selection moves.
    git_->setEnv("GO", go_);
    RepoCommands(*context_).push();
    QTRY_VERIFY_WITH_TIMEOUT(ran(), 10000);
    // The member browses on while the push runs.
    context_->selectTreeFolder(other);
    session.currentFolder = other;
    QVERIFY(TempInstall::writeFile(go_, ""));
    waitIdle();
    // Completion clears the folder where the push started, not the folder now in view. "other"
    // keeps its mark, so the caption keeps its '*'.
    QVERIFY(!session.isRepoModified(repo_));
    QVERIFY(session.isRepoModified(other));
    QVERIFY(getRepoEvents(QStringLiteral("shop")).isEmpty());
    QCOMPARE(context_->caption, QStringLiteral("*") + other); // the label stays on the folder in view
}

QTEST_MAIN(TestGitActions)
#include "tst_gitactions.moc"
