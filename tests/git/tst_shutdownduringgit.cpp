// Closing while a Git script runs: the script and the git it started are asked to end first, so a
// real "git add" caught holding the index lock removes it, and the next Git command works.
#include "core/window/TForm1.h"
#include "git/GitContext.h"
#include "git/window/GitRuns.h"
#include "tests/support/GitFixture.h"
#include "tests/support/WindowFixture.h"
#include "workfolder/window/WorkPage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

class TestShutdownDuringGit : public QObject {
    Q_OBJECT

private slots:
    void gitAddInterruptedAtShutdownLeavesNoLock();
};

void TestShutdownDuringGit::gitAddInterruptedAtShutdownLeavesNoLock()
{
    GitFixture git;
    QVERIFY2(git.isValid(), qPrintable(git.errorString()));
    WindowFixture fixture(git.install());
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));

    // A repository whose clean filter is slow: "git add" holds .git/index.lock while it runs.
    const QString repo = git.dataDir() + QStringLiteral("alpha/");
    QVERIFY(git.git({QStringLiteral("init"), QStringLiteral("-q"), repo}).ok());
    QVERIFY(git.git({QStringLiteral("config"), QStringLiteral("filter.slow.clean"), QStringLiteral("sleep 60; cat")}, repo).ok());
    QVERIFY(TempInstall::writeFile(repo + QStringLiteral(".gitattributes"), "*.txt filter=slow\n"));
    QVERIFY(TempInstall::writeFile(repo + QStringLiteral("notes.txt"), "work in progress\n"));
    const QString lock = repo + QStringLiteral(".git/index.lock");

    TForm1* started = fixture.start();
    QVERIFY(started);
    TForm1& form = *started;
    QVERIFY(form.workPage().selectTreeFolder(repo));
    QSignalSpy finished(&form, &TForm1::batchFinished);
    form.gitRuns().RunExeBatch(QStringLiteral("\\gAdd.bat"), QStringLiteral("-A"), QStringLiteral("alpha"), BatchEnd::Everyday);
    QVERIFY(form.gitRuns().batchRunning());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 20000);

    QElapsedTimer shutdown;
    shutdown.start();
    form.FormDestroy();
    // Asked to end, git removed its lock; what is left after the grace period would be killed.
    qInfo("shutdown took %lld ms", shutdown.elapsed());
    QVERIFY2(shutdown.elapsed() < 8000, qPrintable(QString::number(shutdown.elapsed())));
    QVERIFY(!QFile::exists(lock));
    QVERIFY(!form.gitRuns().batchRunning());
    // A script ended at shutdown is not completed: its end would act on a window going away.
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);

    // The next Git command finds the repository usable.
    QVERIFY(git.git({QStringLiteral("config"), QStringLiteral("--unset"), QStringLiteral("filter.slow.clean")}, repo).ok());
    const ScriptRun add = git.git({QStringLiteral("add"), QStringLiteral("-A")}, repo);
    QVERIFY2(add.ok(), qPrintable(add.output));
    QVERIFY(fixture.dialogs().calls().isEmpty());
}

QTEST_MAIN(TestShutdownDuringGit)
#include "tst_shutdownduringgit.moc"
