// The Git commands of the folder menu. The handlers are one line each: the commands' logic lives in
// RepoCommands, CloneCommand and RevertCommands, which reach the window through its Git context;
// their scripts run one at a time through GitRuns.
#include "core/window/TForm1.h"

#include "core/window/MainActions.h"
#include "git/CloneCommand.h"
#include "git/window/FormGitContext.h"
#include "git/window/GitRuns.h"
#include "git/LogPageCommands.h"
#include "git/RepoCommands.h"
#include "git/RevertCommands.h"

#include <QAction>

void TForm1::wireGitActions()
{
    // GitRuns is parented to the form and collects these actions into its group as it is
    // constructed, so the actions must already exist at this point.
    gitRuns_ = new GitRuns(*this);
    const MainActions& a = *actions_;
    bindAction(a.gitaddSend, &TForm1::gitaddSendExecute);
    bindAction(a.GitPull, &TForm1::GitPullExecute);
    bindAction(a.CloneInto, &TForm1::CloneIntoExecute);
    bindAction(a.GitAdd, &TForm1::GitAddExecute);
    bindAction(a.GitCommit, &TForm1::GitCommitExecute);
    bindAction(a.GitPush, &TForm1::GitPushExecute);
    bindAction(a.revertFiles, &TForm1::revertFilesExecute);
    bindAction(a.gitExtra1, &TForm1::gitExtra1Execute);
    bindAction(a.gitExtra2, &TForm1::gitExtra2Execute);
    bindAction(a.gitExtra3, &TForm1::gitExtra3Execute);
    bindAction(a.gitCommitHistory, &TForm1::gitCommitHistoryExecute);
}

GitContext& TForm1::gitContext()
{
    return *gitContext_;
}

AddCommitPushHost& TForm1::addCommitPushHost()
{
    // This downcast holds because makeLogPage creates gitContext_ as a FormGitContext, so it may
    // only be called after that.
    return static_cast<FormGitContext&>(*gitContext_);
}

void TForm1::stopBatchRun()
{
    // The pointer is null until wireGitActions has run, so a stop requested before then does
    // nothing.
    if (gitRuns_)
        gitRuns_->stopBatchRun();
}

// Each handler builds a short-lived command object over the Git context for one call, so
// gitContext_ must exist before any of these actions fires.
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
// This action is not in GitRuns' group of script commands, so it stays enabled while a script
// runs.
void TForm1::gitCommitHistoryExecute() { LogPageCommands(*gitContext_).showCommitHistory(); }
