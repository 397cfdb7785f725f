#include "git/BatchRunner.h"

#include "core/AppException.h"
#include "core/Dialogs.h"
#include "core/MainThreadGate.h"
#include "core/Translations.h"
#include "git/BatchThread.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "widgets/WaitCursor.h"

#include <QFileInfo>
#include <QLocale>

namespace {
constexpr int shutdownWaitMs = 10000; // the thread's grace period and its kill, with room for a stuck kernel
}

BatchRunner::BatchRunner(QObject* parent) : QObject(parent) {}

BatchRunner::~BatchRunner()
{
    blockSignals(true); // what listens may be half gone
    stop();             // no script may outlive its window
}

QString BatchRunner::scriptFile(const QString& script)
{
    return platform::resolveProgram(platform::Paths::exeDir() + script).file;
}

bool BatchRunner::start(BatchRun run, Completion completion)
{
    if (active_)
        return false;
    const platform::ResolvedProgram program = platform::resolveProgram(platform::Paths::exeDir() + run.script);
    // Checked before anything changes, so a missing script leaves the watcher and the state alone.
    if (!QFileInfo(program.file).isFile()) {
        showMsg(trFmt(QStringLiteral("msg006"), {program.file}));
        return false;
    }
    // The hourglass shows as soon as the command's handler returns, which it does at once.
    WaitCursor::show();
    cursorShown_ = true;
    currentScript_ = run.script;
    emit starting(run);
    if (log_)
        log_(dateTimeLine());

    run.scriptPath = program.file;
    // The folder is always one word, whatever it holds; the argument text is split as a batch file would.
    const QStringList arguments = QStringList{run.folder} + platform::splitBatchArguments(run.argument);
    const quint64 generation = ++generation_;
    active_ = true;
    auto onDone = [this, generation, completion = std::move(completion)](BatchRun& finished) {
        MainThreadGate::run([self = QPointer<BatchRunner>(this), generation, completion, finished = std::move(finished)]() mutable {
            if (self)
                self->complete(generation, completion, finished);
        });
    };
    TBatchThread::Lines onLines;
    if (log_)
        onLines = [this, generation](QString lines) { logLines(generation, std::move(lines)); };
    auto* thread = new TBatchThread(std::move(run), program, arguments, this, std::move(onDone), std::move(onLines));
    thread_ = thread;
    thread->start();
    return true;
}

QString BatchRunner::dateTimeLine()
{
    const QDateTime now = platform::clock().now();
    const QLocale locale = QLocale::system();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(now.time(), QLocale::LongFormat);
}

void BatchRunner::logLines(quint64 generation, QString lines)
{
    // Lines of a stopped run, still on their way, are dropped with its completion.
    if (generation == generation_ && active_ && log_)
        guarded([&] { log_(std::move(lines)); });
}

QString BatchRunner::currentScriptFile() const
{
    return currentScript_.isEmpty() ? QString() : QFileInfo(platform::resolveProgram(currentScript_).file).fileName();
}

void BatchRunner::complete(quint64 generation, const Completion& completion, BatchRun& run)
{
    if (generation != generation_ || !active_)
        return; // a run dropped by stop()
    thread_ = nullptr; // the thread has handed over and deletes itself
    restoreCursor();
    emit scriptEnded();
    bool handled = false;
    guarded([&] {
        if (completion)
            completion(run);
        handled = true;
    });
    active_ = false;
    currentScript_.clear();
    emit ended(run, handled);
}

void BatchRunner::stop()
{
    if (!active_)
        return;
    ++generation_; // a completion already on its way is dropped
    if (auto* thread = qobject_cast<TBatchThread*>(thread_.data())) {
        thread->abort();
        thread->wait(shutdownWaitMs);
    }
    thread_ = nullptr;
    restoreCursor();
    active_ = false;
    currentScript_.clear();
    emit scriptEnded();
}

void BatchRunner::restoreCursor()
{
    if (cursorShown_) {
        WaitCursor::restore();
        cursorShown_ = false;
    }
}
