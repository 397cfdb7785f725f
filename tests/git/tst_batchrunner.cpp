// Running scripts: the worker thread with its process, the synchronous runner, the batch runner, and
// the main window's batch runs with their state from start to completion (and at shutdown).
#include "core/AppErrors.h"
#include "core/window/BottomBar.h"
#include "core/window/MainActions.h"
#include "core/MainThreadGate.h"
#include "core/TimerIntervals.h"
#include "core/window/TForm1.h"
#include "core/Translations.h"
#include "core/UsageEvents.h"
#include "git/BatchRun.h"
#include "git/BatchRunner.h"
#include "git/BatchThread.h"
#include "git/GitContext.h"
#include "git/window/GitRuns.h"
#include "git/window/LogAppend.h"
#include "git/window/LogPage.h"
#include "git/RunAndCapture.h"
#include "git/Scripts.h"
#include "platform/AppControl.h"
#include "platform/Process.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowFixture.h"
#include "workfolder/window/WorkPage.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QScopeGuard>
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
    // the bytes of $1 (octal escapes), then a pause, then those of $2
    {QStringLiteral("bytes.sh"), "printf \"$1\"\nsleep 0.3\nprintf \"$2\"\n"},
    // runs until the test creates $GO
    {QStringLiteral("wait.sh"), "while [ ! -e \"$GO\" ]; do sleep 0.02; done\necho \"released $1\"\n"},
    // the bytes of $1 (octal escapes), then, once the test has created $GO, those of $2
    {QStringLiteral("stream.sh"), "printf \"$1\"\nwhile [ ! -e \"$GO\" ]; do sleep 0.02; done\nprintf \"$2\"\n"},
    // a line every 20 ms until ended
    {QStringLiteral("ticks.sh"), "while :; do echo tick; sleep 0.02; done\n"},
    // starts a child that would outlive it, records the child's pid, and waits
    {QStringLiteral("tree.sh"), "sleep 300 &\necho $! >\"$OUT\"\nwait\n"},
    {QStringLiteral("brackets.sh"), "for a; do printf '[%s]' \"$a\"; done\necho\n"},
    {QStringLiteral("lines.sh"), "printf 'a\\nb'\n"},
    {QStringLiteral("pwd.sh"), "pwd\n"},
    {QStringLiteral("silent.sh"), ":\n"},
    // more than a megabyte of lines with Windows line ends and non-ASCII, a lone carriage return,
    // and a last line without a line feed
    {QStringLiteral("crlf.sh"), "awk 'BEGIN { for (i = 0; i < 60000; i++) printf \"remote: Z\\303\\244hlen %d\\r\\n\", i; "
                                "printf \"progress 10%%\\rdone\\r\\nlast line\" }'\n"},
};

// The text of a log that held one line and then took `entries`.
QString logOf(const QStringList& entries)
{
    QPlainTextEdit log;
    log.appendPlainText(QStringLiteral("earlier"));
    for (const QString& entry : entries)
        appendLogEntry(log, entry);
    return log.toPlainText();
}

// What a test's completion saw.
struct Completions {
    QList<BatchRun> runs;
    QStringList currentBatchDuring;
};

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
    void bytesDecodeAsAWholeWould_data();
    void bytesDecodeAsAWholeWould();
    void linesArriveWhileTheScriptRuns_data();
    void linesArriveWhileTheScriptRuns();
    void abortAtOnceEndsTheRun();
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
    void captureThatDoesNotEndIsStoppedAtItsDeadline();

    // the batch runner
    void runnerArgumentVector();
    void runnerStateFromStartToCompletion();
    void completionGetsTheOnlyCopyOfTheOutput();
    void missingScriptStartsNothing();
    void completionGetsTheRecordOfItsStart();
    void failingCompletionStillEndsIdle();
    void stopKillsTheRunAndDropsItsCompletion();
    void stoppedRunLogsNothingMore();

    // batch runs of the main window
    void logAndBottomBarFollowTheRunningScript();
    void windowStateFromStartToCompletion();
    void cloneLeavesThePageAlone();
    void largeOutputReadsInTheLogAsPrinted();
    void missingScriptLeavesTheWindowIdle();
    void failedCompletionLeavesTheWatcherRunning();
    void shutdownKillsTheRunAndDropsItsCompletion();
    void windowGoingAwayStopsItsScript();

private:
    TForm1* makeForm();
    [[nodiscard]] BatchRun runOf(const QString& script, const QString& argument = QString(),
                                 const QString& repoName = QString()) const;
    BatchRunner::Completion recorder(const BatchRunner& runner);
    QStringList logLines() const;

    std::unique_ptr<WindowFixture> fixture_;
    TempInstall* install_ = nullptr;
    ScriptedDialogs* dialogs_ = nullptr;
    std::unique_ptr<ScopedEnvironment> env_;
    TForm1* form_ = nullptr;
    Completions seen_;
    QString out_;
    QString go_;
};

void TestBatchRunner::init()
{
    WindowOptions options;
    options.install.dataName = QStringLiteral("my data"); // a blank in the selected folder
    options.intervals.batchStatusMs = 3600 * 1000; // renewed by the tests alone
    for (auto it = fakeScripts.cbegin(); it != fakeScripts.cend(); ++it)
        options.install.extraFiles.insert(it.key(), it.value());
    // The Git scripts of the tests are the fakes under the names the client uses.
    options.install.extraFiles.insert(QStringLiteral("gAddnSend.sh"), fakeScripts.value(QStringLiteral("args.sh")));
    options.install.extraFiles.insert(QStringLiteral("gPush.sh"), fakeScripts.value(QStringLiteral("wait.sh")));
    options.install.extraFiles.insert(QStringLiteral("gClone.sh"), fakeScripts.value(QStringLiteral("wait.sh")));
    options.install.extraFiles.insert(QStringLiteral("gPull.sh"), fakeScripts.value(QStringLiteral("tree.sh")));
    options.install.extraFiles.insert(QStringLiteral("gExtra1.sh"), fakeScripts.value(QStringLiteral("crlf.sh")));
    options.install.extraFiles.insert(QStringLiteral("gExtra2.sh"), fakeScripts.value(QStringLiteral("ticks.sh")));
    // $FIRST, then, once the test has created $GO, $SECOND
    options.install.extraFiles.insert(QStringLiteral("gExtra3.sh"),
                                      "printf '%s' \"$FIRST\"\nwhile [ ! -e \"$GO\" ]; do sleep 0.02; done\nprintf '%s' \"$SECOND\"\n");
    fixture_ = std::make_unique<WindowFixture>(options);
    QVERIFY2(fixture_->isValid(), qPrintable(fixture_->errorString()));
    install_ = &fixture_->install();
    dialogs_ = &fixture_->dialogs();
    out_ = install_->root() + QStringLiteral("out");
    go_ = install_->root() + QStringLiteral("go");
    env_ = std::make_unique<ScopedEnvironment>();
    env_->set("OUT", out_);
    env_->set("GO", go_);
    seen_ = {};
}

void TestBatchRunner::cleanup()
{
    // A run a failed test left behind must not outlive the test's folders.
    fixture_.reset();
    form_ = nullptr;
    env_.reset();
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

TForm1* TestBatchRunner::makeForm()
{
    TForm1* form = fixture_->start();
    if (form)
        fixture_->showPages();
    return form;
}

QStringList TestBatchRunner::logLines() const
{
    return form_->logPage().MemoLog->toPlainText().split(QLatin1Char('\n'));
}

// ---- the worker thread -----------------------------------------------------------------------------

namespace {

// Runs one script on a TBatchThread to its completion.
struct ThreadRun {
    std::optional<BatchRun> done;
    QStringList entries; // what the log got, in order
    int entriesAtDone = -1;
    QPointer<TBatchThread> thread;

    void start(const QString& script, const QStringList& args, const QString& program = QString())
    {
        platform::ResolvedProgram resolved = platform::resolveProgram(script);
        if (!program.isEmpty())
            resolved.program = program;
        BatchRun run;
        run.script = script;
        thread = new TBatchThread(
            run, resolved, args, QCoreApplication::instance(),
            [this](const BatchRun& finished) {
                done = finished;
                entriesAtDone = int(entries.size());
            },
            [this](QString entry) { entries.append(entry); });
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

// Output decoded as it arrives is the text that decoding all its bytes at once gives, also where
// the bytes are not valid UTF-8 and where a read ends inside a character.
void TestBatchRunner::bytesDecodeAsAWholeWould_data()
{
    QTest::addColumn<QByteArray>("first");  // printf escapes
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("four-byte character cut") << QByteArray("a\\360\\237") << QByteArray("\\230\\200b") << QByteArray("a\xF0\x9F\x98\x80" "b");
    QTest::newRow("incomplete at the end") << QByteArray("ok ") << QByteArray("\\342\\202") << QByteArray("ok \xE2\x82");
    QTest::newRow("stray continuation byte") << QByteArray("x\\200") << QByteArray("y") << QByteArray("x\x80y");
    QTest::newRow("invalid lead byte") << QByteArray("\\377") << QByteArray("\\376z") << QByteArray("\xFF\xFEz");
    QTest::newRow("cut character never completed") << QByteArray("\\303") << QByteArray("A") << QByteArray("\xC3" "A");
    QTest::newRow("byte order marks stay") << QByteArray("\\357\\273\\277a") << QByteArray("\\357\\273\\277b")
                                       << QByteArray("\xEF\xBB\xBF" "a\xEF\xBB\xBF" "b");
}

void TestBatchRunner::bytesDecodeAsAWholeWould()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QByteArray, bytes);
    ThreadRun r;
    r.start(install_->exeFile(QStringLiteral("bytes.bat")), {QString::fromLatin1(first), QString::fromLatin1(second)});
    QTRY_VERIFY_WITH_TIMEOUT(r.done.has_value(), 10000);
    QCOMPARE(r.done->output, QString::fromUtf8(bytes));
}

// The log gets the output's lines while the script still runs, and once it has ended reads as the
// whole output would; all of it has arrived before the completion, which still gets the whole.
void TestBatchRunner::linesArriveWhileTheScriptRuns_data()
{
    QTest::addColumn<QByteArray>("first");     // printf escapes, printed before the script waits
    QTest::addColumn<QByteArray>("second");    // printed after it
    QTest::addColumn<QString>("output");       // all of it
    QTest::addColumn<QString>("whileWaiting"); // the log while the script waits; null: not looked at
    QTest::addColumn<QString>("atTheEnd");
    QTest::newRow("lines") << QByteArray("one\\ntwo") << QByteArray("\\nthree\\n") << QStringLiteral("one\ntwo\nthree\n")
                           << QStringLiteral("earlier\none") << QStringLiteral("earlier\none\ntwo\nthree");
    QTest::newRow("non-ASCII, quotes, backslash last") << QByteArray("Z\\303\\244hlen \"q\" \\\\\\n")
                                                      << QByteArray("\\360\\237\\230\\200\\n")
                                                      << QStringLiteral("Zählen \"q\" \\\n😀\n")
                                                      << QStringLiteral("earlier\nZählen \"q\" \\")
                                                      << QStringLiteral("earlier\nZählen \"q\" \\\n😀");
    QTest::newRow("carriage return, then its line feed") << QByteArray("a\\r") << QByteArray("\\nb\\r\\n")
                                                        << QStringLiteral("a\r\nb\r\n") << QString()
                                                        << QStringLiteral("earlier\na\nb\n");
    QTest::newRow("progress over carriage returns") << QByteArray("10%%\\r20%%\\r") << QByteArray("done\\n")
                                                   << QStringLiteral("10%\r20%\rdone\n") << QStringLiteral("earlier\n10%")
                                                   << QStringLiteral("earlier\n10%\n20%\ndone");
    QTest::newRow("nothing") << QByteArray() << QByteArray() << QString() << QString() << QStringLiteral("earlier\n");
}

void TestBatchRunner::linesArriveWhileTheScriptRuns()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QString, output);
    QFETCH(QString, whileWaiting);
    QFETCH(QString, atTheEnd);
    ThreadRun r;
    r.start(install_->exeFile(QStringLiteral("stream.bat")), {QString::fromLatin1(first), QString::fromLatin1(second)});
    if (!whileWaiting.isNull()) {
        QTRY_COMPARE_WITH_TIMEOUT(logOf(r.entries), whileWaiting, 10000);
        QVERIFY(!r.done.has_value());
    }
    QVERIFY(TempInstall::writeFile(go_, ""));
    QTRY_VERIFY_WITH_TIMEOUT(r.done.has_value(), 10000);
    QCOMPARE(r.entriesAtDone, r.entries.size());
    QCOMPARE(logOf(r.entries), atTheEnd);
    QCOMPARE(r.done->output, output);
}

void TestBatchRunner::abortAtOnceEndsTheRun()
{
    ThreadRun r;
    r.start(install_->exeFile(QStringLiteral("tree.bat")), {});
    QVERIFY(r.thread);
    r.thread->abort(); // likely before the thread waits for any output
    QVERIFY(r.thread->wait(10000));
    bool sentinel = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { sentinel = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(sentinel);
    QVERIFY(!r.done.has_value());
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
    // The log shows it, as it would show what a script printed.
    QCOMPARE(r.entries, QStringList{r.done->output.chopped(1)});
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
    const CapturedRun missing = runAndCaptureRun(install_->exeDir() + scripts::setKnownHosts, {QStringLiteral("h")});
    QCOMPARE(missing.output, QString());
    QCOMPARE(missing.ran, false);
    VERIFY_DIALOGS_DONE(*dialogs_);
    // A script that is there but prints nothing did run.
    const CapturedRun silent = runAndCaptureRun(install_->exeFile(QStringLiteral("silent.bat")), {});
    QCOMPARE(silent.output, QString());
    QCOMPARE(silent.ran, true);
    QCOMPARE(dialogs_->messages().size(), 1);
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

void TestBatchRunner::captureThatDoesNotEndIsStoppedAtItsDeadline()
{
    // A script that hangs (here with a child of its own) holds the member's input while it runs:
    // at its deadline it is stopped with what it started, and the member is told.
    TimerIntervals intervals;
    intervals.capturedRunMs = 300;
    setTimerIntervals(intervals);
    const auto restore = qScopeGuard([] { setTimerIntervals({}); });
    const QString script = install_->exeFile(QStringLiteral("tree.bat"));
    QString told;
    try {
        (void)runAndCapture(script, {});
    } catch (const AppError& error) {
        told = error.message();
    }
    QVERIFY2(told.contains(install_->exeFile(QStringLiteral("tree.sh"))) && told.contains(QStringLiteral("stopped")),
             qPrintable(told));
    const qint64 child = pidIn(out_);
    QVERIFY(child > 0);
    QTRY_VERIFY(!processAlive(child));
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(!MainThreadGate::busy());
}

// ---- the batch runner ------------------------------------------------------------------------------

BatchRun TestBatchRunner::runOf(const QString& script, const QString& argument, const QString& repoName) const
{
    BatchRun run;
    run.script = script;
    run.argument = argument;
    run.repoName = repoName;
    run.folder = install_->dataDir();
    return run;
}

BatchRunner::Completion TestBatchRunner::recorder(const BatchRunner& runner)
{
    return [this, &runner](const BatchRun& run) {
        seen_.runs.append(run);
        seen_.currentBatchDuring.append(runner.currentScript());
    };
}

void TestBatchRunner::runnerArgumentVector()
{
    BatchRunner runner;
    QVERIFY(runner.start(runOf(scripts::addAndSend, QStringLiteral("\"-A\" \"T\" \"{A B:h:1} d \\\"e\\\"\"")),
                         recorder(runner)));
    QTRY_COMPARE_WITH_TIMEOUT(seen_.runs.size(), 1, 10000);
    QCOMPARE(nulSeparated(out_), (QStringList{install_->dataDir(), QStringLiteral("-A"), QStringLiteral("T"),
                                              QStringLiteral("{A B:h:1} d \"e\"")}));
    QCOMPARE(seen_.runs.first().output, QStringLiteral("args written\n"));
    QCOMPARE(seen_.runs.first().scriptPath, install_->exeFile(QStringLiteral("gAddnSend.sh")));
}

// The completion gets the run's one copy of the output and may take it on (to the log): a large
// output is never held twice on its way there. The end still names the run.
void TestBatchRunner::completionGetsTheOnlyCopyOfTheOutput()
{
    BatchRunner runner;
    QStringList endedScripts;
    connect(&runner, &BatchRunner::ended, this, [&](const BatchRun& run) { endedScripts.append(run.script); });
    bool onlyCopy = false;
    QString taken;
    QVERIFY(runner.start(runOf(scripts::addAndSend, QStringLiteral("x")), [&](BatchRun& run) {
        onlyCopy = run.output.isDetached();
        taken = std::move(run.output);
    }));
    QTRY_COMPARE_WITH_TIMEOUT(endedScripts.size(), 1, 10000);
    QVERIFY(onlyCopy);
    QCOMPARE(taken, QStringLiteral("args written\n"));
    QCOMPARE(endedScripts, QStringList{scripts::addAndSend});
}

void TestBatchRunner::runnerStateFromStartToCompletion()
{
    BatchRunner runner;
    QSignalSpy starting(&runner, &BatchRunner::starting);
    QSignalSpy ended(&runner, &BatchRunner::ended);
    QVERIFY(runner.start(runOf(scripts::push), recorder(runner)));

    // running
    QVERIFY(runner.running());
    QCOMPARE(runner.currentScript(), scripts::push);
    QCOMPARE(starting.size(), 1);
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Another script is refused before it changes anything.
    QVERIFY(!runner.start(runOf(scripts::clone, QStringLiteral("git@h:g/r.git")), recorder(runner)));
    QCOMPARE(runner.currentScript(), scripts::push);
    QCOMPARE(starting.size(), 1);

    // completing: the script is still the current one while its completion runs
    QVERIFY(TempInstall::writeFile(go_, ""));
    QTRY_COMPARE_WITH_TIMEOUT(seen_.runs.size(), 1, 10000);
    QCOMPARE(seen_.currentBatchDuring, QStringList{scripts::push});
    QCOMPARE(seen_.runs.first().output, QStringLiteral("released %1\n").arg(install_->dataDir()));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first().at(1).toBool(), true);

    // idle again
    QVERIFY(!runner.running());
    QVERIFY(runner.currentScript().isEmpty());
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestBatchRunner::missingScriptStartsNothing()
{
    BatchRunner runner;
    QSignalSpy starting(&runner, &BatchRunner::starting);
    const QString resolved = install_->exeFile(QStringLiteral("gCommit.sh"));
    dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg006"), {resolved})));
    QVERIFY(!runner.start(runOf(scripts::commit, QStringLiteral("\"x\"")), recorder(runner)));
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(!runner.running());
    QVERIFY(runner.currentScript().isEmpty());
    QCOMPARE(starting.size(), 0);
    QVERIFY(!QGuiApplication::overrideCursor());
    // Sentinel: nothing completes later either.
    bool sentinel = false;
    QMetaObject::invokeMethod(this, [&] { sentinel = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(sentinel);
    QVERIFY(seen_.runs.isEmpty());
}

void TestBatchRunner::completionGetsTheRecordOfItsStart()
{
    BatchRunner runner;
    QVERIFY(runner.start(runOf(scripts::push, QStringLiteral("a b"), QStringLiteral("shop")), recorder(runner)));
    QVERIFY(TempInstall::writeFile(go_, ""));
    QTRY_COMPARE_WITH_TIMEOUT(seen_.runs.size(), 1, 10000);
    const BatchRun& run = seen_.runs.first();
    QCOMPARE(run.script, scripts::push);
    QCOMPARE(run.argument, QStringLiteral("a b"));
    QCOMPARE(run.repoName, QStringLiteral("shop"));
    QCOMPARE(run.folder, install_->dataDir());
    QVERIFY(!run.startFailed);
}

void TestBatchRunner::failingCompletionStillEndsIdle()
{
    BatchRunner runner;
    QSignalSpy ended(&runner, &BatchRunner::ended);
    dialogs_->expectBox(TextMatch::contains(QStringLiteral("handler broke")), DlgButton::Ok);
    QVERIFY(TempInstall::writeFile(go_, ""));
    bool called = false;
    QVERIFY(runner.start(runOf(scripts::push), [&](const BatchRun&) {
        called = true;
        throw AppError(QStringLiteral("handler broke"));
    }));
    QTRY_VERIFY_WITH_TIMEOUT(called, 10000);
    QVERIFY(!runner.running());
    QVERIFY(runner.currentScript().isEmpty());
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first().at(1).toBool(), false);
    VERIFY_DIALOGS_DONE(*dialogs_);
}

void TestBatchRunner::stopKillsTheRunAndDropsItsCompletion()
{
    auto runner = std::make_unique<BatchRunner>();
    QVERIFY(runner->start(runOf(scripts::pull), recorder(*runner)));
    QTRY_VERIFY_WITH_TIMEOUT(pidIn(out_) > 0, 10000);
    const qint64 child = pidIn(out_);
    QVERIFY(processAlive(child));

    runner->stop();
    QTRY_VERIFY(!processAlive(child));
    QVERIFY(!runner->running());
    QVERIFY(!QGuiApplication::overrideCursor());
    bool sentinel = false;
    QMetaObject::invokeMethod(runner.get(), [&] { sentinel = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(sentinel);
    QVERIFY(seen_.runs.isEmpty());

    // A runner going away stops its script the same way.
    QVERIFY(QFile::remove(out_));
    QVERIFY(runner->start(runOf(scripts::pull), recorder(*runner)));
    QTRY_VERIFY_WITH_TIMEOUT(pidIn(out_) > 0, 10000);
    const qint64 second = pidIn(out_);
    runner.reset();
    QTRY_VERIFY(!processAlive(second));
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(seen_.runs.isEmpty());
}

void TestBatchRunner::stoppedRunLogsNothingMore()
{
    // Lines of a run still on their way when it is stopped are dropped with its completion.
    fixture_->clock().current = QDateTime(QDate(2024, 4, 5), QTime(10, 11, 12)); // the start's line is known
    BatchRunner runner;
    QStringList logged;
    runner.setLog([&](QString entry) { logged.append(entry); });
    QVERIFY(runner.start(runOf(scripts::extra2), recorder(runner)));
    QTRY_VERIFY_WITH_TIMEOUT(logged.size() >= 2, 10000); // the date and time, then ticks
    QCOMPARE(logged.first(), BatchRunner::dateTimeLine());
    QVERIFY2(logged.at(1).startsWith(QStringLiteral("tick")), qPrintable(logged.at(1)));
    runner.stop();
    const QStringList atStop = logged;
    bool sentinel = false;
    QMetaObject::invokeMethod(&runner, [&] { sentinel = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(sentinel);
    QCOMPARE(logged, atStop);
    QVERIFY(seen_.runs.isEmpty());
}

// ---- batch runs of the main window -----------------------------------------------------------------

// While a script runs, the Log page shows its output as it comes, after the date and time of its
// start, and the bottom bar says which script runs and for how long; at the end the log holds the
// output once, as the whole output reads, and the bottom bar says nothing of it any more.
void TestBatchRunner::logAndBottomBarFollowTheRunningScript()
{
    form_ = makeForm();
    QVERIFY(form_);
    QPlainTextEdit* log = form_->logPage().MemoLog;
    QLabel* status = form_->bottomBar().batchStatus;
    TestClock& clock = fixture_->clock();
    clock.current = QDateTime(QDate(2024, 4, 5), QTime(10, 11, 12));
    clock.steady = 5000;
    QSignalSpy finished(form_, &TForm1::batchFinished);
    QTRY_VERIFY_WITH_TIMEOUT(!usageEventsPending(), 10000); // its failure is logged when it comes
    log->clear();                                            // the start-up lines
    log->appendPlainText(QStringLiteral("earlier"));
    const QString first = QStringLiteral("Cloning into 'shop'...\nremote: Z\u00e4hlen: 10%\rremote: Z\u00e4hlen: 20%\r");
    const QString second = QStringLiteral("\nReceiving objects: 100%, done.\r\nfatal: \"q\" \\\n");
    env_->set("FIRST", first.toUtf8());
    env_->set("SECOND", second.toUtf8());
    form_->gitRuns().RunExeBatch(scripts::extra3, QString(), QStringLiteral("shop"), BatchEnd::Everyday);
    QVERIFY(form_->gitRuns().batchRunning());
    const QString dateLine = BatchRunner::dateTimeLine();

    // running: the lines complete so far, after the date and time
    QTRY_COMPARE_WITH_TIMEOUT(log->toPlainText(),
                              QStringLiteral("earlier\n") + dateLine + QStringLiteral("\nCloning into 'shop'...\nremote: Zählen: 10%"),
                              10000);
    QVERIFY(form_->gitRuns().batchRunning());
    QVERIFY(status->isVisibleTo(form_));
    QCOMPARE(status->text(), trFmt(QStringLiteral("msg740"), {QStringLiteral("gExtra3.sh"), QStringLiteral("0:00")}));
    QCOMPARE(status->text(), QStringLiteral("gExtra3.sh is running (0:00)"));
    auto* timer = form_->findChild<QTimer*>(QStringLiteral("batchStatusTimer"));
    QVERIFY(timer);
    clock.steady = 5000 + 65 * 1000 + 999;
    QVERIFY(expireTimer(*timer));
    QCOMPARE(status->text(), QStringLiteral("gExtra3.sh is running (1:05)"));
    clock.steady = 5000 + 3725 * 1000;
    QVERIFY(expireTimer(*timer));
    QCOMPARE(status->text(), QStringLiteral("gExtra3.sh is running (1:02:05)"));

    // ended: the whole output once, read as one entry of it
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg089")));
    QVERIFY(TempInstall::writeFile(go_, ""));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QPlainTextEdit whole;
    whole.appendPlainText(QStringLiteral("earlier"));
    whole.appendPlainText(dateLine);
    whole.appendPlainText((first + second).chopped(1));
    QCOMPARE(log->toPlainText(), whole.toPlainText());
    QVERIFY(!status->isVisibleTo(form_));
    QVERIFY(status->text().isEmpty());
    QVERIFY(!timer->isActive());
}

void TestBatchRunner::windowStateFromStartToCompletion()
{
    form_ = makeForm();
    QVERIFY(form_);
    QVERIFY(!form_->workPage().watcherStopped);
    QSignalSpy finished(form_, &TForm1::batchFinished);
    form_->gitRuns().RunExeBatch(scripts::push, QString(), QStringLiteral("shop"), BatchEnd::Everyday);

    // running
    QVERIFY(form_->gitRuns().batchRunning());
    QVERIFY(form_->workPage().watcherStopped);
    QCOMPARE(form_->PageControl1->currentWidget(), &form_->logPage());
    for (QAction* action : {form_->actions().gitaddSend, form_->actions().GitPull, form_->actions().CloneInto, form_->actions().GitPush, form_->actions().GitAdd,
                            form_->actions().GitCommit, form_->actions().gitExtra1, form_->actions().revertFiles})
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
    // A menu that switches a command on while the script runs cannot undo that.
    form_->actions().GitPush->setEnabled(true);
    QVERIFY(!form_->actions().GitPush->isEnabled());
    // The history runs git itself, not a script: it stays at hand.
    QVERIFY(form_->actions().gitCommitHistory->isVisible() && form_->actions().gitCommitHistory->isEnabled());

    // Another script is refused before it changes anything, and so is a clone.
    form_->gitRuns().RunExeBatch(scripts::clone, QStringLiteral("git@h:g/r.git"), QStringLiteral("r"), BatchEnd::Clone);
    form_->actions().CloneInto->activate(QAction::Trigger); // disabled: nothing happens
    form_->CloneIntoExecute();
    const QString refusal = QStringLiteral("A Git script is still running: gPush.sh");
    QCOMPARE(logLines().filter(refusal).size(), 2);
    QCOMPARE(form_->bottomBar().StatusBar1->currentMessage(), refusal);
    QVERIFY(dialogs_->calls().isEmpty());

    // completing
    QVERIFY(TempInstall::writeFile(go_, ""));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QCOMPARE(finished.first().first().toString(), scripts::push);

    // idle again
    QVERIFY(!form_->gitRuns().batchRunning());
    QVERIFY(!form_->workPage().watcherStopped);
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(form_->actions().GitPush->isEnabled());
    QVERIFY(form_->actions().CloneInto->isEnabled());
    form_->actions().GitPull->setEnabled(false); // the menu's own state is kept
    QVERIFY(!form_->actions().GitPull->isEnabled());
    QVERIFY(logLines().contains(QStringLiteral("released %1").arg(install_->dataDir())));
}

void TestBatchRunner::cloneLeavesThePageAlone()
{
    form_ = makeForm();
    QVERIFY(form_);
    QSignalSpy finished(form_, &TForm1::batchFinished);
    QVERIFY(TempInstall::writeFile(go_, ""));
    form_->gitRuns().RunExeBatch(scripts::clone, QStringLiteral("git@h:g/r.git"), QStringLiteral("r"), BatchEnd::Everyday);
    QCOMPARE(form_->PageControl1->currentWidget(), &form_->workPage());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QCOMPARE(form_->PageControl1->currentWidget(), &form_->workPage());
}

void TestBatchRunner::largeOutputReadsInTheLogAsPrinted()
{
    // More than the log takes in one piece: each line reads once, in order, as the script printed
    // it, whatever ends it.
    form_ = makeForm();
    QVERIFY(form_);
    QSignalSpy finished(form_, &TForm1::batchFinished);
    form_->gitRuns().RunExeBatch(scripts::extra1, QString(), QStringLiteral("shop"), BatchEnd::Everyday);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    QString expected;
    for (int i = 0; i < 60000; ++i)
        expected += QStringLiteral("remote: Zählen %1\n").arg(i);
    expected += QStringLiteral("progress 10%\ndone\nlast line");
    const QString log = form_->logPage().MemoLog->toPlainText();
    QVERIFY2(log.endsWith(QLatin1Char('\n') + expected), qPrintable(log.right(300)));
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestBatchRunner::missingScriptLeavesTheWindowIdle()
{
    form_ = makeForm();
    QVERIFY(form_);
    const QString resolved = install_->exeFile(QStringLiteral("gCommit.sh"));
    dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg006"), {resolved})));
    form_->gitRuns().RunExeBatch(scripts::commit, QStringLiteral("\"x\""), QString(), BatchEnd::Everyday);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(!form_->gitRuns().batchRunning());
    QVERIFY(!form_->workPage().watcherStopped);
    QCOMPARE(form_->PageControl1->currentWidget(), &form_->workPage());
    QVERIFY(form_->actions().GitCommit->isEnabled());
}

void TestBatchRunner::failedCompletionLeavesTheWatcherRunning()
{
    form_ = makeForm();
    QVERIFY(form_);
    QSignalSpy finished(form_, &TForm1::batchFinished);
    // The completion ends by watching the data folder again, which is gone by then: it fails there.
    dialogs_->expectBox(TextMatch::contains(QStringLiteral("TDirectoryWatcher")), DlgButton::Ok);
    form_->gitRuns().RunExeBatch(scripts::push, QString(), QStringLiteral("shop"), BatchEnd::Everyday);
    QVERIFY(form_->workPage().watcherStopped);
    const QString moved = install_->root() + QStringLiteral("moved");
    QVERIFY(QDir().rename(install_->dataDir(), moved));
    QVERIFY(TempInstall::writeFile(go_, ""));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(!form_->gitRuns().batchRunning());
    QVERIFY(form_->actions().GitPush->isEnabled());
    QVERIFY(QDir().rename(moved, install_->dataDir()));
}

void TestBatchRunner::shutdownKillsTheRunAndDropsItsCompletion()
{
    form_ = fixture_->start();
    QVERIFY(form_);
    QSignalSpy finished(form_, &TForm1::batchFinished);
    form_->workPage().selectTreeFolder(install_->dataDir());
    form_->gitRuns().RunExeBatch(scripts::pull, QString(), QStringLiteral("shop"), BatchEnd::Everyday);
    QTRY_VERIFY_WITH_TIMEOUT(pidIn(out_) > 0, 10000);
    const qint64 child = pidIn(out_);
    QVERIFY(processAlive(child));

    form_->FormDestroy();
    QTRY_VERIFY(!processAlive(child));
    QVERIFY(!form_->gitRuns().batchRunning());
    QVERIFY(!QGuiApplication::overrideCursor());
    bool sentinel = false;
    QMetaObject::invokeMethod(form_, [&] { sentinel = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(sentinel);
    QCOMPARE(finished.size(), 0);
}

void TestBatchRunner::windowGoingAwayStopsItsScript()
{
    auto form = std::make_unique<TForm1>(); // never started up: its shutdown phases do not run
    form->workPage().selectTreeFolder(install_->dataDir());
    form->gitRuns().RunExeBatch(scripts::pull, QString(), QStringLiteral("shop"), BatchEnd::Everyday);
    QTRY_VERIFY_WITH_TIMEOUT(pidIn(out_) > 0, 10000);
    const qint64 child = pidIn(out_);
    QVERIFY(processAlive(child));
    form.reset();
    QTRY_VERIFY(!processAlive(child));
    QVERIFY(!QGuiApplication::overrideCursor());
}

QTEST_MAIN(TestBatchRunner)
#include "tst_batchrunner.moc"
