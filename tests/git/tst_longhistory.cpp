// The commit history of a repository of 20,000 commits in the running window: a click the window
// system queues while the history loads is answered before the history is complete, the log ends
// with exactly the lines of git's whole output and holds them in few paragraphs, and picking an id
// or a signature in it works as on a short history; a running script's lines wait until it is in.
#include "core/window/TForm1.h"
#include "core/window/MainActions.h"
#include "git/window/LogPage.h"
#include "workfolder/window/WorkPage.h"
#include "git/CommitHistory.h"
#include "git/CommitHistoryLoader.h"
#include "git/GitContext.h"
#include "git/Scripts.h"
#include "git/window/GitRuns.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempInstall.h"
#include "tests/support/LongHistory.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowSystemInput.h"

#include <QAction>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {
constexpr int commits = 20000;
const QString repoName = QStringLiteral("long");

// git run directly in `folder`; its output, empty on failure.
QString gitOutput(const QString& folder, const QStringList& arguments)
{
    QProcess git;
    git.setWorkingDirectory(folder);
    git.start(QStringLiteral("git"), arguments);
    if (!git.waitForFinished(60000) || git.exitCode() != 0)
        return {};
    return QString::fromUtf8(git.readAllStandardOutput());
}
} // namespace

class TestLongHistory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clickIsAnsweredWhileTheHistoryLoads();
    void logHoldsTheWholeHistoryInFewParagraphs();
    void idAndSignaturePickedOnTheLongHistory();
    void scriptLinesWaitForTheHistory();

private:
    QTemporaryDir data_;
    QString repo_;
    std::unique_ptr<WindowFixture> fixture_;
    TForm1* form_ = nullptr;
};

void TestLongHistory::initTestCase()
{
    // Made once: the cases only read it.
    repo_ = data_.path() + QLatin1Char('/') + repoName + QLatin1Char('/');
    const QString error = makeLongHistory(repo_, commits);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestLongHistory::init()
{
    WindowOptions options;
    options.ini = QStringLiteral("[Work]\nWorkFolderRoot=") + data_.path() + QStringLiteral("/\n");
    // A line, then, once the file its argument names exists, another.
    options.install.extraFiles.insert(QStringLiteral("gExtra1.sh"), "echo 'script line one'\n"
                                                                   "while [ ! -e \"$2\" ]; do sleep 0.02; done\n"
                                                                   "echo 'script line two'\n");
    fixture_ = std::make_unique<WindowFixture>(options);
    QVERIFY2(fixture_->isValid(), qPrintable(fixture_->errorString()));
    form_ = fixture_->startLoggedIn();
    QVERIFY(form_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    QVERIFY(form_->workPage().selectTreeFolder(repo_));
    form_->PageControl1->setCurrentWidget(&form_->workPage());
    form_->logPage().MemoLog->clear();
}

void TestLongHistory::cleanup()
{
    fixture_.reset();
    form_ = nullptr;
}

void TestLongHistory::clickIsAnsweredWhileTheHistoryLoads()
{
    // The member clicks the Work page's tab as soon as anything runs after the command: the click
    // waits in the window system's queue like a member's.
    QTabWidget* pages = form_->PageControl1;
    const QueuedClick click = clickOn(pages->tabBar(), pages->tabBar()->tabRect(pages->indexOf(&form_->workPage())).center());
    QTimer::singleShot(0, form_, [click] { queueClick(click); });
    int logCharsAtClick = -1;
    QObject::connect(pages, &QTabWidget::currentChanged, form_, [&](int index) {
        if (pages->widget(index) == &form_->workPage() && logCharsAtClick < 0)
            logCharsAtClick = form_->logPage().MemoLog->document()->characterCount();
    });
    form_->actions().gitCommitHistory->trigger();
    QTRY_VERIFY(logCharsAtClick >= 0);
    QVERIFY(WindowFixture::waitForHistories(*form_));
    // The click took effect before the history was whole.
    QVERIFY2(logCharsAtClick < form_->logPage().MemoLog->document()->characterCount(),
             qPrintable(QStringLiteral("%1 of %2 characters").arg(logCharsAtClick).arg(form_->logPage().MemoLog->document()->characterCount())));
    QCOMPARE(pages->currentWidget(), &form_->workPage());
    // The rest went in while the log was hidden; shown again, it holds the whole history.
    pages->setCurrentWidget(&form_->logPage());
    QCOMPARE(form_->logPage().MemoLog->toPlainText().count(QStringLiteral("ID:")), commits);
}

void TestLongHistory::logHoldsTheWholeHistoryInFewParagraphs()
{
    const QString direct = gitOutput(repo_, commitHistoryArguments());
    QVERIFY(!direct.isEmpty());
    const QStringList lines = commitHistoryLines(direct);
    const QString before = QStringLiteral("a line logged before the history");
    const QString meanwhile = QStringLiteral("In Repos: long a line logged while the history loads");
    form_->logLine(before);
    form_->actions().gitCommitHistory->trigger();
    QCOMPARE(form_->PageControl1->currentWidget(), &form_->logPage());
    // Another line comes once the first commits are in: it follows the whole history, where it
    // cannot be read as part of a commit's message.
    QTRY_VERIFY(form_->logPage().MemoLog->document()->characterCount() > before.size() + 2);
    QVERIFY(form_->gitContext().historyLoader().loading());
    form_->logLine(meanwhile);
    QVERIFY(WindowFixture::waitForHistories(*form_));
    // The history whole in one place (other lines, such as the warning that this repository has no
    // remote of its name, may come before it), the line logged meanwhile after it.
    const QStringList logged = fixture_->logLines();
    const qsizetype start = logged.indexOf(lines.first());
    QVERIFY(start > logged.indexOf(before));
    QCOMPARE(logged.mid(start, lines.size()), lines);
    QVERIFY(logged.indexOf(meanwhile) >= start + lines.size());
    // The log's own cost follows its text, not its line count: a paragraph per line would cost the
    // document a block, its format and its layout each.
    const int blocks = form_->logPage().MemoLog->document()->blockCount();
    QVERIFY2(blocks * 64 < lines.size(), qPrintable(QStringLiteral("%1 paragraphs for %2 lines").arg(blocks).arg(lines.size())));
}

void TestLongHistory::idAndSignaturePickedOnTheLongHistory()
{
    form_->actions().gitCommitHistory->trigger();
    QVERIFY(WindowFixture::waitForHistories(*form_));
    // Commit 12340 lies deep in the log, inside a paragraph of many lines; it is signed.
    const int number = 12340;
    const QString hash = gitOutput(repo_, {QStringLiteral("rev-parse"), QStringLiteral("main~%1").arg(commits - number)}).trimmed();
    QVERIFY(!hash.isEmpty());
    QVERIFY(fixture_->logLines().contains(QStringLiteral("Subject: ") + longHistorySignature(number) + QStringLiteral(" Signed change 12340")));

    QVERIFY(WindowFixture::selectInLog(*form_, QStringLiteral("ID:") + hash));
    QCOMPARE(form_->session().selectedCommitId, hash);
    QVERIFY(!form_->logPage().revertVersion->isHidden());
    QVERIFY(form_->logPage().chkId->isHidden());

    // The line with its break picks nothing, also where the break is one inside a paragraph.
    QVERIFY(WindowFixture::selectInLog(*form_, QStringLiteral("ID:") + hash, true));
    QVERIFY(form_->logPage().MemoLog->textCursor().selectedText().endsWith(QChar::LineSeparator));
    QVERIFY(form_->session().selectedCommitId.isEmpty());
    QVERIFY(form_->logPage().revertVersion->isHidden());

    const QString signature = longHistorySignature(number);
    fixture_->api().setDefault(QStringLiteral("checkUserNameSign"), FakeReply::text(QStringLiteral("Signed by Ann Lee")));
    QVERIFY(WindowFixture::selectInLog(*form_, signature));
    QVERIFY(!form_->logPage().chkId->isHidden());
    fixture_->dialogs().expectMsg(TextMatch::exact(QStringLiteral("Signed by Ann Lee")));
    form_->logPage().chkId->click();
    VERIFY_DIALOGS_DONE(fixture_->dialogs());
    QString inner = signature.mid(1, signature.size() - 2);
    QCOMPARE(fixture_->api().lastRequest(QStringLiteral("checkUserNameSign")).target,
             QByteArray("/v1/api/checkUserNameSign/") + inner.replace(QLatin1Char(' '), QStringLiteral("%20")).toUtf8());
    QVERIFY(form_->logPage().chkId->isHidden());
    VERIFY_NO_UNEXPECTED_REQUESTS(fixture_->api());
}

// A script runs while the member shows a history: its lines that come while the history goes in
// follow the whole history, where they cannot be read as part of a commit's message. The history's
// git stops half-way until the test lets it go on, so the script's end falls inside it.
void TestLongHistory::scriptLinesWaitForTheHistory()
{
    const QStringList lines = commitHistoryLines(gitOutput(repo_, commitHistoryArguments()));
    QVERIFY(!lines.isEmpty());
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString realGit = QStandardPaths::findExecutable(QStringLiteral("git"));
    QVERIFY(!realGit.isEmpty());
    const QString hold = bin.path() + QStringLiteral("/hold");
    const QString go = bin.path() + QStringLiteral("/go");
    QVERIFY(TempInstall::writeFile(bin.path() + QStringLiteral("/git"),
                                   "#!/bin/sh\n"
                                   "case \" $* \" in\n"
                                   "*\" log \"*) \"$REAL_GIT\" \"$@\" | head -c 200000\n"
                                   "  while [ ! -e \"$HOLD\" ]; do sleep 0.02; done\n"
                                   "  \"$REAL_GIT\" \"$@\" | tail -c +200001 ;;\n"
                                   "*) exec \"$REAL_GIT\" \"$@\" ;;\n"
                                   "esac\n"));
    QVERIFY(QFile::setPermissions(bin.path() + QStringLiteral("/git"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ScopedEnvironment env;
    env.set("PATH", bin.path() + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    env.set("REAL_GIT", realGit);
    env.set("HOLD", hold);

    QSignalSpy finished(form_, &TForm1::batchFinished);
    form_->gitRuns().RunExeBatch(scripts::extra1, go, repoName, BatchEnd::Everyday);
    QTRY_VERIFY(fixture_->logLines().contains(QStringLiteral("script line one")));
    form_->actions().gitCommitHistory->trigger();
    QTRY_VERIFY(fixture_->logLines().contains(lines.first()));
    QVERIFY(TempInstall::writeFile(go, ""));
    QVERIFY(WindowFixture::waitForScript(finished, scripts::extra1));
    QVERIFY(form_->gitContext().historyLoader().loading());
    QVERIFY(!fixture_->logLines().contains(QStringLiteral("script line two")));
    QVERIFY(TempInstall::writeFile(hold, ""));
    QVERIFY(WindowFixture::waitForHistories(*form_));

    const QStringList logged = fixture_->logLines();
    const qsizetype start = logged.indexOf(lines.first());
    QVERIFY(logged.indexOf(QStringLiteral("script line one")) < start);
    QCOMPARE(logged.mid(start, lines.size()), lines);
    QVERIFY(logged.indexOf(QStringLiteral("script line two")) >= start + lines.size());
}

QTEST_MAIN(TestLongHistory)
#include "tst_longhistory.moc"
