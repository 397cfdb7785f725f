// The commit history brought into the log off the main thread, over the Git area's context: a long
// history comes whole and exact in pieces that stay small, a git that falls silent or cannot start
// is told to the member and ends, and no git outlives the loader.
#include "core/Translations.h"
#include "git/CommitHistory.h"
#include "git/CommitHistoryLoader.h"
#include "git/LogPageCommands.h"
#include "tests/git/TestGitContext.h"
#include "tests/support/GitFixture.h"
#include "tests/support/LongHistory.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {
constexpr int commits = 20000;

// Puts a fake git first on the search path: it writes its process id to `pidFile`, then runs `body`.
[[nodiscard]] bool installFakeGit(GitFixture& git, const QString& pidFile, const QByteArray& body)
{
    const QString bin = git.root() + QStringLiteral("fakegit/");
    if (!QDir().mkpath(bin))
        return false;
    QFile script(bin + QStringLiteral("git"));
    if (!script.open(QIODevice::WriteOnly))
        return false;
    script.write("#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\n" + body);
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    git.setEnv("PATH", bin + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    return true;
}

// True when the process whose id the file holds is gone.
[[nodiscard]] bool processGone(const QString& pidFile)
{
    const qint64 pid = readAll(pidFile).trimmed().toLongLong();
    return pid > 0 && ::kill(pid_t(pid), 0) != 0;
}
} // namespace

class TestHistoryLoader : public QObject, public GitLogicTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void longHistoryComesWholeInSmallPieces();
    void historiesAskedForMeanwhileFollowInOrder();
    void silentGitIsEndedAndTold();
    void gitThatCannotStartIsTold();
    void noGitOutlivesTheLoader();

private:
    QTemporaryDir longRepos_;
    QString longRepo_;
    QString repo_;
};

void TestHistoryLoader::initTestCase()
{
    // Made once: the cases read it only.
    longRepo_ = longRepos_.path() + QStringLiteral("/long/");
    const QString error = makeLongHistory(longRepo_, commits);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestHistoryLoader::init()
{
    QVERIFY(makeWorld());
    repo_ = git_->dataDir() + QStringLiteral("shop/");
    QVERIFY(git_->git({QStringLiteral("init"), QStringLiteral("-q"), repo_}).ok());
    QVERIFY(git_->git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"), QStringLiteral("-m"),
                       QStringLiteral("Only")},
                      repo_)
                .ok());
}

void TestHistoryLoader::cleanup()
{
    dropWorld();
}

void TestHistoryLoader::longHistoryComesWholeInSmallPieces()
{
    const ScriptRun direct = git_->git(commitHistoryArguments(), longRepo_);
    QVERIFY(direct.ok());
    CommitHistoryReader::Limits limits;
    limits.heldChars = 16 * 1024;
    context_->loader.setLimits(limits);
    LogPageCommands(*context_).loadCommitHistory(longRepo_);
    QVERIFY(context_->loader.loading());
    // The first commits are in while git still prints the rest.
    QTRY_VERIFY(!context_->logLines.isEmpty());
    QVERIFY(context_->waitForHistories());
    const int pieces = context_->historyPieces;
    const qsizetype largest = context_->largestHistoryPiece;

    // Exactly what the whole output at once gives, however git's output was cut.
    QCOMPARE(context_->logLines, commitHistoryLines(direct.output));
    QCOMPARE(context_->logLines.filter(QRegularExpression(QStringLiteral("^ID:"))).size(), commits);
    // Nothing waits beyond the limit and a read of git's output (64 KiB) between git and the log.
    QVERIFY2(largest <= limits.heldChars + 64 * 1024 * 2, qPrintable(QString::number(largest)));
    QVERIFY2(pieces > 10, qPrintable(QString::number(pieces)));
}

void TestHistoryLoader::historiesAskedForMeanwhileFollowInOrder()
{
    QSignalSpy loaded(&context_->loader, &CommitHistoryLoader::loaded);
    LogPageCommands(*context_).loadCommitHistory(longRepo_);
    LogPageCommands(*context_).loadCommitHistory(repo_);
    LogPageCommands(*context_).loadCommitHistory(longRepo_);
    QVERIFY(context_->waitForHistories());
    QCOMPARE(loaded.size(), 3);
    QCOMPARE(loaded.at(1).at(0).toString(), repo_);
    // Each whole, one after the other: the short one lies between the two long ones.
    const QStringList lines = context_->logLines;
    const qsizetype longLines = (lines.size() - 4) / 2;
    QCOMPARE(lines.size(), 2 * longLines + 4);
    QCOMPARE(lines.mid(longLines, 4).at(3), QStringLiteral("Subject: Only"));
    QCOMPARE(lines.first(longLines), lines.last(longLines));
}

void TestHistoryLoader::silentGitIsEndedAndTold()
{
    const QString pidFile = git_->root() + QStringLiteral("git.pid");
    QVERIFY(installFakeGit(*git_, pidFile,
                           "printf '@@@@@COMMIT_DELIMITER@@@@@1234567abc|Ann|2024-03-05 10:11:12 +0100|Before the silence\\n'\n"
                           "exec sleep 600\n"));
    CommitHistoryReader::Limits limits;
    limits.silenceMs = 300;
    context_->loader.setLimits(limits);
    dialogs_->expectBox(TextMatch::contains(QStringLiteral("git printed nothing")), DlgButton::Ok);
    LogPageCommands(*context_).loadCommitHistory(repo_);
    QVERIFY(context_->waitForHistories());
    VERIFY_DIALOGS_DONE(*dialogs_);
    // What came before the silence stays; git is gone.
    QCOMPARE(context_->logLines, (QStringList{QStringLiteral("----------------"), QStringLiteral("ID:1234567abc"),
                                              QStringLiteral("Ann @ 2024-03-05 10:11:12 +0100"),
                                              QStringLiteral("Subject: Before the silence")}));
    QVERIFY(processGone(pidFile));
}

void TestHistoryLoader::gitThatCannotStartIsTold()
{
    const QString empty = git_->root() + QStringLiteral("nothing/");
    QVERIFY(QDir().mkpath(empty));
    git_->setEnv("PATH", empty);
    dialogs_->expectBox(TextMatch::contains(QStringLiteral("Cannot run git")), DlgButton::Ok);
    LogPageCommands(*context_).loadCommitHistory(repo_);
    QVERIFY(context_->waitForHistories());
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(context_->logLines.isEmpty());
}

void TestHistoryLoader::noGitOutlivesTheLoader()
{
    const QString pidFile = git_->root() + QStringLiteral("git.pid");
    QVERIFY(installFakeGit(*git_, pidFile, "exec sleep 600\n"));
    LogPageCommands(*context_).loadCommitHistory(repo_);
    QTRY_VERIFY(QFile::exists(pidFile) && !readAll(pidFile).trimmed().isEmpty());
    QVERIFY(context_->loader.loading());
    context_.reset();
    QVERIFY(processGone(pidFile));
    QVERIFY(dialogs_->calls().isEmpty());
}

QTEST_GUILESS_MAIN(TestHistoryLoader)
#include "tst_historyloader.moc"
