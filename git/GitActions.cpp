// The Git commands of the folder menu and the running of their scripts. The handlers are one line
// each: the commands' logic lives in RepoCommands, CloneCommand and BatchCompletion, which reach the
// window through its Git context.
#include "core/TForm1.h"

#include "core/AppException.h"
#include "core/MainActions.h"
#include "core/MainThreadGate.h"
#include "core/TimerIntervals.h"
#include "git/BatchCompletion.h"
#include "git/BatchRunner.h"
#include "git/CloneCommand.h"
#include "git/FormGitContext.h"
#include "git/LogPage.h"
#include "git/LogPageCommands.h"
#include "git/RepoCommands.h"
#include "git/RevertCommands.h"
#include "platform/Paths.h"
#include "workfolder/WorkPage.h"

#include <QAction>
#include <QActionGroup>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

void TForm1::wireGitActions()
{
    batchRunner_ = new BatchRunner(this);
    // The commands that start Git scripts are off while one runs.
    gitActionGroup_ = new QActionGroup(this);
    gitActionGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    const MainActions& a = *actions_;
    for (QAction* action : {a.gitaddSend, a.GitPull, a.CloneInto, a.GitAdd, a.GitCommit, a.GitPush, a.gitExtra1,
                            a.gitExtra2, a.gitExtra3, a.revertFiles})
        gitActionGroup_->addAction(action);
    connect(batchRunner_, &BatchRunner::starting, this, [this](const BatchRun& run) {
        gitActionGroup_->setEnabled(false);
        stopDirectoryWatcher();
        if (!run.script.contains(QLatin1String("gClone")))
            PageControl1->setCurrentWidget(logPage_);
    });
    connect(batchRunner_, &BatchRunner::ended, this, [this](const BatchRun& run, bool handled) {
        gitActionGroup_->setEnabled(true);
        // An end that failed half-way must not leave the directory watcher stopped.
        if (!handled && workPage_->watcherStopped)
            guarded([this] { startDirectoryWatcher(); });
        emit batchFinished(run.script);
    });

    bindAction(actions_->gitaddSend, &TForm1::gitaddSendExecute);
    bindAction(actions_->GitPull, &TForm1::GitPullExecute);
    bindAction(actions_->CloneInto, &TForm1::CloneIntoExecute);
    bindAction(actions_->GitAdd, &TForm1::GitAddExecute);
    bindAction(actions_->GitCommit, &TForm1::GitCommitExecute);
    bindAction(actions_->GitPush, &TForm1::GitPushExecute);
    bindAction(actions_->revertFiles, &TForm1::revertFilesExecute);
    bindAction(actions_->gitExtra1, &TForm1::gitExtra1Execute);
    bindAction(actions_->gitExtra2, &TForm1::gitExtra2Execute);
    bindAction(actions_->gitExtra3, &TForm1::gitExtra3Execute);
    bindAction(actions_->gitCommitHistory, &TForm1::gitCommitHistoryExecute);
}

GitContext& TForm1::gitContext()
{
    return *gitContext_;
}

AddCommitPushHost& TForm1::addCommitPushHost()
{
    return *gitContext_;
}

void TForm1::GitAddExecute() { RepoCommands(*gitContext_).add(); }
void TForm1::GitCommitExecute() { RepoCommands(*gitContext_).commit(); }
void TForm1::gitaddSendExecute() { RepoCommands(*gitContext_).addCommitPush(); }
void TForm1::GitPushExecute() { RepoCommands(*gitContext_).push(); }
void TForm1::GitPullExecute() { RepoCommands(*gitContext_).pull(); }
void TForm1::CloneIntoExecute() { CloneCommand(*gitContext_).run(); }
void TForm1::revertFilesExecute() { RevertCommands(*gitContext_).revertFiles(); }
void TForm1::gitExtra1Execute() { RevertCommands(*gitContext_).extra(1); }
void TForm1::gitExtra2Execute() { RevertCommands(*gitContext_).extra(2); }
void TForm1::gitExtra3Execute() { RevertCommands(*gitContext_).extra(3); }
void TForm1::gitCommitHistoryExecute() { LogPageCommands(*gitContext_).showCommitHistory(); }
void TForm1::OnBatchComplete(BatchRun& run) { BatchCompletion(*gitContext_).everyday(run); }
void TForm1::OnBatchCompleteForClone(BatchRun& run) { BatchCompletion(*gitContext_).clone(run); }

void TForm1::RunExeBatch(const QString& name, const QString& argument, const QString& repoName, BatchEnd end)
{
    if (refuseWhileBatchRuns())
        return;
    BatchRun run;
    run.script = name;
    run.argument = argument;
    run.repoName = repoName;
    run.folder = selectedFolder();
    const auto handler = end == BatchEnd::Clone ? &TForm1::OnBatchCompleteForClone : &TForm1::OnBatchComplete;
    (void)batchRunner_->start(std::move(run), [this, handler](BatchRun& finished) { (this->*handler)(finished); });
}

bool TForm1::batchRunning() const
{
    return batchRunner_ && batchRunner_->running();
}

QString TForm1::currentBatch() const
{
    return batchRunner_ ? batchRunner_->currentScript() : QString();
}

bool TForm1::refuseWhileBatchRuns()
{
    if (!batchRunning())
        return false;
    const QString line = QStringLiteral("A Git script is still running: ") + batchRunner_->currentScriptFile();
    logLine(line);
    StatusBar1->showMessage(line);
    return true;
}

void TForm1::stopBatchRun()
{
    if (batchRunner_)
        batchRunner_->stop();
}

QString TForm1::selectedFolder() const
{
    return platform::withTrailingSlash(workPage_->treeFolder());
}

void TForm1::rootTreeAtDrive()
{
    // The tree here always shows the whole file system from "/": re-rooting it at the selected
    // folder's drive comes down to selecting that folder again.
    workPage_->selectTreeFolder(selectedFolder());
}

void TForm1::doPushImmediately()
{
    // The clone's run ends only when its completion has returned; the push is a run of its own.
    if (PushTimer)
        PushTimer->deleteLater();
    PushTimer = new QTimer(this);
    PushTimer->setObjectName(QStringLiteral("PushTimer"));
    PushTimer->setSingleShot(true);
    PushTimer->setInterval(timerIntervals().delayedPushMs);
    connect(PushTimer, &QTimer::timeout, this, [self = QPointer<TForm1>(this)] {
        MainThreadGate::run([self] {
            if (self)
                self->DoSlightlyDelayedPush();
        });
    });
    PushTimer->start();
}

void TForm1::DoSlightlyDelayedPush()
{
    if (PushTimer) {
        PushTimer->stop();
        PushTimer->deleteLater();
        PushTimer = nullptr;
    }
    gitaddSendExecute();
}
