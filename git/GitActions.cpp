// The everyday Git commands of the folder menu: add, commit, add-commit-push, push and pull. Each
// runs its guards, asks what it needs and ends by starting its script, whose completion judges it.
#include "core/TForm1.h"

#include "core/Dialogs.h"
#include "core/TextTrim.h"
#include "core/Translations.h"
#include "core/UserFiles.h"
#include "git/GitCommands.h"
#include "git/NameChecks.h"
#include "git/RepoEvents.h"
#include "git/Scripts.h"
#include "git/TForm2.h"
#include "platform/Clock.h"

#include <QLineEdit>

namespace {
const QString pbTokenFile = QStringLiteral(".zav-pb-token");
}

void TForm1::wireGitActions()
{
    bindAction(gitaddSend, &TForm1::gitaddSendExecute);
    bindAction(GitPull, &TForm1::GitPullExecute);
    bindAction(GitAdd, &TForm1::GitAddExecute);
    bindAction(GitCommit, &TForm1::GitCommitExecute);
    bindAction(GitPush, &TForm1::GitPushExecute);
}

QString TForm1::signatureOf(const QString& signer) const
{
    return commitSignature(signer, session_.userMagic, platform::clock().now());
}

void TForm1::GitAddExecute()
{
    if (refuseWhileBatchRuns() || !checkIfNotInWatchFolder())
        return;
    const std::optional<QString> answer = dialogs().inputQuery(
        trFmt(QStringLiteral("msg039"), {selectedFolder()}), ::tr(QStringLiteral("msg039a")), QStringLiteral("-A"));
    if (!answer)
        return;
    const QString addWhat = trimCtl(*answer);
    if (addWhat.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg042")));
        return;
    }
    RunExeBatch(scripts::add, addWhat, &TForm1::OnBatchComplete);
}

void TForm1::GitCommitExecute()
{
    if (refuseWhileBatchRuns() || !checkIfNotInWatchFolder())
        return;
    const std::optional<QString> answer = dialogs().inputQuery(
        trFmt(QStringLiteral("msg041"), {selectedFolder()}), ::tr(QStringLiteral("msg041a")), QString());
    if (!answer)
        return;
    const QString message = trimCtl(*answer);
    // Too long is refused whole: nothing is cut off the member's words.
    if (!commitMessageFits(message)) {
        showMsg(::tr(QStringLiteral("msg047")));
        return;
    }
    if (!validateCommitTexts(message, QString()))
        return;
    RunExeBatch(scripts::commit, commitArgument(signatureOf(usernameEdit->text()) + message), &TForm1::OnBatchComplete);
}

QString TForm1::repoOfSelectedFolder()
{
    if (refuseWhileBatchRuns() || !checkIfNotInWatchFolder())
        return QString();
    // Outside a repository there is nothing to do; a hook check would otherwise look at the
    // repository of an earlier command.
    return findRepoOfPath(selectedFolder() + QStringLiteral("dummy.txt")).name;
}

void TForm1::gitaddSendExecute()
{
    const QString repoName = repoOfSelectedFolder();
    if (repoName.isEmpty())
        return;
    if (!checkPrePushHook(true) || !checkReposEngagement(repoName) || !checkRemoteAndKeys(repoName))
        return;

    TForm2& dialog = addCommitPushWindow(this);
    // What was typed before, or left from the last use, stays; otherwise the recorded file events
    // are offered as the description.
    if (trimCtl(dialog.CommitMsg->toPlainText()).isEmpty())
        dialog.CommitMsg->setPlainText(getRepoEvents(repoName));
    if (dialog.exec() != QDialog::Accepted)
        return;

    const QString addWhat = trimCtl(dialog.gitAddWhat->text());
    const QString title = trimCtl(dialog.commTitle->text());
    const QString description = joinedDescription(dialog.CommitMsg->toPlainText());
    if (!validateCommitTexts(description, title))
        return;
    writeStringToUserFile(session_.pbToken, pbTokenFile);
    if (addWhat.isEmpty() || title.isEmpty() || description.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg043")));
        return;
    }
    if (!checkRemoteAndKeys(repoName))
        return;
    const QString signedDescription = signatureOf(session_.fullName) + description;
    batchRepoName = repoName;
    RunExeBatch(scripts::addAndSend, addCommitPushArgument(addWhat, title, signedDescription), &TForm1::OnBatchComplete);
}

void TForm1::GitPushExecute()
{
    const QString repoName = repoOfSelectedFolder();
    if (repoName.isEmpty())
        return;
    if (!checkReposEngagement(repoName) || !checkRemoteAndKeys(repoName))
        return;
    writeStringToUserFile(session_.pbToken, pbTokenFile);
    batchRepoName = repoName;
    RunExeBatch(scripts::push, QString(), &TForm1::OnBatchComplete);
}

void TForm1::GitPullExecute()
{
    const QString repoName = repoOfSelectedFolder();
    if (repoName.isEmpty())
        return;
    if (!checkReposEngagement(repoName) || !checkRemoteAndKeys(repoName))
        return;
    batchRepoName = repoName;
    RunExeBatch(scripts::pull, QString(), &TForm1::OnBatchComplete);
}
