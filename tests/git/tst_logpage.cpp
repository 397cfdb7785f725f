// The Log page of the running window on a real repository: the history shown through the folder
// menu's command, a commit id and a signature picked by selecting text in the log and releasing the
// mouse, the signature checked with the fake service, the log cleared and brought back with the
// right button, and both reverts with the reference scripts, while the directory watcher runs.
#include "core/window/MainActions.h"
#include "core/window/TForm1.h"
#include "core/Translations.h"
#include "git/window/GitRuns.h"
#include "git/window/LogPage.h"
#include "git/Scripts.h"
#include "tests/support/GitFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowFixture.h"
#include "workfolder/window/WorkPage.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>

#include <memory>

namespace {

const LoginValues member;
constexpr int runTimeoutMs = 30000;
const QString signature = QStringLiteral("{Ann Lee:572032da23064ea753c6e55124fb993e:1700000000}");

} // namespace

class TestLogPage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void historyAndSelections();
    void clearAndRestoreWithTheRightButton();
    void revertFilesThenTheWholeRepository();

private:
    // Commits everything in the repository; the new commit's hash, empty on failure.
    [[nodiscard]] QString commitAll(const QString& message);
    [[nodiscard]] bool waitForScript(const QString& script);
    [[nodiscard]] QStringList reported() const;

    std::unique_ptr<GitFixture> git_;
    std::unique_ptr<WindowFixture> fixture_;
    TForm1* form_ = nullptr;
    FakeService* api_ = nullptr;
    ScriptedDialogs* dialogs_ = nullptr;
    std::unique_ptr<QSignalSpy> finished_;
    QString repo_;
    QString v1_;
    QString v2_;
};

void TestLogPage::init()
{
    TempInstallOptions options;
    options.languages = QStringList{QStringLiteral("en")};
    git_ = std::make_unique<GitFixture>(options);
    QVERIFY2(git_->isValid(), qPrintable(git_->errorString()));
    fixture_ = std::make_unique<WindowFixture>(git_->install());
    QVERIFY2(fixture_->isValid(), qPrintable(fixture_->errorString()));
    api_ = &fixture_->api();
    dialogs_ = &fixture_->dialogs();
    api_->setDefault(QStringLiteral("checkFileEngagement"), FakeReply::text(QStringLiteral("NOTENGAGED")));
    api_->setDefault(QStringLiteral("setUserEngagement"), FakeReply::text(QStringLiteral("OK")));
    form_ = fixture_->startLoggedIn(member);
    QVERIFY(form_);
    finished_ = std::make_unique<QSignalSpy>(form_, &TForm1::batchFinished);

    // A clone with two commits of its own; the watcher sees none of the making.
    form_->workPage().stopDirectoryWatcher();
    QVERIFY(git_->writeSessionKey());
    const ScriptRun clone = git_->runScript(QStringLiteral("gClone.sh"), {git_->dataDir(), GitFixture::cloneUrl()});
    QVERIFY2(clone.ok(), qPrintable(clone.output));
    repo_ = git_->dataDir() + QStringLiteral("shop/");
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("a.txt"), "a1\n"));
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("b.txt"), "b1\n"));
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("docs/c.txt"), "c1\n"));
    v1_ = commitAll(QStringLiteral("First version"));
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("a.txt"), "a2\n"));
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("b.txt"), "b2\n"));
    QVERIFY(TempInstall::writeFile(repo_ + QStringLiteral("docs/c.txt"), "c2\n"));
    v2_ = commitAll(signature + QStringLiteral(" Second version"));
    QVERIFY(!v1_.isEmpty() && !v2_.isEmpty());
    QVERIFY(form_->workPage().selectTreeFolder(repo_));
    form_->workPage().startDirectoryWatcher();
    QVERIFY(!form_->workPage().watcherStopped);
    form_->logPage().MemoLog->clear();
}

void TestLogPage::cleanup()
{
    finished_.reset();
    fixture_.reset();
    git_.reset();
}

QString TestLogPage::commitAll(const QString& message)
{
    if (!git_->git({QStringLiteral("add"), QStringLiteral("-A")}, repo_).ok()
        || !git_->git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), message}, repo_).ok())
        return {};
    return git_->git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, repo_).output.trimmed();
}

bool TestLogPage::waitForScript(const QString& script)
{
    return WindowFixture::waitForScript(*finished_, script, runTimeoutMs);
}

QStringList TestLogPage::reported() const
{
    return fixture_->logLines().filter(QStringLiteral("In Repos: "));
}

void TestLogPage::historyAndSelections()
{
    form_->PageControl1->setCurrentWidget(&form_->workPage());
    QVERIFY(form_->actions().gitCommitHistory->isVisible());
    form_->actions().gitCommitHistory->trigger();
    QCOMPARE(form_->PageControl1->currentWidget(), &form_->logPage());
    QVERIFY(WindowFixture::waitForHistories(*form_));
    const QStringList lines = fixture_->logLines();
    const qsizetype second = lines.indexOf(QStringLiteral("ID:") + v2_);
    QVERIFY2(second > 0, qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(lines.at(second - 1), QStringLiteral("----------------"));
    QCOMPARE(lines.at(second + 1) + QLatin1Char('\n'),
             git_->git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%an @ %ai"), v2_}, repo_).output);
    QCOMPARE(lines.at(second + 2), QStringLiteral("Subject: ") + signature + QStringLiteral(" Second version"));
    QVERIFY(lines.contains(QStringLiteral("ID:") + v1_));
    QVERIFY(lines.contains(QStringLiteral("Subject: First version")));
    QVERIFY(form_->logPage().revertVersion->isHidden() && form_->logPage().chkId->isHidden());

    // An "ID:" text on one line picks the id.
    QVERIFY(WindowFixture::selectInLog(*form_, QStringLiteral("ID:") + v1_));
    QCOMPARE(form_->session().selectedCommitId, v1_);
    QVERIFY(!form_->logPage().revertVersion->isHidden());
    QVERIFY(form_->logPage().chkId->isHidden());
    // The whole line with its break picks nothing and hides the button again.
    QVERIFY(WindowFixture::selectInLog(*form_, QStringLiteral("ID:") + v1_, true));
    const QString withBreak = form_->logPage().MemoLog->textCursor().selectedText();
    QVERIFY(withBreak.endsWith(QChar::ParagraphSeparator) || withBreak.endsWith(QChar::LineSeparator));
    QVERIFY(form_->session().selectedCommitId.isEmpty());
    QVERIFY(form_->logPage().revertVersion->isHidden());

    // A signature shows its check; the service's answer is shown as it comes.
    api_->setDefault(QStringLiteral("checkUserNameSign"), FakeReply::text(QStringLiteral("Signed by Ann Lee on 14 Nov 2023")));
    QVERIFY(WindowFixture::selectInLog(*form_, signature));
    QVERIFY(!form_->logPage().chkId->isHidden());
    QVERIFY(form_->logPage().revertVersion->isHidden());
    dialogs_->expectMsg(TextMatch::exact(QStringLiteral("Signed by Ann Lee on 14 Nov 2023")));
    form_->logPage().chkId->click();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(api_->lastRequest(QStringLiteral("checkUserNameSign")).target,
             QByteArray("/v1/api/checkUserNameSign/Ann%20Lee:572032da23064ea753c6e55124fb993e:1700000000"));
    QVERIFY(form_->logPage().chkId->isHidden());
    QVERIFY(!form_->logPage().MemoLog->textCursor().hasSelection());

    // A plain click: nothing selected, nothing picked.
    QVERIFY(WindowFixture::selectInLog(*form_, QStringLiteral("ID:") + v2_));
    QVERIFY(!form_->logPage().revertVersion->isHidden());
    QTextCursor cursor = form_->logPage().MemoLog->textCursor();
    cursor.clearSelection();
    form_->logPage().MemoLog->setTextCursor(cursor);
    QTest::mouseRelease(form_->logPage().MemoLog->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(form_->logPage().revertVersion->isHidden());
    QVERIFY(form_->session().selectedCommitId.isEmpty());
    VERIFY_NO_UNEXPECTED_REQUESTS(*api_);
}

void TestLogPage::clearAndRestoreWithTheRightButton()
{
    form_->actions().gitCommitHistory->trigger();
    QVERIFY(WindowFixture::waitForHistories(*form_));
    const QString history = form_->logPage().MemoLog->toPlainText();
    QVERIFY(history.contains(QStringLiteral("ID:") + v1_));
    QVERIFY(form_->logPage().clrLogBtn->isEnabled() && form_->logPage().saveLogBtn->isEnabled());

    form_->logPage().clrLogBtn->click();
    QVERIFY(form_->logPage().MemoLog->toPlainText().isEmpty());
    // The left button's release restores nothing.
    QTest::mouseRelease(form_->logPage().clrLogBtn, Qt::LeftButton);
    QVERIFY(form_->logPage().MemoLog->toPlainText().isEmpty());
    QTest::mouseRelease(form_->logPage().clrLogBtn, Qt::RightButton);
    QCOMPARE(form_->logPage().MemoLog->toPlainText(), history);

    // Saved as the member sees it, in CR LF lines.
    const QString saved = git_->root() + QStringLiteral("log.txt");
    dialogs_->expectSaveFile(TextMatch::exact(QStringLiteral("SaveDialog1")), saved).folder(TextMatch::exact(git_->exeDir()));
    form_->logPage().saveLogBtn->click();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QString lines = history + QLatin1Char('\n');
    QCOMPARE(readAll(saved), lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8());
}

void TestLogPage::revertFilesThenTheWholeRepository()
{
    // The member works in a folder inside the repository. No id picked yet: the history comes, the
    // member is told to pick one.
    const QString docs = repo_ + QStringLiteral("docs/");
    QVERIFY(form_->workPage().selectTreeFolder(docs));
    WindowFixture::selectFiles(*form_, {QStringLiteral("c.txt")});
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg045")));
    form_->actions().revertFiles->trigger();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(form_->PageControl1->currentWidget(), &form_->logPage());
    QVERIFY(!form_->gitRuns().batchRunning());
    QVERIFY(WindowFixture::waitForHistories(*form_));

    // The file holds work not committed: the member is asked, the file named, before it goes.
    QVERIFY(TempInstall::writeFile(docs + QStringLiteral("c.txt"), "not committed\n"));
    QVERIFY(WindowFixture::selectInLog(*form_, QStringLiteral("ID:") + v1_));
    QCOMPARE(form_->session().selectedCommitId, v1_);
    dialogs_->expectBox(TextMatch::exact(trFmt(QStringLiteral("msg680"), {v1_.left(7), QStringLiteral("docs/c.txt")})),
                        DlgButton::Yes)
        .caption(TextMatch::key(QStringLiteral("msg680a")));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg046")));
    form_->actions().revertFiles->trigger();
    VERIFY_DIALOGS_DONE(*dialogs_);
    // At once: the repository marked, the watcher stopped for the script; the pick stays.
    QVERIFY(form_->session().isRepoModified(repo_));
    QCOMPARE(form_->session().selectedCommitId, v1_);
    QVERIFY(!form_->logPage().revertVersion->isHidden());
    QVERIFY(form_->workPage().watcherStopped);
    QVERIFY(waitForScript(scripts::restoreFilesToCommit));
    QCOMPARE(readAll(docs + QStringLiteral("c.txt")), QByteArray("c1\n"));
    QCOMPARE(readAll(repo_ + QStringLiteral("a.txt")), QByteArray("a2\n"));
    QVERIFY(form_->session().pulledRepos.isPulled(QStringLiteral("shop")));
    QVERIFY(!form_->workPage().watcherStopped);

    // The whole repository to the same version, from the Log page's button, still in the folder.
    dialogs_->expectBox(TextMatch::exact(trFmt(QStringLiteral("msg003a"), {v1_.left(7)})), DlgButton::Yes)
        .caption(TextMatch::key(QStringLiteral("msg003")));
    form_->logPage().revertVersion->click();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(waitForScript(scripts::restoreToCommit));
    QCOMPARE(readAll(repo_ + QStringLiteral("a.txt")), QByteArray("a1\n"));
    QCOMPARE(readAll(repo_ + QStringLiteral("b.txt")), QByteArray("b1\n"));
    QVERIFY(!fixture_->dialogs().shown(TextMatch::key(QStringLiteral("msg089"))));
    QVERIFY(form_->session().isRepoModified(repo_));
    QVERIFY(form_->workPage().selectTreeFolder(repo_));
    QCOMPARE(form_->currFolder->text(), QStringLiteral("*") + repo_);

    // The scripts' own changes were never reported; a change of the member's after them is. The
    // watcher walks the tree again after a script, on its own thread: a change made before it got to
    // the folder goes unseen, so the member changes the file until a change is reported.
    int changes = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (!TempInstall::writeFile(repo_ + QStringLiteral("sentinel.txt"), QByteArray::number(++changes)))
                return false;
            return QTest::qWaitFor([&] { return !reported().filter(QStringLiteral("sentinel.txt")).isEmpty(); }, 1000);
        },
        15000));
    // (The member's writes may show their temporary files too: the check is on the scripts' files.)
    for (const QString& line : reported()) {
        QVERIFY2(line.startsWith(QLatin1String("In Repos: shop ")), qPrintable(line));
        for (const char* restored : {" a.txt", " b.txt", " docs/c.txt"})
            QVERIFY2(!line.endsWith(QLatin1String(restored)), qPrintable(line));
    }
    VERIFY_NO_UNEXPECTED_REQUESTS(*api_);
}

QTEST_MAIN(TestLogPage)
#include "tst_logpage.moc"
