#include "git/window/GitRuns.h"

#include "core/AppException.h"
#include "core/window/BottomBar.h"
#include "core/Dialogs.h"
#include "core/window/MainActions.h"
#include "core/MainThreadGate.h"
#include "core/window/TForm1.h"
#include "core/TimerIntervals.h"
#include "core/Translations.h"
#include "git/BatchCompletion.h"
#include "git/BatchRunner.h"
#include "git/BatchStatus.h"
#include "git/GitContext.h"
#include "git/window/LogPage.h"
#include "platform/Paths.h"
#include "workfolder/window/WorkPage.h"

#include <QAction>
#include <QActionGroup>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

GitRuns::GitRuns(TForm1& form) : QObject(&form), form_(form)
{
    batchRunner_ = new BatchRunner(this);
    // The log shows a script's output as it comes; the bottom bar what runs, and for how long.
    batchRunner_->setLog([this](QString lines) { form_.logOutput(std::move(lines)); });
    auto* status = new BatchStatus(
        [this](const QString& text) {
            QLabel* label = form_.bottomBar().batchStatus;
            label->setText(text);
            label->setVisible(!text.isEmpty());
        },
        this);
    // The commands that start Git scripts are off while one runs.
    gitActionGroup_ = new QActionGroup(this);
    gitActionGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    const MainActions& a = form_.actions();
    for (QAction* action : {a.gitaddSend, a.GitPull, a.CloneInto, a.GitAdd, a.GitCommit, a.GitPush, a.gitExtra1,
                            a.gitExtra2, a.gitExtra3, a.revertFiles})
        gitActionGroup_->addAction(action);
    connect(batchRunner_, &BatchRunner::starting, this, [this, status](const BatchRun& run) {
        gitActionGroup_->setEnabled(false);
        form_.workPage().stopDirectoryWatcher(form_.closing);
        if (!run.script.contains(QLatin1String("gClone")))
            form_.PageControl1->setCurrentWidget(&form_.logPage());
        status->started(batchRunner_->currentScriptFile());
    });
    connect(batchRunner_, &BatchRunner::scriptEnded, status, &BatchStatus::ended);
    connect(batchRunner_, &BatchRunner::ended, this, [this](const BatchRun& run, bool handled) {
        gitActionGroup_->setEnabled(true);
        // An end that failed half-way must not leave the directory watcher stopped.
        if (!handled && form_.workPage().watcherStopped)
            guarded([this] { form_.workPage().startDirectoryWatcher(); });
        emit form_.batchFinished(run.script);
    });
}

void GitRuns::OnBatchComplete(BatchRun& run) { BatchCompletion(form_.gitContext()).everyday(run); }
void GitRuns::OnBatchCompleteForClone(BatchRun& run) { BatchCompletion(form_.gitContext()).clone(run); }

void GitRuns::RunExeBatch(const QString& name, const QString& argument, const QString& repoName, BatchEnd end)
{
    if (refuseWhileBatchRuns())
        return;
    BatchRun run;
    run.script = name;
    run.argument = argument;
    run.repoName = repoName;
    run.folder = selectedFolder();
    const auto handler = end == BatchEnd::Clone ? &GitRuns::OnBatchCompleteForClone : &GitRuns::OnBatchComplete;
    (void)batchRunner_->start(std::move(run), [this, handler](BatchRun& finished) { (this->*handler)(finished); });
}

bool GitRuns::batchRunning() const
{
    return batchRunner_->running();
}

QString GitRuns::currentBatch() const
{
    return batchRunner_->currentScript();
}

bool GitRuns::refuseWhileBatchRuns()
{
    if (!batchRunning())
        return false;
    const QString line = QStringLiteral("A Git script is still running: ") + batchRunner_->currentScriptFile();
    form_.logLine(line);
    form_.bottomBar().StatusBar1->showMessage(line);
    return true;
}

void GitRuns::stopBatchRun()
{
    batchRunner_->stop();
}

QString GitRuns::selectedFolder() const
{
    return platform::withTrailingSlash(form_.workPage().treeFolder());
}

void GitRuns::rootTreeAtDrive()
{
    // The tree here always shows the whole file system from "/": re-rooting it at the selected
    // folder's drive comes down to selecting that folder again.
    form_.workPage().selectTreeFolder(selectedFolder());
}

void GitRuns::doPushImmediately()
{
    // The clone's run ends only when its completion has returned; the push is a run of its own.
    if (PushTimer)
        PushTimer->deleteLater();
    PushTimer = new QTimer(this);
    PushTimer->setObjectName(QStringLiteral("PushTimer"));
    PushTimer->setSingleShot(true);
    PushTimer->setInterval(timerIntervals().delayedPushMs);
    connect(PushTimer, &QTimer::timeout, this, [self = QPointer<GitRuns>(this)] {
        MainThreadGate::run([self] {
            if (self)
                self->DoSlightlyDelayedPush();
        });
    });
    PushTimer->start();
}

void GitRuns::DoSlightlyDelayedPush()
{
    if (PushTimer) {
        PushTimer->stop();
        PushTimer->deleteLater();
        PushTimer = nullptr;
    }
    form_.gitaddSendExecute();
}

bool GitRuns::askPullIfNotPulled(const QString& repoName)
{
    return askPullIfNotPulledWith(repoName, [this] { form_.GitPullExecute(); });
}

bool GitRuns::askPullIfNotPulledWith(const QString& repoName, const std::function<void()>& pull)
{
    if (form_.session().pulledRepos.isPulled(repoName))
        return true;
    const DlgButton answer =
        dialogs().messageBox(DlgIcon::Question, ::tr(QStringLiteral("msg008")), ::tr(QStringLiteral("msg008a")),
                             {DlgButton::Yes, DlgButton::No, DlgButton::Cancel});
    if (answer == DlgButton::No)
        return true;
    if (answer != DlgButton::Yes)
        return false;
    // The pull's guards may refuse it; a batch running already is not this pull.
    const bool runningBefore = batchRunning();
    pull();
    // The file is opened once the pull has finished, not while Git may still be writing it.
    if (!runningBefore && batchRunning())
        waitForBatchEnd();
    return true;
}

void GitRuns::waitForBatchEnd()
{
    // The batch's completion reaches this thread through the main-thread gate: under a wait that
    // holds the gate it could not arrive before that wait ends, so waiting here would never end.
    if (MainThreadGate::busy() || !batchRunning())
        return;
    QEventLoop loop;
    connect(&form_, &TForm1::batchFinished, &loop, &QEventLoop::quit);
    // A batch dropped at shutdown ends without its completion signal.
    QTimer dropped;
    dropped.setInterval(100);
    connect(&dropped, &QTimer::timeout, &loop, [this, &loop] {
        if (!batchRunning())
            loop.quit();
    });
    dropped.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
