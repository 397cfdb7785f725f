#include "git/BatchCompletion.h"

#include "core/AppErrors.h"
#include "core/Dialogs.h"
#include "core/Translations.h"
#include "git/BatchJudge.h"
#include "git/BatchRun.h"
#include "git/CloneSetup.h"
#include "git/GitContext.h"
#include "git/GitGuards.h"
#include "git/RepoEvents.h"
#include "git/RepoModel.h"
#include "platform/Desktop.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QUrl>

#include <exception>

namespace {

// Help pages outside the help viewer open in the default browser; without a help site there is
// no page to open.
void openHelpSitePage(const QString& helpSite, const QString& page)
{
    if (!helpSite.isEmpty())
        platform::desktop().openUrl(QUrl(helpSite + page));
}

} // namespace

BatchJudgement BatchCompletion::judge(const BatchRun& run)
{
    const BatchJudgement judgement = judgeBatchOutput(run.script, run.output, run.exitStatus);
    switch (judgement.report) {
    case BatchJudgement::Report::HostKey:
        showMsg(::tr(QStringLiteral("msg088")));
        openHelpSitePage(context_.settings().helpSite, QStringLiteral("knownHosts"));
        return judgement;
    case BatchJudgement::Report::Error:
        showMsg(::tr(QStringLiteral("msg089")));
        return judgement;
    case BatchJudgement::Report::None:
        break;
    }
    // The label keeps showing the folder now in view when the member browsed elsewhere meanwhile.
    Session& session = context_.session();
    if (judgement.markClean) {
        // The mark is the repository's, also when the script ran in a folder inside it.
        const RepoLocation repo = locateRepo(run.folder + QStringLiteral("dummy.txt"));
        session.removeModifiedRepo(repo.found() ? repo.folder : run.folder);
        context_.setCurrentFolderCaption(session.currentFolder.isEmpty() ? run.folder : session.currentFolder);
    }
    if (judgement.deleteEvents)
        deleteRepoEvents(run.repoName);
    return judgement;
}

void BatchCompletion::everyday(BatchRun& run)
{
    // The runner has put the normal cursor back; let the window show it, with the log's last
    // lines, before any message.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    judge(run);
    // Whatever the output said: a failed pull still fetched what it could, and asking again would
    // not help the member.
    if (marksRepoPulled(run.script))
        context_.session().pulledRepos.markPulled(run.repoName);
    context_.refreshTreeAndList();
    context_.startDirectoryWatcher();
}

bool BatchCompletion::prepareClonedRepo(const BatchRun& run, const QString& repoFolder)
{
    const QString exeDir = platform::Paths::exeDir();
    Session& session = context_.session();
    bool defaultsAdded = false;
    QString failure;
    try {
        if (run.repoName.isEmpty())
            throw AppError(QStringLiteral("the clone URL names no repository: ") + run.argument);
        failure = writePrePushHook(exeDir + QStringLiteral("prepushscript.txt"), repoFolder,
                                   prePushHookUrl(context_.settings().systemApiUrl, session.orgName, run.repoName,
                                                  context_.identity()));
        if (failure.isEmpty()) {
            // The member's first commit needs their name and an address, which a new machine's Git lacks.
            const QString said = GitGuards(context_).writeMemberIdentity(repoFolder);
            if (!said.isEmpty())
                context_.log(said);
            defaultsAdded |= addDefaultFile(exeDir + QStringLiteral("defaultGitIgnore.txt"), repoFolder + QStringLiteral(".gitignore"));
            defaultsAdded |= addDefaultFile(exeDir + QStringLiteral("defaultGitAttributes.txt"),
                                            repoFolder + QStringLiteral(".gitattributes"));
            session.pulledRepos.markPulled(run.repoName);
            context_.gotoWatch();
            context_.rememberOrgName(session.orgName);
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure.isEmpty()) {
        context_.log(QStringLiteral("The new repository was not prepared: ") + failure);
        showMsg(::tr(QStringLiteral("msg097")));
    }
    return defaultsAdded;
}

void BatchCompletion::clone(BatchRun& run)
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const bool failed = judge(run).report != BatchJudgement::Report::None;

    // The clone ran in the folder selected when it started, whatever the member selected since.
    const QString parent = run.folder;
    const QString repoFolder = parent + run.repoName + QLatin1Char('/');
    // A folder that was there before is someone else's work, perhaps a repository of another
    // organisation: its hook and files stay as they are, and nothing counts as cloned.
    const bool cloned = !failed && !context_.session().cloneTargetExisted;
    bool defaultsAdded = false;
    if (cloned) {
        defaultsAdded = prepareClonedRepo(run, repoFolder);
    } else {
        context_.log(QStringLiteral("The new repository was not prepared: ")
                     + (failed ? QStringLiteral("the clone reported an error.")
                               : repoFolder + QStringLiteral(" was there before the clone started.")));
        showMsg(::tr(QStringLiteral("msg097")));
    }

    refreshShellFolder(context_.selectedFolder());
    context_.reselectTreeFolder();
    context_.startDirectoryWatcher();
    context_.refreshTreeAndList();
    if (cloned && context_.session().firstRepo) {
        openHelpSitePage(context_.settings().helpSite, QStringLiteral("firstrepo"));
        showMsg(::tr(QStringLiteral("msg097a")));
    }

    // The tree shows the whole file system here, so the new folder can be selected at once; where
    // it is missing, the tree stays on the nearest folder above it.
    context_.selectTreeFolder(repoFolder);
    if (context_.selectedFolder() == parent) {
        showMsg(::tr(defaultsAdded ? QStringLiteral("msg097c") : QStringLiteral("msg097b")));
    } else if (defaultsAdded) {
        const DlgButton answer = dialogs().messageBox(DlgIcon::Question, ::tr(QStringLiteral("msg022")),
                                                      ::tr(QStringLiteral("msg022a")), {DlgButton::Yes, DlgButton::Cancel});
        if (answer == DlgButton::Yes)
            context_.pushShortly(QStringLiteral("Added .gitignore and .gitattributes"),
                                 QStringLiteral("These files were added during cloning"));
    }
}
