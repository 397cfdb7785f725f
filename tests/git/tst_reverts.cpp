// The reverts and the extra commands on the Git area's context over a plain data folder: their
// guards in order, the texts their scripts receive (recorded by stand-in scripts), the state they
// leave before the script has ended, the private key fetched for an extra, and the reverts with the
// reference scripts and real git.
#include "core/Translations.h"
#include "git/BatchRun.h"
#include "git/RepoEvents.h"
#include "git/RevertCommands.h"
#include "git/Scripts.h"
#include "platform/AppControl.h"
#include "tests/git/TestGitContext.h"
#include "tests/support/GitFixture.h"
#include "tests/support/TestFiles.h"

#include <QTest>

namespace {

// Every stand-in script: its arguments NUL-terminated into $OUT, then it waits for $GO when that is
// set, then prints $FAKE_OUT.
const QByteArray recordingScript = "for a; do printf '%s\\0' \"$a\"; done >\"$OUT\"\n"
                                   "[ -z \"$GO\" ] || while [ ! -e \"$GO\" ]; do sleep 0.02; done\n"
                                   "printf '%s' \"$FAKE_OUT\"\n";
// The picked commit in most tests. Questions show its first seven characters, 0123456, as in the
// msg003a text below.
const QString commitId = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
// Name of the private key file inside the home folder given by git_; keyPath joins the two.
const QString keyFile = QStringLiteral(".zav-sshpriv-key");

} // namespace

// git_, context_, dialogs_ and api_ come from GitLogicTest. makeWorld in init builds them, and
// dropWorld in cleanup frees them.
class TestReverts : public QObject, public GitLogicTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // revert version
    void revertVersionRunsAfterTheConfirmation();
    void revertVersionStops_data();
    void revertVersionStops();
    void revertVersionOutsideTheDataFolderAsksFirst();
    void revertVersionFromASubFolder();
    void revertedFolderCountsAsPulledAtTheEnd();

    // revert files
    void revertFilesArguments_data();
    void revertFilesArguments();
    void revertFilesWithoutAnIdShowsTheHistory();
    void revertFilesInASubFolder();
    void revertFilesAsksBeforeReplacing_data();
    void revertFilesAsksBeforeReplacing();

    // a script that is not installed
    void missingRevertScript_data();
    void missingRevertScript();

    // extras
    void extraRunsWithFolderAndFile_data();
    void extraRunsWithFolderAndFile();
    void extraNotInstalledStopsFirst();
    void extraKeyReplies_data();
    void extraKeyReplies();
    void extraStopsOnAHookOfAnotherOrganisation();
    void extraOutsideARepository();
    void commandsWaitForTheRunningScript();

    // with the reference scripts and real git
    void revertFilesRestoresThemForReal();
    void revertVersionRestoresTheTreeForReal();

private:
    void useRecordingScripts();
    // The recording script writes out_ before anything else, so a file at out_ means a recording
    // script has started.
    [[nodiscard]] bool ran() const { return QFileInfo::exists(out_); }
    void waitIdle() { QVERIFY(context_->waitIdle()); }
    // Commits the repository's whole content; the new commit's hash, empty on failure.
    [[nodiscard]] QString commitAll(const QString& message);
    [[nodiscard]] QString keyPath() const { return git_->homeDir() + keyFile; }
    // What a revert leaves before its script has ended: the repository marked, the pick kept for
    // the next revert.
    void verifyRevertStarted(const QString& script, const QString& picked = commitId);

    // The repository's working folder, with a trailing slash; the scripts receive it in that form.
    QString repo_;
    // Where a recording script writes its arguments, each one NUL-terminated, to be read back with
    // nulSeparated.
    QString out_;
    // A recording script waits only when GO names this path, and then only until the file is
    // created.
    QString go_;
};

void TestReverts::init()
{
    // Reset in both init and cleanup, so each test begins with AppControl in its reset state.
    platform::AppControl::reset();
    QVERIFY(makeWorld());
    out_ = git_->root() + QStringLiteral("args");
    go_ = git_->root() + QStringLiteral("go");
    // GO and FAKE_OUT are unset, so the scripts neither wait nor print unless a test sets them.
    git_->setEnv("OUT", out_);
    git_->unsetEnv("GO");
    git_->unsetEnv("FAKE_OUT");
    // A working folder of the repository whose remote needs the member's key.
    repo_ = git_->dataDir() + QStringLiteral("shop/");
    QVERIFY(git_->git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main"), repo_}).ok());
    QVERIFY(git_->git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), GitFixture::cloneUrl()}, repo_).ok());
    context_->selectTreeFolder(repo_);
    // Every test starts with the repository folder selected, commitId picked and the
    // revert-version button shown; the stop cases check that these survive.
    context_->sessionValues.selectedCommitId = commitId;
    context_->revertVersionShown = true;
    // Paired with freeRepoEventsMap in cleanup.
    createRepoEventsMap();
}

void TestReverts::cleanup()
{
    // The world is dropped before the events map is freed, the reverse of the order in init.
    dropWorld();
    freeRepoEventsMap();
    platform::AppControl::reset();
}

void TestReverts::useRecordingScripts()
{
    // Replaces the installed scripts with the recording script. Tests that skip this call run
    // against whatever is installed: the reference scripts, or nothing where a test removed one.
    for (const char* name : {"restoreToCommitID.sh", "restoreMultipleFilesToCommitID.sh", "gExtra1.sh", "gExtra2.sh", "gExtra3.sh"})
        QVERIFY(git_->install().writeExeFile(QString::fromLatin1(name), recordingScript));
}

QString TestReverts::commitAll(const QString& message)
{
    // Stops at the first failing git call, so a failed add never reaches commit, and the empty
    // return tells the caller to fail.
    if (!git_->git({QStringLiteral("add"), QStringLiteral("-A")}, repo_).ok()
        || !git_->git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), message}, repo_).ok())
        return {};
    // rev-parse prints the hash followed by a newline, which trimmed removes.
    return git_->git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, repo_).output.trimmed();
}

void TestReverts::verifyRevertStarted(const QString& script, const QString& picked)
{
    // Called while the script is still held on go_. The runner already names the script, and the
    // pick, the shown button, the marked folder and the stopped watcher are in place.
    QCOMPARE(context_->runner.currentScript(), script);
    QCOMPARE(context_->sessionValues.selectedCommitId, picked);
    QVERIFY(context_->revertVersionShown);
    QCOMPARE(context_->sessionValues.modifiedRepos.entries(), QStringList{repo_});
    const QString folder = context_->selectedFolder();
    // The caption's * appears only when the selected folder is repo_ itself; from docs/ the
    // caption is the plain folder.
    QCOMPARE(context_->caption, (folder == repo_ ? QStringLiteral("*") : QString()) + folder);
    QVERIFY(context_->watcherStopped);
}

// ---- revert version --------------------------------------------------------------------------------

void TestReverts::revertVersionRunsAfterTheConfirmation()
{
    useRecordingScripts();
    git_->setEnv("GO", go_);
    // The exact text checks that the id is cut to seven characters; the caption, the icon and the
    // Yes/Cancel pair are checked as well.
    dialogs_->expectBox(TextMatch::exact(trFmt(QStringLiteral("msg003a"), {QStringLiteral("0123456")})), DlgButton::Yes)
        .caption(TextMatch::key(QStringLiteral("msg003")))
        .icon(DlgIcon::Question)
        .buttons({DlgButton::Yes, DlgButton::Cancel});
    RevertCommands(*context_).revertVersion();
    VERIFY_DIALOGS_DONE(*dialogs_);
    verifyRevertStarted(scripts::restoreToCommit);
    // Stops here when the started state was wrong, before releasing the script and checking its
    // arguments.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(TempInstall::writeFile(go_, ""));
    waitIdle();
    // The script receives the repository folder and the full id.
    QCOMPARE(nulSeparated(out_), (QStringList{repo_, commitId}));
    QCOMPARE(context_->runs.last().repoName, QStringLiteral("shop"));
    // The member's key is in place for the script, and the repository's Git user is the member.
    QVERIFY(QFileInfo::exists(keyPath()));
    QCOMPARE(git_->git({QStringLiteral("config"), QStringLiteral("user.name")}, repo_).output, QStringLiteral("Ann Lee\n"));
    QVERIFY(dialogs_->messages().isEmpty());
    // After the end, the watcher runs again and no message was shown.
    QVERIFY(!context_->watcherStopped);
}

void TestReverts::revertVersionStops_data()
{
    QTest::addColumn<QString>("picked");    // the selected commit id
    QTest::addColumn<QString>("folder");    // below the data folder
    QTest::addColumn<int>("answer");        // to the confirmation; None: not asked
    QTest::addColumn<QString>("shown");     // message key; empty: none
    // An empty id and one that is not hexadecimal both stop with msg044 before any confirmation. A
    // cancel stops silently, and a folder of no repository stops after Yes without a message.
    QTest::newRow("no id picked") << QString() << QStringLiteral("shop/") << int(DlgButton::None) << QStringLiteral("msg044");
    QTest::newRow("an id that is not hexadecimal") << QStringLiteral("--hard") << QStringLiteral("shop/")
                                                    << int(DlgButton::None) << QStringLiteral("msg044");
    QTest::newRow("cancelled") << commitId << QStringLiteral("shop/") << int(DlgButton::Cancel) << QString();
    QTest::newRow("a folder of no repository") << commitId << QStringLiteral("loose/") << int(DlgButton::Yes) << QString();
}

void TestReverts::revertVersionStops()
{
    QFETCH(QString, picked);
    QFETCH(QString, folder);
    QFETCH(int, answer);
    QFETCH(QString, shown);
    useRecordingScripts();
    QVERIFY(QDir().mkpath(git_->dataDir() + folder));
    context_->selectTreeFolder(git_->dataDir() + folder);
    context_->sessionValues.selectedCommitId = picked;
    // The box is expected only in rows where the confirmation is reached.
    if (DlgButton(answer) != DlgButton::None)
        dialogs_->expectBox(TextMatch::key(QStringLiteral("msg003a")), DlgButton(answer));
    if (!shown.isEmpty())
        dialogs_->expectMsg(TextMatch::key(shown));
    RevertCommands(*context_).revertVersion();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages().size(), shown.isEmpty() ? 0 : 1);
    // In every row nothing starts: the runner stays idle and out_ is never written.
    QVERIFY(!context_->runner.running());
    QVERIFY(!ran());
    // Nothing changed: the id stays picked, the button shown, the folder unmarked.
    QCOMPARE(context_->sessionValues.selectedCommitId, picked);
    QVERIFY(context_->revertVersionShown);
    QVERIFY(context_->sessionValues.modifiedRepos.isEmpty());
}

void TestReverts::revertVersionOutsideTheDataFolderAsksFirst()
{
    // The data-folder question comes before the id is looked at: answered Yes (stop), no msg044.
    useRecordingScripts();
    const QString outside = git_->root() + QStringLiteral("elsewhere/");
    QVERIFY(QDir().mkpath(outside));
    context_->selectTreeFolder(outside);
    context_->sessionValues.selectedCommitId.clear();
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg101")), DlgButton::Yes);
    RevertCommands(*context_).revertVersion();
    VERIFY_DIALOGS_DONE(*dialogs_);
    // calls counts boxes and messages alike, so a single call means msg044 never appeared.
    QCOMPARE(dialogs_->calls().size(), 1);
    QVERIFY(!ran());
}

void TestReverts::revertVersionFromASubFolder()
{
    // The repository is looked up from the folder: the script runs there, and the repository
    // counts as modified.
    useRecordingScripts();
    git_->setEnv("GO", go_);
    const QString docs = repo_ + QStringLiteral("docs/");
    QVERIFY(QDir().mkpath(docs));
    context_->selectTreeFolder(docs);
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg003a")), DlgButton::Yes);
    RevertCommands(*context_).revertVersion();
    VERIFY_DIALOGS_DONE(*dialogs_);
    verifyRevertStarted(scripts::restoreToCommit);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(TempInstall::writeFile(go_, ""));
    waitIdle();
    // The first argument is the selected docs folder rather than repo_, while the run is still
    // recorded under the repository name shop.
    QCOMPARE(nulSeparated(out_), (QStringList{docs, commitId}));
    QCOMPARE(context_->runs.last().repoName, QStringLiteral("shop"));
    QVERIFY(QFileInfo::exists(keyPath()));
}

void TestReverts::revertedFolderCountsAsPulledAtTheEnd()
{
    useRecordingScripts();
    // GO is unset, so the script prints FAKE_OUT and ends at once; what this test checks is the
    // handling of that end.
    git_->setEnv("FAKE_OUT", QStringLiteral("Updated 3 paths from 0123456\n"));
    // Marked before the revert; the check below shows the mark still holds after the end.
    context_->sessionValues.addModifiedRepo(repo_);
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg003a")), DlgButton::Yes);
    RevertCommands(*context_).revertVersion();
    waitIdle();
    VERIFY_DIALOGS_DONE(*dialogs_);
    // At the end the repository counts as pulled, and the script's output reaches the log.
    QVERIFY(context_->sessionValues.pulledRepos.isPulled(QStringLiteral("shop")));
    QVERIFY(context_->sessionValues.isRepoModified(repo_)); // restored files are work not yet pushed
    QVERIFY(context_->logLines.contains(QStringLiteral("Updated 3 paths from 0123456")));
    QVERIFY(dialogs_->messages().isEmpty());
}

// ---- revert files ----------------------------------------------------------------------------------

void TestReverts::revertFilesArguments_data()
{
    QTest::addColumn<QString>("listed"); // the folder the list shows, below the data folder
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("words"); // after the folder and the id

    // The words are paths below the repository folder: a.txt listed in shop/docs/ becomes
    // docs/a.txt. Odd names pass unchanged as single words in list order, and with no file only
    // the folder and the id are sent.
    QTest::newRow("no file: the id alone") << QStringLiteral("shop/") << QStringList{} << QStringList{};
    QTest::newRow("one file") << QStringLiteral("shop/") << QStringList{QStringLiteral("a.txt")}
                              << QStringList{QStringLiteral("a.txt")};
    QTest::newRow("a file in a sub-folder") << QStringLiteral("shop/docs/") << QStringList{QStringLiteral("a.txt")}
                                            << QStringList{QStringLiteral("docs/a.txt")};
    QTest::newRow("two files, in list order, odd names")
        << QStringLiteral("shop/")
        << QStringList{QStringLiteral("say \"hi\" b.txt"), QStringLiteral("Größe\\")}
        << QStringList{QStringLiteral("say \"hi\" b.txt"), QStringLiteral("Größe\\")};
}

void TestReverts::revertFilesArguments()
{
    QFETCH(QString, listed);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, words);
    // The files are as the picked commit has them: nothing to ask.
    for (const QString& name : selected)
        QVERIFY(TempInstall::writeFile(git_->dataDir() + listed + name, "as committed\n"));
    // keep.txt gives the commit some content even in the row with no selected file, where
    // commitAll would otherwise have nothing to commit.
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("keep.txt"), ""));
    const QString picked = commitAll(QStringLiteral("picked"));
    QVERIFY(!picked.isEmpty());
    context_->sessionValues.selectedCommitId = picked;
    useRecordingScripts();
    git_->setEnv("GO", go_);
    // listed is the folder the file list shows. The tree stays on repo_, so the first argument is
    // repo_ in every row.
    context_->listed = git_->dataDir() + listed;
    context_->selectedFiles = selected;
    // Each file matches the picked commit, so msg046 is the only dialog and no msg680 question
    // comes first.
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg046")));
    RevertCommands(*context_).revertFiles();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->calls().size(), 1);
    verifyRevertStarted(scripts::restoreFilesToCommit, picked);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(TempInstall::writeFile(go_, ""));
    waitIdle();
    QCOMPARE(nulSeparated(out_), (QStringList{repo_, picked} + words));
    QCOMPARE(context_->runs.last().repoName, QStringLiteral("shop"));
    // Once the script has ended, the repository counts as pulled.
    QVERIFY(context_->sessionValues.pulledRepos.isPulled(QStringLiteral("shop")));
}

void TestReverts::revertFilesWithoutAnIdShowsTheHistory()
{
    useRecordingScripts();
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("a.txt"), "one\n"));
    const QString head = commitAll(QStringLiteral("First"));
    QVERIFY(!head.isEmpty());
    // With no id picked, msg045 is shown and the repository history is loaded instead of any
    // revert.
    context_->sessionValues.selectedCommitId.clear();
    context_->selectedFiles = QStringList{QStringLiteral("a.txt")};
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg045")));
    RevertCommands(*context_).revertFiles();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages().size(), 1);
    // The history loads in the background. Once it is done, the log holds the head commit's ID and
    // subject, and the log page was shown once.
    QVERIFY(context_->waitForHistories());
    QVERIFY(context_->logLines.contains(QStringLiteral("ID:") + head));
    QVERIFY(context_->logLines.contains(QStringLiteral("Subject: First")));
    QCOMPARE(context_->logPageShown, 1);
    QVERIFY(!context_->runner.running());
    QVERIFY(!ran());
    QVERIFY(context_->sessionValues.modifiedRepos.isEmpty());
}

void TestReverts::revertFilesInASubFolder()
{
    // The tree and the list show a folder inside the repository: the repository is looked up from
    // it, and the script gets the files' paths below the repository folder.
    const QString docs = repo_ + QStringLiteral("docs/");
    QVERIFY(TempInstall::writeFile(docs + QStringLiteral("a.txt"), "a\n"));
    const QString picked = commitAll(QStringLiteral("picked"));
    QVERIFY(!picked.isEmpty());
    context_->sessionValues.selectedCommitId = picked;
    useRecordingScripts();
    git_->setEnv("GO", go_);
    context_->selectTreeFolder(docs);
    context_->selectedFiles = QStringList{QStringLiteral("a.txt")};
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg046")));
    RevertCommands(*context_).revertFiles();
    VERIFY_DIALOGS_DONE(*dialogs_);
    verifyRevertStarted(scripts::restoreFilesToCommit, picked);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(TempInstall::writeFile(go_, ""));
    waitIdle();
    // The folder sent is docs/, and the file goes as docs/a.txt, its path below the repository
    // folder.
    QCOMPARE(nulSeparated(out_), (QStringList{docs, picked, QStringLiteral("docs/a.txt")}));
    QVERIFY(QFileInfo::exists(keyPath()));
}

void TestReverts::revertFilesAsksBeforeReplacing_data()
{
    QTest::addColumn<bool>("knownCommit"); // the picked id names a commit of the repository
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("named"); // in the question
    // The files msg680 names when v1 is picked: the uncommitted edit and the file changed by the
    // later commit. same.txt matches v1 and is left out.
    const QStringList changed{QStringLiteral("edited.txt"), QStringLiteral("docs/later \"v2\".txt")};
    QTest::newRow("the member goes on") << true << int(DlgButton::Yes) << changed;
    QTest::newRow("the member keeps the files") << true << int(DlgButton::Cancel) << changed;
    // git cannot compare with a commit it does not have: every file is in doubt.
    QTest::newRow("a commit the repository lacks")
        << false << int(DlgButton::Cancel)
        << QStringList{QStringLiteral("same.txt"), QStringLiteral("edited.txt"), QStringLiteral("docs/later \"v2\".txt")};
}

void TestReverts::revertFilesAsksBeforeReplacing()
{
    QFETCH(bool, knownCommit);
    QFETCH(int, answer);
    QFETCH(QStringList, named);
    // same.txt is as the picked commit has it; edited.txt was changed and not committed; the other
    // one was changed in a later commit.
    for (const char* name : {"same.txt", "edited.txt", "docs/later \"v2\".txt"})
        QVERIFY(TempInstall::writeFile(repo_ + QString::fromUtf8(name), "v1\n"));
    const QString v1 = commitAll(QStringLiteral("v1"));
    QVERIFY(!v1.isEmpty());
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("docs/later \"v2\".txt"), "v2\n"));
    QVERIFY(!commitAll(QStringLiteral("v2")).isEmpty());
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("edited.txt"), "the member's work\n"));
    // The unknown commitId gives the row in which every selected file is named.
    const QString picked = knownCommit ? v1 : commitId;
    context_->sessionValues.selectedCommitId = picked;
    useRecordingScripts();
    context_->selectedFiles = QStringList{QStringLiteral("same.txt"), QStringLiteral("edited.txt"), QStringLiteral("docs/later \"v2\".txt")};

    // The question shows the id cut to seven characters and the named files one per line, in
    // selection order.
    dialogs_->expectBox(TextMatch::exact(trFmt(QStringLiteral("msg680"), {picked.left(7), named.join(QLatin1Char('\n'))})),
                        DlgButton(answer))
        .caption(TextMatch::key(QStringLiteral("msg680a")))
        .icon(DlgIcon::Warning)
        .buttons({DlgButton::Yes, DlgButton::Cancel});
    // The msg046 message follows only after Yes.
    if (DlgButton(answer) == DlgButton::Yes)
        dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg046")));
    RevertCommands(*context_).revertFiles();
    VERIFY_DIALOGS_DONE(*dialogs_);
    // After Cancel nothing runs, the pick stays and no folder is marked.
    if (DlgButton(answer) != DlgButton::Yes) {
        QVERIFY(!context_->runner.running());
        QVERIFY(!ran());
        QCOMPARE(context_->sessionValues.selectedCommitId, picked);
        QVERIFY(context_->sessionValues.modifiedRepos.isEmpty());
        return;
    }
    // GO is unset here, so the script ends on its own.
    waitIdle();
    // mid(2) skips the folder and the id: all three selected files are sent in selection order,
    // whatever the question listed.
    QCOMPARE(nulSeparated(out_).mid(2), context_->selectedFiles);
}

// ---- a script that is not installed ------------------------------------------------------------------

void TestReverts::missingRevertScript_data()
{
    QTest::addColumn<bool>("wholeRepository");
    QTest::newRow("revert version") << true;
    QTest::newRow("revert files") << false;
}

void TestReverts::missingRevertScript()
{
    QFETCH(bool, wholeRepository);
    // The script file for each row; removing it from exeDir leaves that command without its
    // script.
    const QString script = wholeRepository ? QStringLiteral("restoreToCommitID.sh") : QStringLiteral("restoreMultipleFilesToCommitID.sh");
    QVERIFY(QFile::remove(git_->exeDir() + script));
    // msg076 carries the full path of the missing script and is the only dialog. The check comes
    // before the confirmation and before any key is fetched.
    dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg076"), {git_->exeDir() + script})));
    context_->selectedFiles = QStringList{QStringLiteral("a.txt")};
    if (wholeRepository)
        RevertCommands(*context_).revertVersion();
    else
        RevertCommands(*context_).revertFiles();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->calls().size(), 1); // not even the confirmation
    QVERIFY(!context_->runner.running());
    // The pick stays, no folder is marked and no key file was written.
    QCOMPARE(context_->sessionValues.selectedCommitId, commitId);
    QVERIFY(context_->sessionValues.modifiedRepos.isEmpty());
    QVERIFY(!QFileInfo::exists(keyPath()));
}

// ---- extras ----------------------------------------------------------------------------------------

void TestReverts::extraRunsWithFolderAndFile_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("pointed");
    QTest::addColumn<QString>("file"); // what the script receives
    // The file argument is the pointed file when there is one (b.txt wins over the first selected
    // a.txt), the single selected file in row 3, and empty when nothing is selected.
    QTest::newRow("extra 1, no file") << 1 << QStringList{} << QString() << QString();
    QTest::newRow("extra 2, the file pointed at") << 2 << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}
                                                  << QStringLiteral("b.txt") << QStringLiteral("b.txt");
    QTest::newRow("extra 3, an odd name") << 3 << QStringList{QStringLiteral("x \"y\" z\\")} << QString()
                                          << QStringLiteral("x \"y\" z\\");
}

void TestReverts::extraRunsWithFolderAndFile()
{
    QFETCH(int, number);
    QFETCH(QStringList, selected);
    QFETCH(QString, pointed);
    QFETCH(QString, file);
    useRecordingScripts();
    context_->selectedFiles = selected;
    context_->pointedFile = pointed;
    // The reply text becomes the key file's content, as readAll checks below.
    api_->setDefault(QStringLiteral("getPrvKey"), FakeReply::text(QStringLiteral("-----KEY of shop-----\n")));
    // Cleared to show that an extra runs without a picked commit.
    context_->sessionValues.selectedCommitId.clear();
    RevertCommands(*context_).extra(number);
    // The runner names the script in the form \gExtra<n>.bat, although .sh files were installed.
    QCOMPARE(context_->runner.currentScript(), QStringLiteral("\\gExtra%1.bat").arg(number));
    waitIdle();
    // The folder twice: once from the runner, once in the argument text.
    QCOMPARE(nulSeparated(out_), (QStringList{repo_, repo_, file}));
    const RecordedRequest request = api_->lastRequest(QStringLiteral("getPrvKey"));
    QCOMPARE(request.method, QByteArray("GET"));
    // The key request is a GET carrying the organisation acme and the repository name shop, with
    // the token tok-1 as authorization.
    QCOMPARE(request.params, (QStringList{QStringLiteral("acme"), QStringLiteral("shop")}));
    QCOMPARE(request.authorization(), QStringLiteral("tok-1"));
    QCOMPARE(readAll(keyPath()), QByteArray("-----KEY of shop-----\n"));
    // No revert state is touched, no key of the member's own is needed.
    QVERIFY(context_->sessionValues.modifiedRepos.isEmpty());
    QVERIFY(!context_->sessionValues.pulledRepos.isPulled(QStringLiteral("shop")));
    QVERIFY(dialogs_->calls().isEmpty());
    QVERIFY(context_->engagementChecks.isEmpty());
    VERIFY_NO_UNEXPECTED_REQUESTS(*api_);
}

void TestReverts::extraNotInstalledStopsFirst()
{
    QVERIFY(QFile::remove(git_->exeDir() + QStringLiteral("gExtra2.sh")));
    // Even outside the data folder, no question comes before the message.
    const QString outside = git_->root() + QStringLiteral("elsewhere/");
    QVERIFY(QDir().mkpath(outside));
    context_->selectTreeFolder(outside);
    dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg076"), {git_->exeDir() + QStringLiteral("gExtra2.sh")})));
    RevertCommands(*context_).extra(2);
    VERIFY_DIALOGS_DONE(*dialogs_);
    // One dialog, no request and no run: the missing script is caught before the data-folder
    // question and before the key fetch.
    QCOMPARE(dialogs_->calls().size(), 1);
    QCOMPARE(api_->requestCount(), 0);
    QVERIFY(!context_->runner.running());
}

void TestReverts::extraKeyReplies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QByteArray>("key");   // the key file afterwards
    QTest::addColumn<QString>("logged");   // part of a log line; empty: none expected
    const QByteArray earlier("earlier key\n");
    // Only a 200 reply with text replaces the key. An empty text, the Error: text and a 500 status
    // all keep the earlier file, and the Error: text also goes to the log.
    QTest::newRow("a key replaces the one in place") << 200 << QStringLiteral("new key") << QByteArray("new key") << QString();
    QTest::newRow("an empty reply leaves it") << 200 << QString() << earlier << QString();
    QTest::newRow("an error reply leaves it and is logged") << 200 << QStringLiteral("Error: no such repository")
                                                            << earlier << QStringLiteral("Error: no such repository");
    QTest::newRow("a failed request leaves it") << 500 << QStringLiteral("server trouble") << earlier << QString();
}

void TestReverts::extraKeyReplies()
{
    QFETCH(int, status);
    QFETCH(QString, reply);
    QFETCH(QByteArray, key);
    QFETCH(QString, logged);
    useRecordingScripts();
    // Having an earlier key in place lets the test tell a kept key from a replaced one.
    QVERIFY(TempInstall::writeFile(keyPath(), "earlier key\n"));
    api_->setDefault(QStringLiteral("getPrvKey"), FakeReply::text(reply, status));
    RevertCommands(*context_).extra(1);
    waitIdle();
    QVERIFY(ran()); // the script runs all the same
    // The reply is written exactly as it came, with no added newline, as in the first row's new
    // key.
    QCOMPARE(readAll(keyPath()), key);
    if (!logged.isEmpty())
        QVERIFY2(!context_->logLines.filter(logged).isEmpty(), qPrintable(context_->logLines.join(QLatin1Char('\n'))));
}

void TestReverts::extraStopsOnAHookOfAnotherOrganisation()
{
    useRecordingScripts();
    // The hook names the organisation other while the session's is acme, so extra(1) stops with
    // msg018b before fetching a key or starting the script.
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral(".git/hooks/pre-push"),
                                   "url=\"http://x/v1/api/handlePrePush/other/shop/ann\"\n"));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg018b")));
    RevertCommands(*context_).extra(1);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(api_->requestCount(), 0);
    QVERIFY(!context_->runner.running());
    QVERIFY(!ran());
}

void TestReverts::extraOutsideARepository()
{
    // No repository: no hook of an earlier lookup is checked and no key fetched; the script runs.
    useRecordingScripts();
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral(".git/hooks/pre-push"),
                                   "url=\"http://x/v1/api/handlePrePush/other/shop/ann\"\n"));
    // A successful lookup of repo_, whose hook names another organisation, comes first. The extra
    // in the loose folder still runs without a message, so that hook is not checked.
    QVERIFY(!context_->findRepoOfPath(repo_ + QStringLiteral("dummy.txt")).name.isEmpty());
    const QString loose = git_->dataDir() + QStringLiteral("loose/");
    QVERIFY(QDir().mkpath(loose));
    context_->selectTreeFolder(loose);
    RevertCommands(*context_).extra(3);
    waitIdle();
    // The loose folder twice, then an empty file argument.
    QCOMPARE(nulSeparated(out_), (QStringList{loose, loose, QString()}));
    QVERIFY(dialogs_->calls().isEmpty());
    QCOMPARE(api_->requestCount(), 0);
}

void TestReverts::commandsWaitForTheRunningScript()
{
    useRecordingScripts();
    git_->setEnv("GO", go_);
    api_->setDefault(QStringLiteral("getPrvKey"), FakeReply::text(QStringLiteral("k")));
    // extra(1) is held on go_, so it is still running while the three other commands are tried.
    RevertCommands(*context_).extra(1);
    QVERIFY(context_->runner.running());
    // Retries for up to ten seconds, since the script writes out_ only after it has started.
    QTRY_VERIFY_WITH_TIMEOUT(ran(), 10000);
    // Removed so that a script started by one of the next commands would create it again.
    QVERIFY(QFile::remove(out_));
    // Nothing is asked, nothing starts, the picked id stays.
    RevertCommands(*context_).revertVersion();
    RevertCommands(*context_).revertFiles();
    RevertCommands(*context_).extra(2);
    QVERIFY(dialogs_->calls().isEmpty());
    QCOMPARE(api_->requestCount(QStringLiteral("getPrvKey")), 1);
    QCOMPARE(context_->sessionValues.selectedCommitId, commitId);
    // Each refused command logs that gExtra1.sh is still running, and the key was fetched only
    // once, for extra(1).
    QCOMPARE(context_->logLines.filter(QStringLiteral("A Git script is still running: gExtra1.sh")).size(), 3);
    QVERIFY(TempInstall::writeFile(go_, ""));
    waitIdle();
    // After gExtra1.sh ends, no out_ appears: none of the refused commands was queued to run
    // later.
    QVERIFY(!ran());
}

// ---- with the reference scripts and real git -------------------------------------------------------

void TestReverts::revertFilesRestoresThemForReal()
{
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("docs/a.txt"), "v1\n"));
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("docs/b c.txt"), "v1\n"));
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("top.txt"), "v1\n"));
    // v1 holds all three files, and v2 then changes each of them.
    const QString v1 = commitAll(QStringLiteral("v1"));
    QVERIFY(!v1.isEmpty());
    for (const char* name : {"docs/a.txt", "docs/b c.txt", "top.txt"})
        QVERIFY(TempInstall::writeFile(repo_ + QString::fromLatin1(name), "v2\n"));
    QVERIFY(!commitAll(QStringLiteral("v2")).isEmpty());

    // The tree shows the folder inside the repository that the list shows.
    context_->sessionValues.selectedCommitId = v1;
    // The tree shows docs/, so the names a.txt and b c.txt are taken below it.
    context_->selectTreeFolder(repo_ + QStringLiteral("docs/"));
    context_->selectedFiles = QStringList{QStringLiteral("a.txt"), QStringLiteral("b c.txt")};
    // The files differ from v1, so the msg680 question comes and is answered Yes.
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg680")), DlgButton::Yes);
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg046")));
    RevertCommands(*context_).revertFiles();
    waitIdle();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages().size(), 1); // no error judged
    QCOMPARE(readAll(repo_ + QStringLiteral("docs/a.txt")), QByteArray("v1\n"));
    QCOMPARE(readAll(repo_ + QStringLiteral("docs/b c.txt")), QByteArray("v1\n"));
    // top.txt was not selected and keeps v2, while the two selected files are back at v1.
    QCOMPARE(readAll(repo_ + QStringLiteral("top.txt")), QByteArray("v2\n"));
    QVERIFY(context_->sessionValues.isRepoModified(repo_));

    // The pick stays: another file goes back to the same version without picking it again.
    context_->selectTreeFolder(repo_);
    // Only top.txt this time, with the tree on the repository folder itself.
    context_->selectedFiles = QStringList{QStringLiteral("top.txt")};
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg680")), DlgButton::Yes);
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg046")));
    RevertCommands(*context_).revertFiles();
    waitIdle();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(readAll(repo_ + QStringLiteral("top.txt")), QByteArray("v1\n"));
}

void TestReverts::revertVersionRestoresTheTreeForReal()
{
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("a.txt"), "v1\n"));
    const QString v1 = commitAll(QStringLiteral("v1"));
    QVERIFY(!v1.isEmpty());
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("a.txt"), "v2\n"));
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("docs/plan.txt"), "v2\n"));
    QVERIFY(!commitAll(QStringLiteral("v2")).isEmpty());
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("a.txt"), "edited\n"));

    context_->sessionValues.selectedCommitId = v1.left(12); // an abbreviated id serves as well
    // From a folder inside the repository: the whole repository goes back.
    context_->selectTreeFolder(repo_ + QStringLiteral("docs/"));
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg003a")), DlgButton::Yes);
    RevertCommands(*context_).revertVersion();
    waitIdle();
    VERIFY_DIALOGS_DONE(*dialogs_);
    // On failure, the log lines are printed with the message.
    QVERIFY2(dialogs_->messages().isEmpty(), qPrintable(context_->logLines.join(QLatin1Char('\n'))));
    QCOMPARE(readAll(repo_ + QStringLiteral("a.txt")), QByteArray("v1\n"));
    // The branch stays where it was: the restored files are a change to commit.
    QCOMPARE(git_->git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")}, repo_).output,
             QStringLiteral("v2\n"));
    // symbolic-ref succeeds only when HEAD names a branch, so the revert did not leave HEAD
    // detached.
    QVERIFY(git_->git({QStringLiteral("symbolic-ref"), QStringLiteral("HEAD")}, repo_).ok());
    // The edited a.txt was overwritten, and the repository is marked modified and counted as
    // pulled.
    QVERIFY(context_->sessionValues.isRepoModified(repo_));
    QVERIFY(context_->sessionValues.pulledRepos.isPulled(QStringLiteral("shop")));
}

QTEST_GUILESS_MAIN(TestReverts)
#include "tst_reverts.moc"
