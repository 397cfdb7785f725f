// The Git commands of the folder menu and the running of their scripts. The handlers are one line
// each: the commands' logic lives in RepoCommands, CloneCommand and BatchCompletion, which reach the
// window through its Git context.
#include "core/TForm1.h"

#include "core/AppException.h"
#include "core/MainThreadGate.h"
#include "core/TimerIntervals.h"
#include "git/BatchCompletion.h"
#include "git/BatchRunner.h"
#include "git/BatchStatus.h"
#include "git/CloneCommand.h"
#include "git/FormGitContext.h"
#include "git/LogAppend.h"
#include "git/RepoCommands.h"
#include "git/RevertCommands.h"
#include "platform/Paths.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

void TForm1::wireGitActions()
{
    gitContext_ = std::make_unique<FormGitContext>(*this);
    batchRunner_ = new BatchRunner(this);
    // The log shows a script's output as it comes; the bottom bar what runs, and for how long.
    batchRunner_->setLog([this](QString entry) {
        // What arrived while the log took the entry before comes as one: a fast script's output in
        // entries of megabytes, whose lines the log groups as it groups a large entry's.
        flushHeldLog();
        appendLogEntry(*MemoLog, std::move(entry), streamedPieceChars);
    });
    auto* status = new BatchStatus(
        [this](const QString& text) {
            batchStatus->setText(text);
            batchStatus->setVisible(!text.isEmpty());
        },
        this);
    // The commands that start Git scripts are off while one runs.
    gitActionGroup_ = new QActionGroup(this);
    gitActionGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    for (QAction* action : {gitaddSend, GitPull, CloneInto, GitAdd, GitCommit, GitPush, gitExtra1, gitExtra2,
                            gitExtra3, revertFiles})
        gitActionGroup_->addAction(action);
    connect(batchRunner_, &BatchRunner::starting, this, [this, status](const BatchRun& run) {
        gitActionGroup_->setEnabled(false);
        stopDirectoryWatcher();
        if (!run.script.contains(QLatin1String("gClone")))
            PageControl1->setCurrentWidget(tsLog);
        status->started(batchRunner_->currentScriptFile());
    });
    connect(batchRunner_, &BatchRunner::scriptEnded, status, &BatchStatus::ended);
    connect(batchRunner_, &BatchRunner::ended, this, [this](const BatchRun& run, bool handled) {
        gitActionGroup_->setEnabled(true);
        // An end that failed half-way must not leave the directory watcher stopped.
        if (!handled && watcherStopped)
            guarded([this] { startDirectoryWatcher(); });
        emit batchFinished(run.script);
    });

    bindAction(gitaddSend, &TForm1::gitaddSendExecute);
    bindAction(GitPull, &TForm1::GitPullExecute);
    bindAction(CloneInto, &TForm1::CloneIntoExecute);
    bindAction(GitAdd, &TForm1::GitAddExecute);
    bindAction(GitCommit, &TForm1::GitCommitExecute);
    bindAction(GitPush, &TForm1::GitPushExecute);
    bindAction(revertFiles, &TForm1::revertFilesExecute);
    bindAction(gitExtra1, &TForm1::gitExtra1Execute);
    bindAction(gitExtra2, &TForm1::gitExtra2Execute);
    bindAction(gitExtra3, &TForm1::gitExtra3Execute);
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
    return platform::withTrailingSlash(treeFolder());
}

void TForm1::rootTreeAtDrive()
{
    // The tree here always shows the whole file system from "/": re-rooting it at the selected
    // folder's drive comes down to selecting that folder again.
    selectTreeFolder(selectedFolder());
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
