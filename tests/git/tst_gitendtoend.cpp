// The Git commands end to end with the reference scripts, real git, the fake ssh and a bare remote:
// clone with hook and default files and their first push, commit and push, pull, a rejected push,
// and clones that fail, bring their own default files, or are left while they run.
#include "core/window/BottomBar.h"
#include "core/window/MainActions.h"
#include "core/window/TForm1.h"
#include "core/Translations.h"
#include "git/GitCommands.h"
#include "git/GitContext.h"
#include "git/window/GitRuns.h"
#include "git/window/LogPage.h"
#include "git/RepoEvents.h"
#include "git/Scripts.h"
#include "git/window/TForm2.h"
#include "tests/git/WindowAnswer.h"
#include "tests/support/GitFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowFixture.h"
#include "workfolder/window/WorkPage.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Drives the main window through its Git actions against a temporary install with a bare remote
// and the fake service. init builds a GitFixture and a WindowFixture logged in as member, and
// makeForm attaches a QSignalSpy to the form's batchFinished signal. Each test prepares the
// repository either by startClone or by plainClone plus direct git calls, queues the dialog
// answers it expects, triggers an action and waits in waitForScript for that script to finish. It
// then checks the remote's log, the files on disk, the hook's record and the session's modified
// and pulled state. startClone returns while the batch still runs, so answers for prompts shown at
// completion can be queued after it.
const LoginValues member;
// The bound for each waitForScript: a real clone or push through the fake ssh must finish within
// 30 s, or the test fails with the log printed.
constexpr int runTimeoutMs = 30000;
// The wait before the push that follows a clone: longer than any test, which lets it expire.
constexpr int pushDelayMs = 3600 * 1000;

} // namespace

// Qt Test calls init before and cleanup after each private slot, so every test starts from a fresh
// install, remote and logged-in form.
class TestGitEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cloneThenPushTheDefaultFiles();
    void firstPushOnAMachineWithoutAGitAddress();
    void failingCommitPushesNothing();
    void editCommitAndPush();
    void pullTwice();
    void rejectedPushKeepsTheWork();
    void textsEndingInABackslashArriveWhole();
    void cloneWithItsOwnDefaultFiles();
    void cloneThatFails();
    // Supplies the rows for the slot of the same name; Qt Test runs cloneIntoAnEmptyFolder once
    // per row.
    void cloneIntoAnEmptyFolder_data();
    void cloneIntoAnEmptyFolder();
    void cloneIntoARepositoryOfAnotherOrganisation();
    void browsingDuringACloneKeepsItsFolder();

private:
    void makeForm();
    // Starts "Clone into..." in the selected folder with the URL answered.
    void startClone(const QString& url);
    // Waits for the running script's completion; false on time-out.
    [[nodiscard]] bool waitForScript(const QString& script);
    // What the member could read: the log and the status bar.
    [[nodiscard]] QString runLog() const;
    // A clone of the remote in the data folder made without the client, as a member had before.
    [[nodiscard]] QString plainClone();
    // The URL the member's pre-push hook must carry: the fake service's base URL, then
    // handlePrePush/acme/shop/, then the member's identity.
    [[nodiscard]] QString hookUrl() const;

    std::unique_ptr<GitFixture> git_;
    std::unique_ptr<WindowFixture> fixture_;
    TForm1* form_ = nullptr;
    // Not owned: both point into fixture_ and dangle once cleanup resets it.
    FakeService* api_ = nullptr;
    ScriptedDialogs* dialogs_ = nullptr;
    std::unique_ptr<TForm2> window_;
    // Fills window_ through its fill callback when the action shows it, and records the titles and
    // descriptions shown.
    std::unique_ptr<WindowAnswer> answer_;
    // Records every batchFinished of the form; waitForScript looks in it for the named script.
    std::unique_ptr<QSignalSpy> finished_;
    // Where the clone of shop lands: the data folder plus shop/, with the trailing slash that
    // selectedFolder() is compared against.
    QString repo_;
};

void TestGitEndToEnd::init()
{
    TempInstallOptions options;
    options.languages = QStringList{QStringLiteral("en")};
    git_ = std::make_unique<GitFixture>(options);
    QVERIFY2(git_->isValid(), qPrintable(git_->errorString()));
    repo_ = git_->dataDir() + QStringLiteral("shop/");
    WindowOptions window;
    // An hour: the push timer armed after a clone never fires by itself, so the tests that want
    // that push expire it with expireTimer.
    window.intervals.delayedPushMs = pushDelayMs;
    fixture_ = std::make_unique<WindowFixture>(git_->install(), window);
    QVERIFY2(fixture_->isValid(), qPrintable(fixture_->errorString()));
    api_ = &fixture_->api();
    dialogs_ = &fixture_->dialogs();
    // Default answers for the membership and engagement checks, OK and NotEngaged, unless a test
    // sets its own.
    api_->setDefault(QStringLiteral("checkIfMemberOfRepo"), FakeReply::text(QStringLiteral("OK")));
    api_->setDefault(QStringLiteral("checkReposEngagement"), FakeReply::text(QStringLiteral("ACTION=NotEngaged")));
    makeForm();
}

// Tears down in reverse order of construction: the spy and window before the fixture that owns the
// form, and the fixture before the git install whose files it uses.
void TestGitEndToEnd::cleanup()
{
    finished_.reset();
    answer_.reset();
    window_.reset();
    fixture_.reset();
    git_.reset();
}

void TestGitEndToEnd::makeForm()
{
    // A null form fails init here rather than crashing later in a test.
    form_ = fixture_->startLoggedIn(member);
    QVERIFY(form_);
    // The watcher is left to the completions, which start it: the files the tests write are then
    // never reported as the member's changes.
    form_->workPage().stopDirectoryWatcher();
    // The data folder is the starting selection, so Clone into... targets it unless a test selects
    // another.
    form_->workPage().selectTreeFolder(git_->dataDir());
    fixture_->desktop().opened.clear(); // the web application opened at the login
    // Built on the form's add-commit-push host, so the gitaddSend action shows this window and
    // answer_ can fill it.
    window_ = std::make_unique<TForm2>(form_->addCommitPushHost());
    answer_ = std::make_unique<WindowAnswer>(*window_);
    finished_ = std::make_unique<QSignalSpy>(form_, &TForm1::batchFinished);
}

void TestGitEndToEnd::startClone(const QString& url)
{
    // The URL prompt comes up inside trigger, so its answer must be queued before.
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg033a")), url);
    form_->actions().CloneInto->trigger();
    // The clone runs as a batch that is still running when trigger returns.
    QVERIFY(form_->gitRuns().batchRunning());
}

bool TestGitEndToEnd::waitForScript(const QString& script)
{
    return WindowFixture::waitForScript(*finished_, script, runTimeoutMs);
}

QString TestGitEndToEnd::runLog() const
{
    return form_->logPage().MemoLog->toPlainText() + QStringLiteral("\nstatus: ") + form_->bottomBar().StatusBar1->currentMessage()
           + QStringLiteral("\nselected: ") + form_->gitRuns().selectedFolder();
}

QString TestGitEndToEnd::plainClone()
{
    // The session key is written first; if that fails the empty result makes the caller's QVERIFY
    // fail.
    if (!git_->writeSessionKey())
        return {};
    // Runs the clone script directly with the data folder and URL, bypassing the form's batch and
    // its completion handling.
    const ScriptRun clone = git_->runScript(QStringLiteral("gClone.sh"), {git_->dataDir(), GitFixture::cloneUrl()});
    if (!clone.ok()) {
        qWarning("clone failed: %s", qPrintable(clone.output));
        return {};
    }
    // Leaves the clone selected, as the Git actions in the callers work on the selected folder.
    form_->workPage().selectTreeFolder(repo_);
    return repo_;
}

QString TestGitEndToEnd::hookUrl() const
{
    return api_->baseUrl() + QStringLiteral("handlePrePush/acme/shop/") + member.identity;
}

void TestGitEndToEnd::cloneThenPushTheDefaultFiles()
{
    // The data folder has no repository yet: the first one is greeted.
    startClone(GitFixture::cloneUrl());
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg097a")));
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg022a")), DlgButton::Yes)
        .caption(TextMatch::key(QStringLiteral("msg022")))
        .buttons({DlgButton::Yes, DlgButton::Cancel});
    QVERIFY2(waitForScript(scripts::clone), qPrintable(form_->logPage().MemoLog->toPlainText()));
    VERIFY_DIALOGS_DONE(*dialogs_);
    // Only the greeting counts as a message: no error was added.
    QCOMPARE(dialogs_->messages().size(), 1);
    QCOMPARE(fixture_->desktop().opened, QStringList{QStringLiteral("url https://help.example.com/firstrepo")});

    // The hook: the URL filled in, line feeds only, executable.
    const QByteArray hook = readAll(repo_ + QStringLiteral(".git/hooks/pre-push"));
    // The closing quote right after the URL proves the member's URL was written in full, with
    // nothing after the identity.
    QVERIFY(hook.contains("url=" + hookUrl().toUtf8() + '"'));
    // A carriage return in a shell script would break it when run by sh.
    QVERIFY(!hook.contains('\r'));
    QCOMPARE(modeOf(repo_ + QStringLiteral(".git/hooks/pre-push")), 0755);
    // The default files, and the repository counts as pulled.
    const QByteArray ignore = readAll(git_->exeDir() + QStringLiteral("defaultGitIgnore.txt"));
    QCOMPARE(readAll(repo_ + QStringLiteral(".gitignore")), ignore);
    QCOMPARE(readAll(repo_ + QStringLiteral(".gitattributes")), readAll(git_->exeDir() + QStringLiteral("defaultGitAttributes.txt")));
    // The completion marks the fresh clone as pulled and selects it.
    QVERIFY(form_->session().pulledRepos.isPulled(QStringLiteral("shop")));
    QCOMPARE(form_->gitRuns().selectedFolder(), repo_);
    // The completion restarts the directory watcher that makeForm stopped.
    QVERIFY(!form_->workPage().watcherStopped);

    // The push waits for its timer, so that it is a run of its own.
    QVERIFY(form_->gitRuns().PushTimer);
    // The push is deferred: the timer is pending with the configured delay and no batch runs yet.
    QVERIFY(form_->gitRuns().PushTimer->isActive());
    QCOMPARE(form_->gitRuns().PushTimer->interval(), pushDelayMs);
    QVERIFY(!form_->gitRuns().batchRunning());
    // Expiring the timer starts the push; the timer object is deleted afterwards, so PushTimer
    // reads null.
    QVERIFY(expireTimer(*form_->gitRuns().PushTimer));
    QTRY_VERIFY_WITH_TIMEOUT(form_->gitRuns().batchRunning(), 5000);
    QVERIFY(!form_->gitRuns().PushTimer);
    QCOMPARE(form_->gitRuns().currentBatch(), scripts::addAndSend);
    // The window opens prefilled with the default files' title and description, which answer_
    // leaves as shown.
    QCOMPARE(answer_->shownTitles, QStringList{QStringLiteral("Added .gitignore and .gitattributes")});
    QCOMPARE(answer_->shownDescriptions, QStringList{QStringLiteral("These files were added during cloning")});
    QVERIFY2(waitForScript(scripts::addAndSend), qPrintable(form_->logPage().MemoLog->toPlainText()));

    // The commit landed on the remote, signed by the member's full name, and the hook ran for it.
    QCOMPARE(git_->remoteLog().value(0), QStringLiteral("Added .gitignore and .gitattributes"));
    // The description is signed with the member's full name in braces, ahead of the text.
    const QString body = git_->remoteLog(QStringLiteral("%b")).value(0).trimmed();
    QVERIFY2(body.startsWith(QStringLiteral("{Ann Lee:")) && body.endsWith(QStringLiteral("} These files were added during cloning")),
             qPrintable(body));
    QCOMPARE(git_->remoteFile(QStringLiteral(".gitignore")).toUtf8(), ignore);
    const QStringList hookRecord = GitFixture::fileLines(git_->hookLog());
    QVERIFY2(hookRecord.contains(QStringLiteral("url=") + hookUrl()), qPrintable(hookRecord.join(QLatin1Char('\n'))));
    QVERIFY(hookRecord.contains(QStringLiteral("token=") + member.token));
    // Still the one greeting: the push reported no error.
    QVERIFY(dialogs_->messages().size() == 1); // no error reported
    QVERIFY(!form_->workPage().watcherStopped);
    QVERIFY(form_->gitRuns().currentBatch().isEmpty());
}

void TestGitEndToEnd::firstPushOnAMachineWithoutAGitAddress()
{
    // A new machine: Git knows no name and no address, and may not guess one.
    QVERIFY(git_->install().writeProfileFile(QStringLiteral(".gitconfig"),
                                             "[user]\n\tuseConfigOnly = true\n[init]\n\tdefaultBranch = main\n"));
    startClone(GitFixture::cloneUrl());
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg097a")));
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg022a")), DlgButton::Yes);
    QVERIFY2(waitForScript(scripts::clone), qPrintable(runLog()));
    // The clone leaves the push timer pending; expiring it starts the push of the default files.
    QVERIFY(expireTimer(*form_->gitRuns().PushTimer));
    QTRY_VERIFY_WITH_TIMEOUT(form_->gitRuns().batchRunning(), 5000);
    QVERIFY2(waitForScript(scripts::addAndSend), qPrintable(runLog()));
    VERIFY_DIALOGS_DONE(*dialogs_);
    // msg089 comes with each failed run in the other tests; here it must not appear.
    QVERIFY2(!dialogs_->shown(TextMatch::key(QStringLiteral("msg089"))), qPrintable(runLog()));
    // The default files arrived, committed in the member's name with the address made for them.
    QCOMPARE(git_->remoteLog().value(0), QStringLiteral("Added .gitignore and .gitattributes"));
    QCOMPARE(git_->remoteLog(QStringLiteral("%an <%ae>")).value(0), QStringLiteral("Ann Lee <ann@acme.invalid>"));
    // The successful push clears the repository's modified mark.
    QVERIFY(!form_->session().isRepoModified(repo_));
}

void TestGitEndToEnd::failingCommitPushesNothing()
{
    // A commit of the member's waits to be pushed; the next commit is refused (here by a hook).
    QVERIFY(!plainClone().isEmpty());
    // An earlier commit made outside the client, still unpushed, which a failed commit must not
    // push either.
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("earlier.txt"), "earlier\n"));
    QVERIFY(git_->git({QStringLiteral("add"), QStringLiteral("earlier.txt")}, repo_).ok());
    QVERIFY(git_->git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("earlier")}, repo_).ok());
    const QString hook = repo_ + QStringLiteral(".git/hooks/pre-commit");
    // A pre-commit hook that prints a reason and exits 1 makes git refuse every commit.
    QVERIFY(TempInstall::writeFile(hook, "#!/bin/sh\necho 'the checks of this repository refuse the commit'\nexit 1\n"));
    QVERIFY(QFile::setPermissions(hook, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("new.txt"), "new\n"));
    // Marks the repository modified and logs the event, as the watcher would have, so the test can
    // check that both survive the failure.
    form_->gitContext().session().addModifiedRepo(repo_);
    appendRepoEvent(QStringLiteral("shop"), QStringLiteral("ADDED new.txt"));
    answer_->fill = [](TForm2& window) {
        window.gitAddWhat->setText(QStringLiteral("-A"));
        window.commTitle->setText(QStringLiteral("New"));
        window.CommitMsg->setPlainText(QStringLiteral("new file"));
    };

    // The failure is reported once, with msg089.
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg089")));
    form_->actions().gitaddSend->trigger();
    QVERIFY2(waitForScript(scripts::addAndSend), qPrintable(runLog()));
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(form_->logPage().MemoLog->toPlainText().contains(QLatin1String("error: the commit failed, so nothing was pushed")));
    // Nothing left the machine, and the work still counts as not pushed.
    QCOMPARE(git_->remoteLog(), QStringList{QStringLiteral("Initial commit")});
    // The pre-push hook never ran.
    QVERIFY(GitFixture::fileLines(git_->hookLog()).isEmpty());
    QVERIFY(form_->session().isRepoModified(repo_));
    // The event stays in place, stored with a CRLF ending.
    QCOMPARE(getRepoEvents(QStringLiteral("shop")), QStringLiteral("ADDED new.txt\r\n"));
}

void TestGitEndToEnd::editCommitAndPush()
{
    QVERIFY(!plainClone().isEmpty());
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("README.md"), "# shop\n\nedited\n"));
    form_->gitContext().session().addModifiedRepo(repo_);
    appendRepoEvent(QStringLiteral("shop"), QStringLiteral("MODIFIED README.md"));

    // "-A" answers the add prompt, staging every change.
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg039a")), QStringLiteral("-A"));
    form_->actions().GitAdd->trigger();
    QVERIFY2(waitForScript(scripts::add), qPrintable(runLog()));
    // "m" answers the commit prompt; the subject gets the member's short name prefix checked
    // below.
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg041a")), QStringLiteral("m"));
    form_->actions().GitCommit->trigger();
    QVERIFY2(waitForScript(scripts::commit), qPrintable(runLog()));
    VERIFY_DIALOGS_DONE(*dialogs_);
    const QString subject = git_->git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")}, repo_).output.trimmed();
    QVERIFY2(subject.startsWith(QStringLiteral("{ann:")) && subject.endsWith(QStringLiteral("} m")), qPrintable(subject + QLatin1Char('\n') + runLog()));
    // A commit alone does not clear the modified mark; only the push does.
    QVERIFY(form_->session().isRepoModified(repo_)); // committed, not yet pushed

    form_->actions().GitPush->trigger();
    QVERIFY2(waitForScript(scripts::push), qPrintable(runLog()));
    const QString head = git_->git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, repo_).output;
    // The remote's main now points at the local HEAD, so the commit arrived unchanged.
    QCOMPARE(git_->git({QStringLiteral("--git-dir=") + git_->remoteRepo(), QStringLiteral("rev-parse"), QStringLiteral("main")}).output, head);
    QVERIFY(!form_->session().isRepoModified(repo_));
    // A successful push clears the repository's events.
    QVERIFY(getRepoEvents(QStringLiteral("shop")).isEmpty());
    // The push leaves the member's token in the home folder.
    QCOMPARE(readAll(git_->homeDir() + QStringLiteral(".zav-pb-token")), member.token.toUtf8());
    QVERIFY(dialogs_->messages().isEmpty());
}

void TestGitEndToEnd::pullTwice()
{
    QVERIFY(!plainClone().isEmpty());
    // Adds a commit on the remote that the first pull must bring in.
    QVERIFY(git_->advanceRemote(QStringLiteral("news.txt"), QStringLiteral("fresh\n"), QStringLiteral("News")));
    form_->actions().GitPull->trigger();
    QVERIFY2(waitForScript(scripts::pull), qPrintable(runLog()));
    QCOMPARE(readAll(repo_ + QStringLiteral("news.txt")), QByteArray("fresh\n"));
    QVERIFY(form_->session().pulledRepos.isPulled(QStringLiteral("shop")));

    // Forgets the pull and marks the repository modified, so the second pull, with nothing new,
    // must restore both.
    form_->gitContext().session().pulledRepos.forget(QStringLiteral("shop"));
    form_->gitContext().session().addModifiedRepo(repo_);
    form_->logPage().MemoLog->clear();
    form_->actions().GitPull->trigger();
    QVERIFY2(waitForScript(scripts::pull), qPrintable(runLog()));
    QVERIFY(form_->logPage().MemoLog->toPlainText().contains(QLatin1String("Already up to date.")));
    QVERIFY(!form_->session().isRepoModified(repo_));
    QVERIFY(form_->session().pulledRepos.isPulled(QStringLiteral("shop")));
    QVERIFY(dialogs_->messages().isEmpty());
}

void TestGitEndToEnd::rejectedPushKeepsTheWork()
{
    QVERIFY(!plainClone().isEmpty());
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("mine.txt"), "mine\n"));
    QVERIFY(git_->git({QStringLiteral("add"), QStringLiteral("mine.txt")}, repo_).ok());
    QVERIFY(git_->git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("mine")}, repo_).ok());
    // The remote gains a commit the local clone lacks, so pushing mine.txt is rejected as not a
    // fast-forward.
    QVERIFY(git_->advanceRemote(QStringLiteral("theirs.txt"), QStringLiteral("theirs\n"), QStringLiteral("Theirs")));
    form_->gitContext().session().addModifiedRepo(repo_);
    appendRepoEvent(QStringLiteral("shop"), QStringLiteral("ADDED mine.txt"));

    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg089")));
    form_->actions().GitPush->trigger();
    QVERIFY2(waitForScript(scripts::push), qPrintable(runLog()));
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(form_->logPage().MemoLog->toPlainText().contains(QLatin1String("error: failed to push")));
    // The rejection keeps the modified mark and the event, so the work is still counted as
    // unpushed.
    QVERIFY(form_->session().isRepoModified(repo_));
    QCOMPARE(getRepoEvents(QStringLiteral("shop")), QStringLiteral("ADDED mine.txt\r\n"));
    // The remote still ends with its own commit.
    QCOMPARE(git_->remoteLog().value(0), QStringLiteral("Theirs"));
}

void TestGitEndToEnd::textsEndingInABackslashArriveWhole()
{
    QVERIFY(!plainClone().isEmpty());
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("a.txt"), "a\n"));
    QVERIFY(git_->git({QStringLiteral("add"), QStringLiteral("a.txt")}, repo_).ok());
    // A commit message ending in a backslash, entered through the single commit prompt.
    const QString message = QStringLiteral("Fix C:\\temp\\");
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg041a")), message);
    form_->actions().GitCommit->trigger();
    QVERIFY2(waitForScript(scripts::commit), qPrintable(runLog()));

    // A typed \" stands for a double quote; every other backslash arrives as typed, the last one too.
    const QString title = QStringLiteral("Fix path C:\\temp\\");
    const QString typedDescription = QStringLiteral("Paths D:\\x\\ and \\\"Grüße\\\" \\\\server\\");
    const QString description = QStringLiteral("Paths D:\\x\\ and \"Grüße\" \\\\server\\");
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("b.txt"), "b\n"));
    answer_->fill = [&](TForm2& window) {
        window.gitAddWhat->setText(QStringLiteral("-A"));
        window.commTitle->setText(title);
        window.CommitMsg->setPlainText(typedDescription);
    };
    form_->actions().gitaddSend->trigger();
    QVERIFY2(waitForScript(scripts::addAndSend), qPrintable(form_->logPage().MemoLog->toPlainText()));
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY2(dialogs_->messages().isEmpty(), qPrintable(dialogs_->messages().join(QLatin1Char('\n'))));

    // Newest first: index 0 is the add-and-send commit, index 1 the earlier single commit.
    const QStringList subjects = git_->remoteLog();
    QCOMPARE(subjects.value(0), title);
    const QString committed = subjects.value(1);
    QVERIFY2(committed.startsWith(QStringLiteral("{ann:")) && committed.endsWith(QStringLiteral("} ") + message),
             qPrintable(committed));
    const QString body = git_->remoteLog(QStringLiteral("%b")).value(0);
    // The body ends with a newline after the description, so the final backslash was not taken as
    // escaping anything.
    QVERIFY2(body.startsWith(QStringLiteral("{Ann Lee:")) && body.endsWith(QStringLiteral("} ") + description + QLatin1Char('\n')),
             qPrintable(body));
}

void TestGitEndToEnd::cloneWithItsOwnDefaultFiles()
{
    // The remote brings its own .gitignore and .gitattributes, so the clone has nothing to add.
    QVERIFY(git_->advanceRemote(QStringLiteral(".gitignore"), QStringLiteral("own\n"), QStringLiteral("ignore")));
    QVERIFY(git_->advanceRemote(QStringLiteral(".gitattributes"), QStringLiteral("own\n"), QStringLiteral("attributes")));
    // A folder already in the data folder, so this clone is not the first repository and no
    // greeting is shown.
    QVERIFY(QDir().mkpath(git_->dataDir() + QStringLiteral("other"))); // not the first repository
    startClone(GitFixture::cloneUrl());
    QVERIFY2(waitForScript(scripts::clone), qPrintable(runLog()));
    VERIFY_DIALOGS_DONE(*dialogs_);
    // The URL prompt is the only dialog.
    QCOMPARE(dialogs_->calls().size(), 1); // the URL only: nothing to offer
    QCOMPARE(readAll(repo_ + QStringLiteral(".gitignore")), QByteArray("own\n"));
    QVERIFY(QFileInfo::exists(repo_ + QStringLiteral(".git/hooks/pre-push")));
    QCOMPARE(form_->gitRuns().selectedFolder(), repo_);
    // Nothing was added, so no push is scheduled.
    QVERIFY(!form_->gitRuns().PushTimer);
}

void TestGitEndToEnd::cloneThatFails()
{
    QVERIFY(QDir().mkpath(git_->dataDir() + QStringLiteral("other")));
    // Gives nosuch the same member key file as shop, so the clone is attempted against the remote
    // for that name.
    QVERIFY(git_->install().writeExeFile(QStringLiteral("members/nosuch_Ann_Lee.priv"),
                                         readAll(git_->exeDir() + QStringLiteral("members/shop_Ann_Lee.priv"))));
    // A repository the remote does not have.
    startClone(QStringLiteral("git@githost.example:group/nosuch.git"));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg089")));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg097")));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg097b")));
    QVERIFY2(waitForScript(scripts::clone), qPrintable(runLog()));
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages().size(), 3);
    // A failed clone leaves neither a folder nor default files, and the selection stays on the
    // data folder.
    QVERIFY(!QFileInfo::exists(git_->dataDir() + QStringLiteral("nosuch")));
    QVERIFY(!QFileInfo::exists(git_->dataDir() + QStringLiteral(".gitignore")));
    QVERIFY(!form_->session().pulledRepos.isPulled(QStringLiteral("nosuch")));
    QCOMPARE(form_->gitRuns().selectedFolder(), git_->dataDir());
    // The watcher is restarted on failure too, and the batch is cleared.
    QVERIFY(!form_->workPage().watcherStopped);
    QVERIFY(form_->gitRuns().currentBatch().isEmpty());
}

void TestGitEndToEnd::cloneIntoAnEmptyFolder_data()
{
    QTest::addColumn<QByteArray>("hidden"); // a file in the folder before the clone; empty: none
    QTest::newRow("an empty folder is new") << QByteArray();
    QTest::newRow("a folder holding a hidden file is not") << QByteArray(".keep");
}

void TestGitEndToEnd::cloneIntoAnEmptyFolder()
{
    QFETCH(QByteArray, hidden);
    // The member made the folder before cloning into it; git clones into an empty one.
    QVERIFY(QDir().mkpath(repo_));
    // The second row puts a hidden file in the folder before cloning.
    if (!hidden.isEmpty())
        QVERIFY(TempInstall::writeFile(repo_ + QString::fromLatin1(hidden), "x\n"));
    startClone(GitFixture::cloneUrl());
    // An empty folder clones and shows the box; a folder with a file makes git refuse, which is
    // reported with msg089 and msg097.
    if (hidden.isEmpty()) {
        dialogs_->expectBox(TextMatch::key(QStringLiteral("msg022a")), DlgButton::Cancel);
    } else {
        dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg089")));
        dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg097")));
    }
    QVERIFY2(waitForScript(scripts::clone), qPrintable(runLog()));
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(QFileInfo::exists(repo_ + QStringLiteral(".git/hooks/pre-push")), hidden.isEmpty());
    QCOMPARE(QFileInfo::exists(repo_ + QStringLiteral(".gitignore")), hidden.isEmpty());
    QCOMPARE(form_->session().pulledRepos.isPulled(QStringLiteral("shop")), hidden.isEmpty());
    // Two messages for the refused clone, none for the successful one.
    QCOMPARE(dialogs_->messages().size(), hidden.isEmpty() ? 0 : 2);
}

void TestGitEndToEnd::cloneIntoARepositoryOfAnotherOrganisation()
{
    // The member has the repository already, cloned for another organisation, whose hook it keeps.
    QVERIFY(!plainClone().isEmpty());
    const QString hook = repo_ + QStringLiteral(".git/hooks/pre-push");
    // A hook written for another organisation and member, which the failed clone must leave
    // untouched.
    const QByteArray otherHook = "#!/bin/sh\nurl=\"" + api_->baseUrl().toUtf8() + "handlePrePush/globex/shop/bob\"\n";
    QVERIFY(TempInstall::writeFile(hook, otherHook));
    // plainClone selected the repository; the clone must start from the data folder so that its
    // target is the existing shop folder.
    form_->workPage().selectTreeFolder(git_->dataDir());

    startClone(GitFixture::cloneUrl());
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg089")));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg097")));
    QVERIFY2(waitForScript(scripts::clone), qPrintable(runLog()));
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages().size(), 2);
    // git refuses because the destination already exists.
    QVERIFY(form_->logPage().MemoLog->toPlainText().contains(QLatin1String("already exists")));

    QCOMPARE(readAll(hook), otherHook);
    QVERIFY(!QFileInfo::exists(repo_ + QStringLiteral(".gitignore")));
    QVERIFY(!QFileInfo::exists(repo_ + QStringLiteral(".gitattributes")));
    // Nothing of the failed clone is kept: no default files, no pulled mark, no scheduled push.
    QVERIFY(!form_->session().pulledRepos.isPulled(QStringLiteral("shop")));
    QVERIFY(!form_->gitRuns().PushTimer);
    QVERIFY(!form_->workPage().watcherStopped);
    QVERIFY(form_->gitRuns().currentBatch().isEmpty());
    // The organisation check still guards it: pushing from it is refused.
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg018b")));
    form_->workPage().selectTreeFolder(repo_);
    form_->actions().gitaddSend->trigger();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(!form_->gitRuns().batchRunning());
}

void TestGitEndToEnd::browsingDuringACloneKeepsItsFolder()
{
    // The clone waits until the member has moved on to another folder.
    const QString go = git_->root() + QStringLiteral("go");
    const QByteArray reference = readAll(git_->exeDir() + QStringLiteral("gClone.sh"));
    // Prepends a loop to the clone script that waits for the file go, so the clone cannot finish
    // until the test allows it.
    QVERIFY(git_->install().writeExeFile(QStringLiteral("gClone.sh"),
                                         "while [ ! -e \"" + go.toUtf8() + "\" ]; do sleep 0.02; done\n" + reference));
    const QString other = git_->dataDir() + QStringLiteral("other/");
    // A shop repository under other, so a completion that used the current selection would write
    // its hook and files there.
    QVERIFY(QDir().mkpath(other + QStringLiteral("shop/.git/hooks")));
    startClone(GitFixture::cloneUrl());
    // The member moves to another folder while the clone runs.
    form_->workPage().selectTreeFolder(other);
    QCOMPARE(form_->gitRuns().selectedFolder(), other);
    // Releases the waiting clone script.
    QVERIFY(TempInstall::writeFile(go, ""));
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg022a")), DlgButton::Cancel);
    QVERIFY2(waitForScript(scripts::clone), qPrintable(runLog()));
    VERIFY_DIALOGS_DONE(*dialogs_);
    // The hook and default files land in the cloned folder, not in the folder selected when the
    // clone finished.
    QVERIFY(readAll(repo_ + QStringLiteral(".git/hooks/pre-push")).contains(hookUrl().toUtf8()));
    QVERIFY(QFileInfo::exists(repo_ + QStringLiteral(".gitignore")));
    QVERIFY(!QFileInfo::exists(other + QStringLiteral("shop/.git/hooks/pre-push")));
    QVERIFY(!QFileInfo::exists(other + QStringLiteral("shop/.gitignore")));
    // The completion selects the cloned folder again.
    QCOMPARE(form_->gitRuns().selectedFolder(), repo_);
    QVERIFY(dialogs_->messages().isEmpty());
}

QTEST_MAIN(TestGitEndToEnd)
#include "tst_gitendtoend.moc"
