/*
 * Carries out the revert commands and the extra scripts over the shared GitContext. Each command
 * refuses while a batch runs, checks its script file and, for reverts, the picked commit, then
 * looks up the repository of the selected folder, passes GitGuards and starts its script with
 * runBatch. In extra the hook check comes right after the lookup, because it reads the repository
 * looked up last. Reverts mark the repository as modified in the session and set the folder
 * caption again, so the caption reflects that mark.
 */
#include "git/RevertCommands.h"

#include "core/Dialogs.h"
#include "core/Translations.h"
#include "core/UserFiles.h"
#include "git/BatchRunner.h"
#include "git/CommitHistory.h"
#include "git/GitCommands.h"
#include "git/GitContext.h"
#include "git/GitGuards.h"
#include "git/LogPageCommands.h"
#include "git/RunAndCapture.h"
#include "git/Scripts.h"

#include <QFileInfo>

namespace {
// The name under which a key fetched from the service is written among the user files; each fetch
// that succeeds replaces the whole file.
const QString privateKeyFile = QStringLiteral(".zav-sshpriv-key");
}

bool RevertCommands::scriptInstalled(const QString& script)
{
    // The script's name resolves to a file path. Only a regular file counts as installed, so a
    // folder of that name is reported as missing too.
    const QString file = BatchRunner::scriptFile(script);
    if (QFileInfo(file).isFile())
        return true;
    showMsg(trFmt(QStringLiteral("msg076"), {file}));
    return false;
}

void RevertCommands::revertVersion()
{
    if (context_.refuseWhileBatchRuns() || !GitGuards(context_).checkIfNotInWatchFolder())
        return;
    Session& session = context_.session();
    const QString commitId = session.selectedCommitId;
    // Without a picked commit nothing runs; only the message is shown.
    if (!isCommitId(commitId)) {
        showMsg(::tr(QStringLiteral("msg044")));
        return;
    }
    if (!scriptInstalled(scripts::restoreToCommit))
        return;
    const DlgButton answer = dialogs().messageBox(DlgIcon::Question, ::tr(QStringLiteral("msg003")),
                                                  trFmt(QStringLiteral("msg003a"), {commitId.left(7)}),
                                                  {DlgButton::Yes, DlgButton::Cancel});
    if (answer != DlgButton::Yes)
        return;
    const QString folder = context_.selectedFolder();
    // A file name under the selected folder makes the lookup start from the folder itself. For
    // example, "/data/proj/" gives "/data/proj/dummy.txt", whose repository is "proj" when
    // "/data/proj" holds ".git".
    const RepoLocation repo = context_.findRepoOfPath(folder + QStringLiteral("dummy.txt"));
    if (!GitGuards(context_).checkRemoteAndKeys(repo))
        return;
    context_.runBatch(scripts::restoreToCommit, commitId, repo.name, BatchEnd::Everyday);
    // The repository is marked at once, whatever the script's outcome: its files may have changed.
    // The pick stays, for the next revert to the same version.
    session.addModifiedRepo(repo.folder);
    // Set again after the marking, so the caption reflects the modified set.
    context_.setCurrentFolderCaption(folder);
}

void RevertCommands::revertFiles()
{
    if (context_.refuseWhileBatchRuns())
        return;
    Session& session = context_.session();
    const QString commitId = session.selectedCommitId;
    if (!isCommitId(commitId)) {
        // The history is opened before the message, so the member can pick a commit right away.
        LogPageCommands(context_).showCommitHistory();
        showMsg(::tr(QStringLiteral("msg045")));
        return;
    }
    if (!GitGuards(context_).checkIfNotInWatchFolder() || !scriptInstalled(scripts::restoreFilesToCommit))
        return;
    const QString folder = context_.selectedFolder();
    const RepoLocation repo = context_.findRepoOfPath(folder + QStringLiteral("dummy.txt"));
    if (!GitGuards(context_).checkRemoteAndKeys(repo))
        return;
    // The names are those of the folder the list shows.
    const QString listed = context_.listFolder();
    QStringList paths;
    for (const QString& name : context_.selectedFileNames())
        paths.append(revertPath(listed + name, repo.folder));
    // A cancel here leaves the session unmarked and nothing started.
    if (!confirmReplacing(repo.folder, commitId, paths))
        return;
    session.addModifiedRepo(repo.folder);
    context_.setCurrentFolderCaption(folder);
    context_.runBatch(scripts::restoreFilesToCommit, revertFilesArgument(commitId, paths), repo.name, BatchEnd::Everyday);
    showMsg(::tr(QStringLiteral("msg046")));
}

bool RevertCommands::confirmReplacing(const QString& repoFolder, const QString& commitId, const QStringList& paths)
{
    // Without paths git would compare the whole repository.
    if (paths.isEmpty())
        return true;
    // In the repository folder, git lists the given paths whose working content differs from the
    // commit, separated by NUL bytes. Literal pathspecs keep characters such as "*" or "?" in file
    // names from acting as wildcards.
    const QString output =
        runAndCapture(scripts::git,
                      QStringList{QStringLiteral("--literal-pathspecs"), QStringLiteral("diff"), QStringLiteral("--name-only"),
                                  QStringLiteral("-z"), commitId, QStringLiteral("--")}
                          + paths,
                      repoFolder);
    // From git's output, only paths that were asked about are kept for the question.
    const QStringList replaced = pathsGitNamed(output, paths);
    if (replaced.isEmpty())
        return true;
    const DlgButton answer = dialogs().messageBox(
        DlgIcon::Warning, ::tr(QStringLiteral("msg680a")),
        trFmt(QStringLiteral("msg680"), {commitId.left(7), replaced.join(QLatin1Char('\n'))}), {DlgButton::Yes, DlgButton::Cancel});
    return answer == DlgButton::Yes;
}

void RevertCommands::extra(int number)
{
    // Any number other than 1 or 2, such as 0 or 5, selects the third script.
    const QString script = number == 1 ? scripts::extra1 : number == 2 ? scripts::extra2 : scripts::extra3;
    // The script is checked before the batch, so a missing script is told even while a batch runs.
    if (!scriptInstalled(script) || context_.refuseWhileBatchRuns())
        return;
    const QString folder = context_.selectedFolder();
    const QString file = context_.selectedItem();
    const QString repoName = context_.findRepoOfPath(folder + QStringLiteral("dummy.txt")).name;
    // Outside a repository there is no hook to check and no key to fetch: the hook check would
    // otherwise look at the repository of an earlier command.
    if (!repoName.isEmpty()) {
        if (!context_.checkPrePushHook(true))
            return;
        fetchPrivateKey(repoName);
    }
    // Outside a repository the script still runs, with an empty repository name.
    context_.runBatch(script, extraArgument(folder, file), repoName, BatchEnd::Everyday);
}

void RevertCommands::fetchPrivateKey(const QString& repoName)
{
    const Session& session = context_.session();
    // The request names the organisation and the repository, and carries the session's token.
    const QString reply =
        context_.get(context_.apiUrl(QStringLiteral("getPrvKey"), {session.orgName, repoName}), session.pbToken);
    if (reply.isEmpty())
        return;
    // An error text is no key: the key in place, if any, may still serve the script.
    if (reply.contains(QLatin1String("rror:"))) {
        context_.log(QStringLiteral("The private key of ") + repoName
                     + QStringLiteral(" was not fetched, the service answered: ") + translateServerMsg(reply));
        return;
    }
    writeStringToUserFile(reply, privateKeyFile);
}
