// Running scripts: the worker thread with its process, the synchronous runner, and the main
// window's batch runs with their state from start to completion (and at shutdown).
#include "core/AppErrors.h"
#include "core/MainThreadGate.h"
#include "core/TForm1.h"
#include "core/Translations.h"
#include "git/BatchRun.h"
#include "git/BatchThread.h"
#include "git/RunAndCapture.h"
#include "git/Scripts.h"
#include "platform/AppControl.h"
#include "platform/Process.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShippedEnglish.h"
#include "tests/support/TempInstall.h"

#include <QAction>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Fake scripts: each a line or two of sh. $OUT and $GO come from the test's environment.
const QMap<QString, QByteArray> fakeScripts = {
    // every argument NUL-terminated into $OUT
    {QStringLiteral("args.sh"), "for a; do printf '%s\\0' \"$a\"; done >\"$OUT\"\necho args written\n"},
    {QStringLiteral("big.sh"), "head -c 100000 /dev/zero | tr '\\0' a\necho\necho 'fatal: x'\n"},
    {QStringLiteral("env.sh"), "echo \"$LC_ALL|${LANGUAGE-unset}|$GIT_TERMINAL_PROMPT\"\n"},
    {QStringLiteral("cat.sh"), "cat\necho done\n"},
    // "é" cut in two by a pause, so its bytes arrive in two reads
    {QStringLiteral("utf8.sh"), "head -c 4095 /dev/zero | tr '\\0' x\nprintf '\\303'\nsleep 0.3\nprintf '\\251 end\\n'\n"},
    // runs until the test creates $GO
    {QStringLiteral("wait.sh"), "while [ ! -e \"$GO\" ]; do sleep 0.02; done\necho \"released $1\"\n"},
    // starts a child that would outlive it, records the child's pid, and waits
    {QStringLiteral("tree.sh"), "sleep 300 &\necho $! >\"$OUT\"\nwait\n"},
    {QStringLiteral("brackets.sh"), "for a; do printf '[%s]' \"$a\"; done\necho\n"},
    {QStringLiteral("lines.sh"), "printf 'a\\nb'\n"},
    {QStringLiteral("pwd.sh"), "pwd\n"},
};

// What a test's completion handler saw.
struct Completions {
    QList<BatchRun> runs;
    QList<bool> watcherStoppedDuring;
    QStringList currentBatchDuring;
};

QStringList nulSeparated(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing %1>").arg(path)};
    QStringList words = QString::fromUtf8(file.readAll()).split(QChar(0));
    if (!words.isEmpty() && words.last().isEmpty())
        words.removeLast();
    return words;
}

// Running, not just present: a killed child may stay a zombie for a while where nobody reaps it.
bool processAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    return end > 0 && text.mid(end + 2, 1) != "Z";
}

qint64 pidIn(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

} // namespace

class TestBatchRunner : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // the worker thread
    void threadPassesArgumentsAndCollectsOutput();
    void largeOutputArrivesWhole();
    void environmentOfTheChild();
    void scriptReadingInputEnds();
    void characterSplitAcrossReadsIsDecoded();
    void programThatCannotStartCompletesWithAnError();
    void abortKillsTheScriptAndWhatItStartedAndDropsTheCompletion();

    // the synchronous runner
    void captureArgumentRule_data();
    void captureArgumentRule();
    void captureJoinsLines();
    void captureOfAMissingScriptRunsNothing();
    void captureRunsGitInTheWorkingFolder();
    void captureThatCannotStartThrowsAndRestoresTheCursor();
    void captureHoldsBackDeferredWork();

    // batch runs of the main window
    void runExeBatchArgumentVector();
    void runStateFromStartToCompletion();
    void cloneLeavesThePageAlone();
    void missingScriptLeavesEverythingIdle();
    void completionGetsTheStateOfItsStart();
    void failingHandlerStillEndsIdle();
    void shutdownKillsTheRunAndDropsItsCompletion();
    void windowGoingAwayStopsItsScript();

private:
    std::unique_ptr<TForm1> makeForm();
    TForm1::BatchHandler recorder();
    QStringList logLines() const;

    std::unique_ptr<TempInstall> install_;
    std::unique_ptr<ScopedEnvironment> env_;
    std::unique_ptr<ShippedEnglish> english_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<DialogsInstaller> installer_;
    std::unique_ptr<TForm1> form_;
    Completions seen_;
    QString out_;
    QString go_;
};

void TestBatchRunner::init()
{
    platform::AppControl::reset();
    TempInstallOptions options;
    options.languages = QStringList{QStringLiteral("en")};
    options.dataName = QStringLiteral("my data"); // a blank in the selected folder
    options.ini = QStringLiteral("[System]\nTrLanguage=en\n[Work]\nWorkFolderRoot=${DATA}\n");
    for (auto it = fakeScripts.cbegin(); it != fakeScripts.cend(); ++it)
        options.extraFiles.insert(it.key(), it.value());
    // The Git scripts of the tests are the fakes under the names the client uses.
    options.extraFiles.insert(QStringLiteral("gAddnSend.sh"), fakeScripts.value(QStringLiteral("args.sh")));
    options.extraFiles.insert(QStringLiteral("gPush.sh"), fakeScripts.value(QStringLiteral("wait.sh")));
    options.extraFiles.insert(QStringLiteral("gClone.sh"), fakeScripts.value(QStringLiteral("wait.sh")));
    options.extraFiles.insert(QStringLiteral("gPull.sh"), fakeScripts.value(QStringLiteral("tree.sh")));
    install_ = std::make_unique<TempInstall>(options);
    QVERIFY2(install_->isValid(), qPrintable(install_->errorString()));
    out_ = install_->root() + QStringLiteral("out");
    go_ = install_->root() + QStringLiteral("go");
    env_ = std::make_unique<ScopedEnvironment>();
    env_->set("OUT", out_);
    env_->set("GO", go_);

    english_ = std::make_unique<ShippedEnglish>();
    QVERIFY(english_->loaded());
    dialogs_ = std::make_unique<ScriptedDialogs>();
    installer_ = std::make_unique<DialogsInstaller>(*dialogs_);
    seen_ = {};
}

void TestBatchRunner::cleanup()
{
    if (form_) {
        // A run a failed test left behind must not outlive the test's folders.
        form_->stopBatchRun();
        form_.reset();
    }
    installer_.reset();
    dialogs_.reset();
    english_.reset();
    env_.reset();
    install_.reset();
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    platform::AppControl::reset();
}

std::unique_ptr<TForm1> TestBatchRunner::makeForm()
{
    auto form = std::make_unique<TForm1>();
    form->settings().workFolderRoot = install_->dataDir();
    form->selectTreeFolder(install_->dataDir());
    form->showPageTabs();
    form->PageControl1->setCurrentWidget(form->tsData);
    form->startDirectoryWatcher();
    return form;
}

TForm1::BatchHandler TestBatchRunner::recorder()
{
    return [this](TForm1& form, const BatchRun& run) {
        seen_.runs.append(run);
        seen_.watcherStoppedDuring.append(form.watcherStopped);
        seen_.currentBatchDuring.append(form.currentBatch);
        form.OnBatchComplete(run);
    };
}

QStringList TestBatchRunner::logLines() const
{
    return form_->MemoLog->toPlainText().split(QLatin1Char('\n'));
}

// ---- the worker thread -----------------------------------------------------------------------------

namespace {

// Runs one script on a TBatchThread to its completion.
struct ThreadRun {
    std::optional<BatchRun> done;
    QPointer<TBatchThread> thread;

    void start(const QString& script, const QStringList& args, const QString& program = QString())
    {
        platform::ResolvedProgram resolved = platform::resolveProgram(script);
        if (!program.isEmpty())
            resolved.program = program;
        BatchRun run;
        run.script = script;
        thread = new TBatchThread(run, resolved, args, QCoreApplication::instance(),
                                  [this](const BatchRun& finished) { done = finished; });
        thread->start();
    }
};

} // namespace

void TestBatchRunner::threadPassesArgumentsAndCollectsOutput()
{
    ThreadRun r;
    r.start(install_->exeFile(QStringLiteral("args.bat")),
            {QStringLiteral("/d/my folder/"), QString(), QStringLiteral("a\"b"), QStringLiteral("ü")});
    QTRY_VERIFY_WITH_TIMEOUT(r.done.has_value(), 10000);
    QCOMPARE(r.done->output, QStringLiteral("args written\n"));
    QVERIFY(!r.done->startFailed);
    QCOMPARE(nulSeparated(out_), (QStringList{QStringLiteral("/d/my folder/"), QString(), QStringLiteral("a\"b"), QStringLiteral("ü")}));
}

void TestBatchRunner::largeOutputArrivesWhole()
{
    // Far more than a pipe holds and than one read takes: no dead-lock, nothing lost or inserted,
    // and the error line at the end is there to be judged.
    ThreadRun r;
    r.start(install_->exeFile(QStringLiteral("big.bat")), {});
    QTRY_VERIFY_WITH_TIMEOUT(r.done.has_value(), 20000);
    QCOMPARE(r.done->output.size(), 100000 + 1 + 9);
    QCOMPARE(r.done->output, QString(100000, QLatin1Char('a')) + QStringLiteral("\nfatal: x\n"));
    QVERIFY(r.done->output.contains(QLatin1String("atal:")));
}

void TestBatchRunner::environmentOfTheChild()
{
    env_->set("LANGUAGE", QByteArray("de"));
    env_->set("LC_ALL", QByteArray("de_DE.UTF-8"));
    ThreadRun r;
    r.start(install_->exeFile(QStringLiteral("env.bat")), {});
    QTRY_VERIFY_WITH_TIMEOUT(r.done.has_value(), 10000);
    QCOMPARE(r.done->output, QStringLiteral("C.UTF-8|unset|0\n"));
}

void TestBatchRunner::scriptReadingInputEnds()
{
    ThreadRun r;
    r.start(install_->exeFile(QStringLiteral("cat.bat")), {});
    QTRY_VERIFY_WITH_TIMEOUT(r.done.has_value(), 10000);
    QCOMPARE(r.done->output, QStringLiteral("done\n"));
}

void TestBatchRunner::characterSplitAcrossReadsIsDecoded()
{
    ThreadRun r;
    r.start(install_->exeFile(QStringLiteral("utf8.bat")), {});
    QTRY_VERIFY_WITH_TIMEOUT(r.done.has_value(), 10000);
    QCOMPARE(r.done->output, QString(4095, QLatin1Char('x')) + QStringLiteral("é end\n"));
}

void TestBatchRunner::programThatCannotStartCompletesWithAnError()
{
    ThreadRun r;
    r.start(install_->exeFile(QStringLiteral("env.bat")), {}, install_->root() + QStringLiteral("no-such-shell"));
    QTRY_VERIFY_WITH_TIMEOUT(r.done.has_value(), 10000);
    QVERIFY(r.done->startFailed);
    QVERIFY2(r.done->output.startsWith(QStringLiteral("error: cannot start ") + install_->exeFile(QStringLiteral("env.sh"))),
             qPrintable(r.done->output));
    QVERIFY(r.done->output.endsWith(QLatin1Char('\n')));
}

void TestBatchRunner::abortKillsTheScriptAndWhatItStartedAndDropsTheCompletion()
{
    ThreadRun r;
    r.start(install_->exeFile(QStringLiteral("tree.bat")), {});
    QTRY_VERIFY_WITH_TIMEOUT(pidIn(out_) > 0, 10000);
    const qint64 child = pidIn(out_);
    QVERIFY(processAlive(child));
    QVERIFY(r.thread);
    r.thread->abort();
    QVERIFY(r.thread->wait(10000));
    QTRY_VERIFY(!processAlive(child));
    // Sentinel: a queued call posted now arrives after any completion the thread could have posted.
    bool sentinel = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { sentinel = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(sentinel);
    QVERIFY(!r.done.has_value());
}

// ---- the synchronous runner ------------------------------------------------------------------------

void TestBatchRunner::captureArgumentRule_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("output");
    QTest::newRow("p1 empty, no others") << QStringList{QString()} << QStringLiteral("[]\r\n");
    QTest::newRow("all seven empty") << QStringList(7, QString()) << QStringLiteral("[]\r\n");
    QTest::newRow("no parameters at all") << QStringList{} << QStringLiteral("[]\r\n");
    QTest::newRow("p2 empty moves p3 forward")
        << QStringList{QStringLiteral("p1"), QString(), QStringLiteral("x")} << QStringLiteral("[p1][x]\r\n");
    QTest::newRow("blanks and quotes stay inside their word")
        << QStringList{QStringLiteral("a b"), QStringLiteral("\"q\""), QStringLiteral("c\\d")} << QStringLiteral("[a b][\"q\"][c\\d]\r\n");
    QTest::newRow("seven") << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                          QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")}
                           << QStringLiteral("[1][2][3][4][5][6][7]\r\n");
}

void TestBatchRunner::captureArgumentRule()
{
    QFETCH(QStringList, params);
    QFETCH(QString, output);
    QCOMPARE(runAndCapture(install_->exeFile(QStringLiteral("brackets.bat")), params), output);
    QVERIFY(dialogs_->messages().isEmpty());
}

void TestBatchRunner::captureJoinsLines()
{
    QCOMPARE(runAndCapture(install_->exeFile(QStringLiteral("lines.bat")), {}), QStringLiteral("a\r\nb\r\n"));
    QCOMPARE(runAndCapture(install_->exeFile(QStringLiteral("big.bat")), {}),
             QString(100000, QLatin1Char('a')) + QStringLiteral("\r\nfatal: x\r\n"));
}

void TestBatchRunner::captureOfAMissingScriptRunsNothing()
{
    const QString resolved = install_->exeFile(QStringLiteral("setKnownHosts.sh"));
    dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg006"), {resolved})));
    QCOMPARE(runAndCapture(install_->exeDir() + scripts::setKnownHosts, {QStringLiteral("h")}), QString());
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(dialogs_->messages().constFirst().contains(QLatin1String("setKnownHosts.sh")));
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestBatchRunner::captureRunsGitInTheWorkingFolder()
{
    QTemporaryDir repo;
    QVERIFY(repo.isValid());
    QVERIFY(runAndCapture(scripts::git, {QStringLiteral("--version")}).startsWith(QLatin1String("git version ")));
    QCOMPARE(runAndCapture(install_->exeFile(QStringLiteral("pwd.bat")), {}, repo.path()), repo.path() + QStringLiteral("\r\n"));
    QCOMPARE(runAndCapture(scripts::git, {QStringLiteral("init"), QStringLiteral("-q")}, repo.path()), QString());
    QCOMPARE(runAndCapture(scripts::git, {QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")}, repo.path()),
             repo.path() + QStringLiteral("\r\n"));
    // The client's own folder did not move.
    QVERIFY(QDir::currentPath() != repo.path());
}

void TestBatchRunner::captureThatCannotStartThrowsAndRestoresTheCursor()
{
    QVERIFY_THROWS_EXCEPTION(AppError, (void)runAndCapture(install_->root() + QStringLiteral("no-such-program"), {}));
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(!MainThreadGate::busy());
}

void TestBatchRunner::captureHoldsBackDeferredWork()
{
    // Timed work that fires while the run waits goes through the gate and runs only afterwards.
    QStringList order;
    QTimer::singleShot(0, this, [&] {
        order.append(MainThreadGate::busy() ? QStringLiteral("timer while waiting") : QStringLiteral("timer idle"));
        MainThreadGate::run([&] { order.append(QStringLiteral("deferred work")); });
    });
    env_->set("GO", install_->root() + QStringLiteral("never"));
    const QString output = runAndCapture(install_->exeFile(QStringLiteral("utf8.bat")), {});
    order.append(QStringLiteral("run returned"));
    QVERIFY(output.endsWith(QStringLiteral("é end\r\n")));
    QTRY_COMPARE(order, (QStringList{QStringLiteral("timer while waiting"), QStringLiteral("run returned"),
                                     QStringLiteral("deferred work")}));
}

// ---- batch runs of the main window -----------------------------------------------------------------

void TestBatchRunner::runExeBatchArgumentVector()
{
    form_ = makeForm();
    form_->RunExeBatch(scripts::addAndSend, QStringLiteral("\"-A\" \"T\" \"{A B:h:1} d \\\"e\\\"\""), recorder());
    QTRY_COMPARE_WITH_TIMEOUT(seen_.runs.size(), 1, 10000);
    QCOMPARE(nulSeparated(out_), (QStringList{install_->dataDir(), QStringLiteral("-A"), QStringLiteral("T"),
                                              QStringLiteral("{A B:h:1} d \"e\"")}));
    QCOMPARE(seen_.runs.first().output, QStringLiteral("args written\n"));
    QCOMPARE(seen_.runs.first().scriptPath, install_->exeFile(QStringLiteral("gAddnSend.sh")));
}

void TestBatchRunner::runStateFromStartToCompletion()
{
    form_ = makeForm();
    QVERIFY(!form_->watcherStopped);
    form_->batchRepoName = QStringLiteral("shop");
    form_->RunExeBatch(scripts::push, QString(), recorder());

    // running
    QVERIFY(form_->batchRunning());
    QVERIFY(form_->watcherStopped);
    QCOMPARE(form_->currentBatch, scripts::push);
    QCOMPARE(form_->PageControl1->currentWidget(), form_->tsLog);
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    for (QAction* action : {form_->gitaddSend, form_->GitPull, form_->CloneInto, form_->GitPush, form_->GitAdd,
                            form_->GitCommit, form_->gitExtra1, form_->revertFiles})
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
    // A menu that switches a command on while the script runs cannot undo that.
    form_->GitPush->setEnabled(true);
    QVERIFY(!form_->GitPush->isEnabled());
    QVERIFY(form_->gitCommitHistory->isEnabled());

    // Another script is refused before it changes anything, and so is a clone.
    form_->RunExeBatch(scripts::clone, QStringLiteral("git@h:g/r.git"), recorder());
    form_->CloneInto->activate(QAction::Trigger); // disabled: nothing happens
    form_->CloneIntoExecute();
    QCOMPARE(form_->currentBatch, scripts::push);
    const QString refusal = QStringLiteral("A Git script is still running: \\gPush.bat");
    QCOMPARE(logLines().filter(refusal).size(), 2);
    QCOMPARE(form_->StatusBar1->currentMessage(), refusal);
    QVERIFY(dialogs_->calls().isEmpty());

    // completing
    QSignalSpy finished(form_.get(), &TForm1::batchFinished);
    QVERIFY(TempInstall::writeFile(go_, ""));
    QTRY_COMPARE_WITH_TIMEOUT(seen_.runs.size(), 1, 10000);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toString(), scripts::push);
    QCOMPARE(seen_.watcherStoppedDuring, QList<bool>{true});
    QCOMPARE(seen_.currentBatchDuring, QStringList{scripts::push});
    QCOMPARE(seen_.runs.first().output, QStringLiteral("released %1\n").arg(install_->dataDir()));

    // idle again
    QVERIFY(!form_->batchRunning());
    QVERIFY(!form_->watcherStopped);
    QVERIFY(form_->currentBatch.isEmpty());
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(form_->GitPush->isEnabled());
    QVERIFY(form_->CloneInto->isEnabled());
    form_->GitPull->setEnabled(false); // the menu's own state is kept
    QVERIFY(!form_->GitPull->isEnabled());
    QVERIFY(logLines().contains(QStringLiteral("released %1").arg(install_->dataDir())));
}

void TestBatchRunner::cloneLeavesThePageAlone()
{
    form_ = makeForm();
    QVERIFY(TempInstall::writeFile(go_, ""));
    form_->RunExeBatch(scripts::clone, QStringLiteral("git@h:g/r.git"), recorder());
    QCOMPARE(form_->PageControl1->currentWidget(), form_->tsData);
    QTRY_COMPARE_WITH_TIMEOUT(seen_.runs.size(), 1, 10000);
    QCOMPARE(form_->PageControl1->currentWidget(), form_->tsData);
}

void TestBatchRunner::missingScriptLeavesEverythingIdle()
{
    form_ = makeForm();
    const QString resolved = install_->exeFile(QStringLiteral("gCommit.sh"));
    dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg006"), {resolved})));
    form_->RunExeBatch(scripts::commit, QStringLiteral("\"x\""), recorder());
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(!form_->batchRunning());
    QVERIFY(!form_->watcherStopped);
    QVERIFY(form_->currentBatch.isEmpty());
    QCOMPARE(form_->PageControl1->currentWidget(), form_->tsData);
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(form_->GitCommit->isEnabled());
    // Sentinel: nothing completes later either.
    bool sentinel = false;
    QMetaObject::invokeMethod(this, [&] { sentinel = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(sentinel);
    QVERIFY(seen_.runs.isEmpty());
}

void TestBatchRunner::completionGetsTheStateOfItsStart()
{
    form_ = makeForm();
    form_->batchRepoName = QStringLiteral("shop");
    form_->RunExeBatch(scripts::push, QStringLiteral("a b"), recorder());
    // The member browses on and another repository is named while the script runs.
    form_->selectTreeFolder(install_->root());
    form_->batchRepoName = QStringLiteral("other");
    QVERIFY(TempInstall::writeFile(go_, ""));
    QTRY_COMPARE_WITH_TIMEOUT(seen_.runs.size(), 1, 10000);
    const BatchRun& run = seen_.runs.first();
    QCOMPARE(run.script, scripts::push);
    QCOMPARE(run.argument, QStringLiteral("a b"));
    QCOMPARE(run.repoName, QStringLiteral("shop"));
    QCOMPARE(run.folder, install_->dataDir());
    QVERIFY(!run.startFailed);
}

void TestBatchRunner::failingHandlerStillEndsIdle()
{
    form_ = makeForm();
    dialogs_->expectBox(TextMatch::contains(QStringLiteral("handler broke")), DlgButton::Ok);
    QVERIFY(TempInstall::writeFile(go_, ""));
    bool called = false;
    form_->RunExeBatch(scripts::push, QString(), [&](TForm1&, const BatchRun&) {
        called = true;
        throw AppError(QStringLiteral("handler broke"));
    });
    QTRY_VERIFY_WITH_TIMEOUT(called, 10000);
    QVERIFY(!form_->batchRunning());
    QVERIFY(!form_->watcherStopped);
    QVERIFY(form_->currentBatch.isEmpty());
    QVERIFY(form_->GitPush->isEnabled());
    VERIFY_DIALOGS_DONE(*dialogs_);
}

void TestBatchRunner::shutdownKillsTheRunAndDropsItsCompletion()
{
    form_ = std::make_unique<TForm1>();
    QCOMPARE(form_->FormCreate(), StartupResult::Ok);
    form_->selectTreeFolder(install_->dataDir());
    form_->RunExeBatch(scripts::pull, QString(), recorder());
    QTRY_VERIFY_WITH_TIMEOUT(pidIn(out_) > 0, 10000);
    const qint64 child = pidIn(out_);
    QVERIFY(processAlive(child));

    form_->FormDestroy();
    QTRY_VERIFY(!processAlive(child));
    QVERIFY(!form_->batchRunning());
    QVERIFY(!QGuiApplication::overrideCursor());
    bool sentinel = false;
    QMetaObject::invokeMethod(form_.get(), [&] { sentinel = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(sentinel);
    QVERIFY(seen_.runs.isEmpty());
}

void TestBatchRunner::windowGoingAwayStopsItsScript()
{
    form_ = makeForm(); // never started up: its destruction steps do not run
    form_->RunExeBatch(scripts::pull, QString(), recorder());
    QTRY_VERIFY_WITH_TIMEOUT(pidIn(out_) > 0, 10000);
    const qint64 child = pidIn(out_);
    QVERIFY(processAlive(child));
    form_.reset();
    QTRY_VERIFY(!processAlive(child));
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(seen_.runs.isEmpty());
}

QTEST_MAIN(TestBatchRunner)
#include "tst_batchrunner.moc"
