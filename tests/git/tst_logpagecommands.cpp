// The commit history and the Log page's commands on the Git area's context: the history of a real
// repository as the log shows it, the folders that have none, what a selection picks, the signature
// check against the fake service, saving, clearing and restoring the log.
#include "core/Translations.h"
#include "git/CommitHistory.h"
#include "git/LogPageCommands.h"
#include "platform/AppControl.h"
#include "tests/git/TestGitContext.h"
#include "tests/support/GitFixture.h"
#include "tests/support/TestFiles.h"

#include <QTest>

// Each test drives LogPageCommands on context_ and then reads back its fields (logLines,
// logSelected, sessionValues, the shown flags and the logPageShown counter), together with the
// fake service api_ and the scripted dialogs_ from GitLogicTest.
class TestLogPageCommands : public QObject, public GitLogicTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void historyOfARepository();
    void historyRunTwiceIsWrittenTwice();
    void historyRefused_data();
    void historyRefused();
    void historyOfABrokenRepository();

    void selection_data();
    void selection();

    void signatureCheck_data();
    void signatureCheck();
    void signatureCheckThatFails();
    void noSignatureNoRequest();

    void saveLog();
    void saveLogCancelled();
    void saveLogFails();

    void clearAndRestore();
    void clearingAnEmptyLogForgetsTheKeptText();

private:
    // A commit of everything in the repository by `author`, dated `date`; its hash.
    [[nodiscard]] QString commit(const QString& author, const QString& date, const QString& message);

    QString repo_;
};

void TestLogPageCommands::init()
{
    // AppControl is reset before makeWorld and again after dropWorld, so each test starts from a
    // reset AppControl whatever the previous one left in it.
    platform::AppControl::reset();
    QVERIFY(makeWorld());
    repo_ = git_->dataDir() + QStringLiteral("shop/");
    // The repository starts with no commits; tests that need history make it with commit(), and
    // the origin remote is added just below.
    QVERIFY(git_->git({QStringLiteral("init"), QStringLiteral("-q"), repo_}).ok());
    // As a clone leaves it: a configuration without the repository's name would be warned about.
    QVERIFY(
        git_->git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), GitFixture::cloneUrl()}, repo_).ok());
    // Selecting the repository up front makes it the folder the commands act on; tests that want
    // another folder select again.
    context_->selectTreeFolder(repo_);
}

void TestLogPageCommands::cleanup()
{
    dropWorld();
    platform::AppControl::reset();
}

QString TestLogPageCommands::commit(const QString& author, const QString& date, const QString& message)
{
    // Staging with add -A and committing with --allow-empty still makes a commit when nothing
    // changed, as in historyRunTwiceIsWrittenTwice on an empty repository. The author comes from a
    // per-command user.name and the date from --date, so the repository's own configuration is
    // never touched. Any git failure returns an empty string.
    if (!git_->git({QStringLiteral("add"), QStringLiteral("-A")}, repo_).ok()
        || !git_->git({QStringLiteral("-c"), QStringLiteral("user.name=") + author, QStringLiteral("commit"), QStringLiteral("-q"),
                       QStringLiteral("--allow-empty"), QStringLiteral("--date=") + date, QStringLiteral("-m"), message},
                      repo_)
                .ok())
        return {};
    // rev-parse prints the hash with a line break; trimming gives the bare hash that is compared
    // with the log's "ID:" lines.
    return git_->git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, repo_).output.trimmed();
}

void TestLogPageCommands::historyOfARepository()
{
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("a.txt"), "1\n"));
    // The two commits differ in author, date and time-zone offset. The second has a non-ASCII
    // name, a "|" in its subject, and a body with a blank line and padded text.
    const QString first = commit(QStringLiteral("Bo Berg"), QStringLiteral("2024-03-04T09:00:00+0100"), QStringLiteral("First"));
    const QString second = commit(QStringLiteral("Zoë Ünal"), QStringLiteral("2024-03-05T10:11:12+0200"),
                                  QStringLiteral("{Zoë Ünal:abc:1} left | right\n\n  the body \nmore"));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    context_->log(QStringLiteral("earlier line"));

    LogPageCommands(*context_).showCommitHistory();
    QVERIFY(context_->waitForHistories());
    // The history is appended after the existing line, newest first, with a dashed line before
    // each commit. The author line is "Name @ date time offset" in the commit's own offset. The
    // subject is cut at "|", keeping "left " with its trailing blank. Body lines are trimmed and
    // the blank one is dropped.
    const QStringList expected{QStringLiteral("earlier line"),
                               QStringLiteral("----------------"),
                               QStringLiteral("ID:") + second,
                               QStringLiteral("Zoë Ünal @ 2024-03-05 10:11:12 +0200"),
                               QStringLiteral("Subject: {Zoë Ünal:abc:1} left "),
                               QStringLiteral("the body"),
                               QStringLiteral("more"),
                               QStringLiteral("----------------"),
                               QStringLiteral("ID:") + first,
                               QStringLiteral("Bo Berg @ 2024-03-04 09:00:00 +0100"),
                               QStringLiteral("Subject: First")};
    QCOMPARE(context_->logLines, expected);
    // The page is shown once per history, and a successful run opens no dialog.
    QCOMPARE(context_->logPageShown, 1);
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestLogPageCommands::historyRunTwiceIsWrittenTwice()
{
    // With no file written, the empty repository gets its single commit only through
    // --allow-empty.
    QVERIFY(!commit(QStringLiteral("Ann"), QStringLiteral("2024-03-04T09:00:00+0000"), QStringLiteral("Only")).isEmpty());
    // From a sub-folder of the repository too: git finds the repository above it.
    const QString docs = repo_ + QStringLiteral("docs/");
    QVERIFY(QDir().mkpath(docs));
    context_->selectTreeFolder(docs);
    LogPageCommands(*context_).showCommitHistory();
    QVERIFY(context_->waitForHistories());
    const QStringList once = context_->logLines;
    // One commit gives four lines: separator, ID, author line and subject.
    QCOMPARE(once.size(), 4);
    // Asked for twice while the first still loads: one whole history after the other.
    LogPageCommands(*context_).showCommitHistory();
    LogPageCommands(*context_).showCommitHistory();
    QVERIFY(context_->waitForHistories());
    QCOMPARE(context_->logLines, once + once + once);
    QCOMPARE(context_->logPageShown, 3);
}

void TestLogPageCommands::historyRefused_data()
{
    // The path is relative to git_->root(), not to the data folder.
    QTest::addColumn<QString>("folder"); // below the fixture's root
    QTest::newRow("no repository") << QStringLiteral("data/loose/");
    QTest::newRow("a repository outside the data folder") << QStringLiteral("elsewhere/repo/");
}

void TestLogPageCommands::historyRefused()
{
    QFETCH(QString, folder);
    const QString path = git_->root() + folder;
    QVERIFY(QDir().mkpath(path));
    // Only the outside row gets a real repository with a remote and a commit, so its refusal comes
    // from where it lies rather than from a missing history.
    if (folder.startsWith(QLatin1String("elsewhere"))) {
        QVERIFY(git_->git({QStringLiteral("init"), QStringLiteral("-q"), path}).ok());
        QVERIFY(git_->git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"),
                           QStringLiteral("git@h:g/repo.git")},
                          path)
                    .ok());
        QVERIFY(TempInstall::writeFile(path + QStringLiteral("x.txt"), "x\n"));
        QVERIFY(git_->git({QStringLiteral("add"), QStringLiteral("-A")}, path).ok());
        QVERIFY(git_->git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("x")}, path).ok());
    }
    context_->selectTreeFolder(path);
    // Both rows expect the msg090 message, no log line and no page shown.
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg090")));
    LogPageCommands(*context_).showCommitHistory();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(context_->logLines.isEmpty());
    QCOMPARE(context_->logPageShown, 0);
}

void TestLogPageCommands::historyOfABrokenRepository()
{
    // What git prints reaches the log as it is.
    const QString broken = git_->dataDir() + QStringLiteral("broken/");
    // An empty .git folder is not a working repository. Unlike the refused folders, the run goes
    // ahead: git's "fatal:" text reaches the log with no ID line, and the page is still shown.
    QVERIFY(QDir().mkpath(broken + QStringLiteral(".git")));
    context_->selectTreeFolder(broken);
    LogPageCommands(*context_).showCommitHistory();
    QVERIFY(context_->waitForHistories());
    QVERIFY2(!context_->logLines.filter(QStringLiteral("fatal:")).isEmpty(), qPrintable(context_->logLines.join(QLatin1Char('\n'))));
    QVERIFY(context_->logLines.filter(QStringLiteral("ID:")).isEmpty());
    QCOMPARE(context_->logPageShown, 1);
}

void TestLogPageCommands::selection_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("commitId");
    QTest::addColumn<bool>("checkShown");
    // "ID:1234567" picks seven characters, while six, as in "ID:123456", pick nothing. A selection
    // ending in a line break picks nothing. A braced signature with blanks around it shows the
    // check but picks no id.
    QTest::newRow("an id") << QStringLiteral("ID:1234567") << QStringLiteral("1234567") << false;
    QTest::newRow("too short") << QStringLiteral("ID:123456") << QString() << false;
    QTest::newRow("the line with its break") << QStringLiteral("ID:1234567abc\n") << QString() << false;
    QTest::newRow("a signature") << QStringLiteral(" {Ann Lee:5720:17} ") << QString() << true;
    QTest::newRow("a plain click") << QString() << QString() << false;
}

void TestLogPageCommands::selection()
{
    QFETCH(QString, selected);
    QFETCH(QString, commitId);
    QFETCH(bool, checkShown);
    // What an earlier selection showed and picked is forgotten first.
    context_->sessionValues.selectedCommitId = QStringLiteral("abcdef0");
    context_->revertVersionShown = true;
    context_->checkSignatureShown = true;
    context_->logSelected = selected;
    LogPageCommands(*context_).selectionReleased();
    QCOMPARE(context_->sessionValues.selectedCommitId, commitId);
    // The revert button is expected to be shown exactly when an id was picked.
    QCOMPARE(context_->revertVersionShown, !commitId.isEmpty());
    QCOMPARE(context_->checkSignatureShown, checkShown);
}

void TestLogPageCommands::signatureCheck_data()
{
    QTest::addColumn<QString>("selected");
    // The target is the percent-encoded path, while param is the same value as the service reads
    // it after decoding.
    QTest::addColumn<QByteArray>("target"); // as sent, below the API base
    QTest::addColumn<QString>("param");     // as the service decodes it
    QTest::newRow("a signature") << QStringLiteral("{Ann Lee:572032da23064ea753c6e55124fb993e:1700000000}")
                                 << QByteArray("checkUserNameSign/Ann%20Lee:572032da23064ea753c6e55124fb993e:1700000000")
                                 << QStringLiteral("Ann Lee:572032da23064ea753c6e55124fb993e:1700000000");
    // Blanks outside the braces are dropped, and the braces themselves are not sent.
    QTest::newRow("blanks around") << QStringLiteral("  {Ann Lee:5720:17} \t")
                                   << QByteArray("checkUserNameSign/Ann%20Lee:5720:17") << QStringLiteral("Ann Lee:5720:17");
    // '#', '?', '/' and '%' are percent-encoded so that they stay inside one path segment, while
    // the colons are left as they are: "A#b?c/d%e" is sent as "A%23b%3Fc%2Fd%25e".
    QTest::newRow("a name that would cut the address") << QStringLiteral("{A#b?c/d%e:5720:17}")
                                                       << QByteArray("checkUserNameSign/A%23b%3Fc%2Fd%25e:5720:17")
                                                       << QStringLiteral("A#b?c/d%e:5720:17");
    // A non-ASCII letter is sent as its UTF-8 bytes, each one percent-encoded.
    QTest::newRow("non-ASCII") << QStringLiteral("{Zoë:1:2}") << QByteArray("checkUserNameSign/Zo%C3%AB:1:2")
                               << QStringLiteral("Zoë:1:2");
}

void TestLogPageCommands::signatureCheck()
{
    QFETCH(QString, selected);
    QFETCH(QByteArray, target);
    QFETCH(QString, param);
    // The reply is shown as it comes: a message key in it stays a key.
    api_->setDefault(QStringLiteral("checkUserNameSign"), FakeReply::text(QStringLiteral("Signed by Ann Lee msg090")));
    context_->logSelected = selected;
    context_->checkSignatureShown = true;
    dialogs_->expectMsg(TextMatch::exact(QStringLiteral("Signed by Ann Lee msg090")));
    LogPageCommands(*context_).checkSignature();
    VERIFY_DIALOGS_DONE(*dialogs_);
    const RecordedRequest request = api_->lastRequest(QStringLiteral("checkUserNameSign"));
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.target, QByteArray("/v1/api/") + target);
    QCOMPARE(request.params, QStringList{param});
    // The request carries the logged-in token of the world built by makeWorld.
    QCOMPARE(request.authorization(), QStringLiteral("tok-1"));
    // After a check, the check button is hidden and the log selection is cleared.
    QVERIFY(!context_->checkSignatureShown);
    QVERIFY(context_->logSelected.isEmpty());
}

void TestLogPageCommands::signatureCheckThatFails()
{
    // A 500 status with a body makes the service call fail.
    api_->setDefault(QStringLiteral("checkUserNameSign"), FakeReply::text(QStringLiteral("boom"), 500));
    context_->logSelected = QStringLiteral("{Ann:1:2}");
    // The service client has told the failure; the check shows the empty reply after it.
    dialogs_->expectMsg(TextMatch::exact(QString()));
    LogPageCommands(*context_).checkSignature();
    VERIFY_DIALOGS_DONE(*dialogs_);
    // Two messages appear: first the service client's own failure message, then the empty reply
    // that expectMsg matched.
    QCOMPARE(dialogs_->messages().size(), 2);
    QCOMPARE(dialogs_->messages().last(), QString());
}

void TestLogPageCommands::noSignatureNoRequest()
{
    // Without the closing brace there is no signature, so no request is sent, no dialog opens, and
    // the flag and the selection stay as they were.
    context_->logSelected = QStringLiteral("{Ann:1:2");
    context_->checkSignatureShown = true;
    LogPageCommands(*context_).checkSignature();
    QCOMPARE(api_->requestCount(), 0);
    QVERIFY(dialogs_->calls().isEmpty());
    QVERIFY(context_->checkSignatureShown);
    QCOMPARE(context_->logSelected, QStringLiteral("{Ann:1:2"));
}

void TestLogPageCommands::saveLog()
{
    // The lines include non-ASCII text, quotes, a backslash and an empty last line.
    context_->logLines = QStringList{QStringLiteral("first"), QStringLiteral("Größe \"x\" \\"), QString()};
    const QString path = git_->root() + QStringLiteral("saved/log.txt");
    QVERIFY(QDir().mkpath(git_->root() + QStringLiteral("saved")));
    dialogs_->expectSaveFile(TextMatch::exact(QStringLiteral("SaveDialog1")), path).folder(TextMatch::exact(git_->exeDir()));
    LogPageCommands(*context_).saveLog();
    VERIFY_DIALOGS_DONE(*dialogs_);
    const DialogCall asked = dialogs_->calls().constFirst();
    QCOMPARE(asked.file.name, QStringLiteral("SaveDialog1"));
    // The save dialog is offered a text filter and an any-file filter, with "txt" as the default
    // suffix.
    QCOMPARE(asked.file.filters, (QStringList{QStringLiteral("Text file (*.txt)"), QStringLiteral("Any file (*)")}));
    QCOMPARE(asked.file.defaultSuffix, QStringLiteral("txt"));
    // The file is written as UTF-8, and every line ends in CR LF, the empty last one included:
    // three lines give three "\r\n".
    QCOMPARE(readAll(path), QByteArray("first\r\nGr\xc3\xb6\xc3\x9f" "e \"x\" \\\r\n\r\n"));
    QCOMPARE(dialogs_->messages().size(), 0);
}

void TestLogPageCommands::saveLogCancelled()
{
    context_->logLines = QStringList{QStringLiteral("first")};
    dialogs_->expectSaveFileCancel(TextMatch::exact(QStringLiteral("SaveDialog1")));
    LogPageCommands(*context_).saveLog();
    VERIFY_DIALOGS_DONE(*dialogs_);
    // Cancelling the dialog writes nothing, shows no message and leaves the log as it was.
    QCOMPARE(dialogs_->calls().size(), 1);
    QCOMPARE(context_->logLines, QStringList{QStringLiteral("first")});
}

void TestLogPageCommands::saveLogFails()
{
    context_->logLines = QStringList{QStringLiteral("first")};
    // The chosen folder does not exist, so the write fails: msg096 is shown and the log is
    // unchanged.
    dialogs_->expectSaveFile(TextMatch::exact(QStringLiteral("SaveDialog1")), git_->root() + QStringLiteral("no such folder/log.txt"));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg096")));
    LogPageCommands(*context_).saveLog();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(context_->logLines, QStringList{QStringLiteral("first")});
}

void TestLogPageCommands::clearAndRestore()
{
    // One LogPageCommands object serves every call below, so each restore follows the clear made
    // through it.
    LogPageCommands commands(*context_);
    // Before any clear a restore does nothing.
    context_->logLines = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    commands.restoreLog();
    QCOMPARE(context_->logLines, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    commands.clearLog();
    QVERIFY(context_->logLines.isEmpty());
    context_->log(QStringLiteral("new"));
    // Restore replaces the log with the kept lines, so "new", logged after the clear, is gone
    // rather than followed by them.
    commands.restoreLog();
    QCOMPARE(context_->logLines, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The kept text stays for a second restore; the next clear replaces it.
    context_->log(QStringLiteral("c"));
    commands.restoreLog();
    QCOMPARE(context_->logLines, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    context_->log(QStringLiteral("c"));
    commands.clearLog();
    commands.restoreLog();
    // Trace: restore gives a,b; logging c gives a,b,c; clear keeps a,b,c; restore brings back all
    // three.
    QCOMPARE(context_->logLines, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

void TestLogPageCommands::clearingAnEmptyLogForgetsTheKeptText()
{
    LogPageCommands commands(*context_);
    context_->logLines = QStringList{QStringLiteral("a")};
    commands.clearLog();
    // The second clear runs on an already empty log and leaves nothing kept, so the later restore
    // changes nothing and only "later" remains.
    commands.clearLog();
    context_->log(QStringLiteral("later"));
    commands.restoreLog();
    QCOMPARE(context_->logLines, QStringList{QStringLiteral("later")});
}

QTEST_GUILESS_MAIN(TestLogPageCommands)
#include "tst_logpagecommands.moc"
