// Running the Git scripts: one at a time, on a thread of their own, with the Git commands switched
// off meanwhile and the completion handed back to the main thread.
#include "core/TForm1.h"

#include "core/AppException.h"
#include "core/Dialogs.h"
#include "core/MainThreadGate.h"
#include "core/Translations.h"
#include "git/BatchThread.h"
#include "git/WaitCursor.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QStatusBar>
#include <QTabWidget>

namespace {
constexpr int shutdownWaitMs = 10000; // the thread's grace period and its kill, with room for a stuck kernel
}

void TForm1::RunExeBatch(const QString& name, const QString& argument, BatchHandler handler)
{
    if (refuseWhileBatchRuns())
        return;
    const platform::ResolvedProgram program = platform::resolveProgram(platform::Paths::exeDir() + name);
    // Checked before anything changes, so a missing script leaves the watcher and the state alone.
    if (!QFileInfo(program.file).isFile()) {
        showMsg(trFmt(QStringLiteral("msg006"), {program.file}));
        return;
    }
    // The hourglass shows as soon as this handler returns, which it does at once.
    WaitCursor::show();
    batchCursorShown_ = true;
    stopDirectoryWatcher();
    currentBatch = name;

    BatchRun run;
    run.script = name;
    run.argument = argument;
    run.repoName = batchRepoName;
    run.folder = selectedFolder();
    run.scriptPath = program.file;
    runBatchInThread(std::move(run), std::move(handler));

    if (!name.contains(QLatin1String("gClone")))
        PageControl1->setCurrentWidget(tsLog);
}

void TForm1::runBatchInThread(BatchRun run, BatchHandler handler)
{
    const platform::ResolvedProgram program = platform::resolveProgram(platform::Paths::exeDir() + run.script);
    // The folder is always one word, whatever it holds; the argument text is split as a batch file would.
    const QStringList arguments = QStringList{run.folder} + platform::splitBatchArguments(run.argument);
    const quint64 generation = ++batchGeneration_;
    batchActive_ = true;
    if (gitActionGroup_)
        gitActionGroup_->setEnabled(false);

    auto onDone = [this, generation, handler = std::move(handler)](const BatchRun& finished) {
        MainThreadGate::run([self = QPointer<TForm1>(this), generation, handler, finished] {
            if (self)
                self->completeBatchRun(generation, handler, finished);
        });
    };
    auto* thread = new TBatchThread(std::move(run), program, arguments, this, std::move(onDone));
    batchThread_ = thread;
    thread->start();
}

void TForm1::completeBatchRun(quint64 generation, const BatchHandler& handler, const BatchRun& run)
{
    if (generation != batchGeneration_ || !batchActive_)
        return; // a run dropped at shutdown
    batchThread_ = nullptr; // the thread has handed over and deletes itself
    if (batchCursorShown_) {
        WaitCursor::restore();
        batchCursorShown_ = false;
    }
    bool handled = false;
    guarded([&] {
        if (handler)
            handler(*this, run);
        handled = true;
    });
    endBatchRun();
    // A handler that failed half-way must not leave the window believing a script still runs.
    if (!handled && !batchActive_) {
        currentBatch.clear();
        if (watcherStopped)
            startDirectoryWatcher();
    }
    emit batchFinished(run.script);
}

void TForm1::endBatchRun()
{
    batchActive_ = false;
    if (gitActionGroup_)
        gitActionGroup_->setEnabled(true);
}

bool TForm1::refuseWhileBatchRuns()
{
    if (!batchActive_)
        return false;
    const QString line = QStringLiteral("A Git script is still running: ") + currentBatch;
    logLine(line);
    StatusBar1->showMessage(line);
    return true;
}

void TForm1::stopBatchRun()
{
    if (!batchActive_)
        return;
    ++batchGeneration_; // a completion already on its way is dropped
    if (auto* thread = qobject_cast<TBatchThread*>(batchThread_.data())) {
        thread->abort();
        thread->wait(shutdownWaitMs);
    }
    batchThread_ = nullptr;
    if (batchCursorShown_) {
        WaitCursor::restore();
        batchCursorShown_ = false;
    }
    endBatchRun();
    currentBatch.clear();
}

QString TForm1::selectedFolder() const
{
    return platform::withTrailingSlash(treeFolder());
}

void TForm1::rootTreeAtDrive()
{
    // The tree here always shows the whole file system from "/": re-rooting it at the selected
    // folder's drive comes down to selecting that folder again.
    selectTreeFolder(selectedFolder());
}

void TForm1::wireGitRunners()
{
    gitActionGroup_ = new QActionGroup(this);
    gitActionGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    for (QAction* action : {gitaddSend, GitPull, CloneInto, GitAdd, GitCommit, GitPush, gitExtra1, gitExtra2,
                            gitExtra3, revertFiles})
        gitActionGroup_->addAction(action);
    bindAction(CloneInto, &TForm1::CloneIntoExecute);
}
