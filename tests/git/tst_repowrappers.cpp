// The main window's repository methods: what they keep in the window (lastRepoRoot, lastHookOrg,
// ignoreLines, the modified folders, the caption) and what they log and show.
#include "core/window/TForm1.h"
#include "git/GitContext.h"
#include "git/window/LogPage.h"
#include "tests/git/RepoTree.h"
#include "tests/support/OwnTranslations.h"
#include "tests/support/WindowFixture.h"
#include "workfolder/window/WorkPage.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Loaded through OwnTranslations in init, these entries turn two messages into bracketed patterns
// that can be compared exactly. msg018b fills its three %s in order, and its third receives
// msg018a already filled, giving "[b:<folder>|acme|[a:acme2]]" in the hook test.
const QByteArray texts = "msg018a=[a:%s]\n"
                         "msg018b=[b:%s|%s|%s]\n";

const QString renamedWarning = QStringLiteral("WARNING: The Repository working folder was renamed. This can cause errors!");

// Splits the whole log at '\n' and counts the lines that contain part, case-sensitively, so a text
// that occurs twice on one line counts once.
int countLines(const TForm1& form, const QString& part)
{
    return int(form.logPage().MemoLog->toPlainText().split(QLatin1Char('\n')).filter(part).size());
}

} // namespace

// Each test starts from its own window, translation set and temporary tree, built in init and
// dropped in cleanup, so the session state it checks holds only what that test did.
class TestRepoWrappers : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lookupFillsOutputsAndLastRoot();
    void failedLookupKeepsTheLastRoot();
    void renamedFolderWarnsAtEveryLookup();
    void hookCheckFollowsTheLastLookup();
    void ignoreFileFillsIgnoreLines();
    void refusedIgnoreLineIsLoggedOncePerFile();
    void modifiedFoldersAndCaption();

private:
    std::unique_ptr<WindowFixture> fixture_;
    std::unique_ptr<OwnTranslations> texts_;
    // Both point into the window fixture and stay valid only until cleanup resets fixture_.
    ScriptedDialogs* dialogs_ = nullptr;
    TForm1* form_ = nullptr;
    std::unique_ptr<RepoTree> tree_;
};

void TestRepoWrappers::init()
{
    fixture_ = std::make_unique<WindowFixture>();
    QVERIFY2(fixture_->isValid(), qPrintable(fixture_->errorString()));
    dialogs_ = &fixture_->dialogs();
    form_ = fixture_->start();
    QVERIFY(form_);
    // Cleared after start, so countLines sees only the lines this test causes.
    form_->logPage().MemoLog->clear();
    texts_ = std::make_unique<OwnTranslations>(texts);
    QVERIFY(texts_->loaded());
    tree_ = std::make_unique<RepoTree>();
    QVERIFY(tree_->isValid());
}

void TestRepoWrappers::cleanup()
{
    // The window is stopped while fixture_ still exists; after the resets, dialogs_ and form_
    // point at freed objects until the next init.
    fixture_->stop();
    texts_.reset();
    fixture_.reset();
    tree_.reset();
}

void TestRepoWrappers::lookupFillsOutputsAndLastRoot()
{
    QVERIFY(tree_->write(QStringLiteral("data/shop/.git/config"), "[remote \"origin\"]\n\turl = git@h:g/shop.git\n"));
    // Neither docs/ nor dummy.txt is ever created; the lookup still finds data/shop from the path
    // alone.
    const RepoLocation repo = form_->repoModel().findRepoOfPath(tree_->path(QStringLiteral("data/shop/docs/dummy.txt")));
    QCOMPARE(repo.name, QStringLiteral("shop"));
    QCOMPARE(repo.below, QStringLiteral("docs/dummy.txt"));
    // folder keeps a trailing slash, while lastRepoRoot below has none.
    QCOMPARE(repo.folder, tree_->path(QStringLiteral("data/shop/")));
    QCOMPARE(form_->repoModel().lastRepoRoot(), tree_->path(QStringLiteral("data/shop")));
    QCOMPARE(countLines(*form_, renamedWarning), 0);
}

void TestRepoWrappers::failedLookupKeepsTheLastRoot()
{
    QVERIFY(tree_->mkdir(QStringLiteral("data/shop/.git")));
    QVERIFY(tree_->mkdir(QStringLiteral("data/plain")));
    // An empty .git folder is enough for the lookup to succeed and set lastRepoRoot.
    QVERIFY(form_->repoModel().findRepoOfPath(tree_->path(QStringLiteral("data/shop/a.txt"))).found());

    const RepoLocation none = form_->repoModel().findRepoOfPath(tree_->path(QStringLiteral("data/plain/a.txt")));
    QCOMPARE(none.name, QString());
    QCOMPARE(none.below, QString());
    QCOMPARE(none.folder, QString());
    // The failed lookup returns empty fields but leaves lastRepoRoot at the last repository found.
    QCOMPARE(form_->repoModel().lastRepoRoot(), tree_->path(QStringLiteral("data/shop")));
}

void TestRepoWrappers::renamedFolderWarnsAtEveryLookup()
{
    QVERIFY(tree_->write(QStringLiteral("data/copy/.git/config"), "[remote \"origin\"]\n\turl = git@h:g/shop.git\n"));
    QVERIFY(tree_->mkdir(QStringLiteral("data/sync/.stfolder")));
    QVERIFY(form_->repoModel().findRepoOfPath(tree_->path(QStringLiteral("data/copy/a.txt"))).found());
    QVERIFY(form_->repoModel().findRepoOfPath(tree_->path(QStringLiteral("data/copy/b.txt"))).found());
    // Each lookup writes the warning again, so two lookups in the renamed folder give two lines.
    QCOMPARE(countLines(*form_, renamedWarning), 2);
    // A folder with .stfolder and no .git is still found under its own name, and it adds no
    // warning.
    QCOMPARE(form_->repoModel().findRepoOfPath(tree_->path(QStringLiteral("data/sync/a.txt"))).name, QStringLiteral("sync"));
    QCOMPARE(countLines(*form_, renamedWarning), 2);
}

void TestRepoWrappers::hookCheckFollowsTheLastLookup()
{
    QVERIFY(tree_->write(QStringLiteral("data/theirs/.git/hooks/pre-push"), "x/handlePrePush/acme2/theirs/ann\n"));
    QVERIFY(tree_->write(QStringLiteral("data/ours/.git/hooks/pre-push"), "x/handlePrePush/acme/ours/ann\n"));
    form_->setOrgName(); // "acme", which the hooks confirm from now on
    // Set to a value neither hook holds, so the test can see whether and when a check overwrites
    // it.
    form_->gitContext().session().lastHookOrg = QStringLiteral("other");

    QVERIFY(form_->repoModel().findRepoOfPath(tree_->path(QStringLiteral("data/theirs/dummy.txt"))).found());
    // With false, a refused hook shows nothing. With true, it shows msg018b with the repository
    // folder, the own organisation and msg018a naming the hook's organisation.
    QVERIFY(!form_->repoModel().checkPrePushHook(false));
    QVERIFY(dialogs_->messages().isEmpty());
    QVERIFY(!form_->repoModel().checkPrePushHook(true));
    QCOMPARE(dialogs_->messages(),
             QStringList{QStringLiteral("[b:%1|acme|[a:acme2]]").arg(tree_->path(QStringLiteral("data/theirs")))});
    // A refused check leaves lastHookOrg as it was. The test writes it through
    // gitContext().session() and reads it through session(), expecting one shared value.
    QCOMPARE(form_->session().lastHookOrg, QStringLiteral("other"));

    QVERIFY(form_->repoModel().findRepoOfPath(tree_->path(QStringLiteral("data/ours/dummy.txt"))).found());
    // The last lookup now names ours, whose hook holds acme, so the check passes, records acme and
    // shows no second message.
    QVERIFY(form_->repoModel().checkPrePushHook(true));
    QCOMPARE(form_->session().lastHookOrg, QStringLiteral("acme"));
    QCOMPARE(dialogs_->messages().size(), 1);
}

void TestRepoWrappers::ignoreFileFillsIgnoreLines()
{
    // With CRLF endings, the line ends are stripped and the comment line is kept as an entry of
    // ignoreLines.
    QVERIFY(tree_->write(QStringLiteral("shop/.gitignore"), "# build output\r\n*.o\r\n"));
    const QString ignoreFile = tree_->path(QStringLiteral("shop/.gitignore"));
    QVERIFY(form_->repoModel().matchesIgnoreFile(QStringLiteral("main.o"), ignoreFile));
    QCOMPARE(form_->session().ignoreLines, (QStringList{"# build output", "*.o"}));
    QVERIFY(!form_->repoModel().matchesIgnoreFile(QStringLiteral("main.c"), ignoreFile));

    // other/.gitignore was never written, so the match fails and ignoreLines keeps the lines of
    // the last file read.
    QVERIFY(!form_->repoModel().matchesIgnoreFile(QStringLiteral("main.o"), tree_->path(QStringLiteral("other/.gitignore"))));
    QCOMPARE(form_->session().ignoreLines, (QStringList{"# build output", "*.o"}));
}

void TestRepoWrappers::refusedIgnoreLineIsLoggedOncePerFile()
{
    // Both files hold a{2,1}, a line the matcher refuses; file a also has *.log, which still
    // matches afterwards.
    QVERIFY(tree_->write(QStringLiteral("a/.gitignore"), "a{2,1}\n*.log\n"));
    QVERIFY(tree_->write(QStringLiteral("b/.gitignore"), "a{2,1}\n"));
    const QString first = tree_->path(QStringLiteral("a/.gitignore"));
    const QString second = tree_->path(QStringLiteral("b/.gitignore"));

    QVERIFY(form_->repoModel().matchesIgnoreFile(QStringLiteral("x.log"), first));
    QVERIFY(!form_->repoModel().matchesIgnoreFile(QStringLiteral("x.txt"), first));
    // Two matches against file a give a single log line for the refused line, and that line names
    // the file.
    QCOMPARE(countLines(*form_, QStringLiteral("a{2,1}")), 1);
    QCOMPARE(countLines(*form_, first), 1);
    QVERIFY(!form_->repoModel().matchesIgnoreFile(QStringLiteral("aa"), second));
    // File b logs its own line once.
    QCOMPARE(countLines(*form_, second), 1);
    // The refusal goes only to the log, never to a dialog.
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestRepoWrappers::modifiedFoldersAndCaption()
{
    QVERIFY(tree_->make({"data/shop/docs", "data/gone"}));
    const QString shop = tree_->path(QStringLiteral("data/shop/"));
    const QString gone = tree_->path(QStringLiteral("data/gone/"));

    Session& session = form_->gitContext().session();
    // An empty folder is ignored: nothing is added, and it never counts as modified.
    session.addModifiedRepo(QString());
    QVERIFY(form_->session().modifiedRepos.isEmpty());
    QVERIFY(!form_->session().isRepoModified(QString()));
    session.addModifiedRepo(shop);
    session.addModifiedRepo(shop.toUpper());
    session.addModifiedRepo(gone);
    // shop and its upper-cased path count as one entry, so shop and gone give two.
    QCOMPARE(form_->session().modifiedRepos.count(), 2);

    form_->workPage().setCurrentFolderCaption(shop);
    // The caption gets a leading * only for the exact modified folder with its slash; the docs
    // subfolder and the slash-less form show plain text.
    QCOMPARE(form_->currFolder->text(), QStringLiteral("*") + shop);
    form_->workPage().setCurrentFolderCaption(shop + QStringLiteral("docs/"));
    QCOMPARE(form_->currFolder->text(), shop + QStringLiteral("docs/"));
    form_->workPage().setCurrentFolderCaption(tree_->path(QStringLiteral("data/shop")));
    QCOMPARE(form_->currFolder->text(), tree_->path(QStringLiteral("data/shop")));

    QVERIFY(QDir(gone).removeRecursively());
    // Once gone is deleted from disk, pruning keeps only the folders that still exist.
    pruneMissingFolders(session.modifiedRepos);
    QCOMPARE(form_->session().modifiedRepos.entries(), QStringList{shop});

    session.removeModifiedRepo(QString());
    // Removing the empty folder changes nothing; the upper-cased form removes shop, matching the
    // way adding did.
    session.removeModifiedRepo(shop.toUpper());
    QVERIFY(!form_->session().isRepoModified(shop));
    form_->workPage().setCurrentFolderCaption(shop);
    QCOMPARE(form_->currFolder->text(), shop);
}

QTEST_MAIN(TestRepoWrappers)
#include "tst_repowrappers.moc"
