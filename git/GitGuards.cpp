#include "git/GitGuards.h"

#include "core/Dialogs.h"
#include "core/Translations.h"
#include "core/UserFiles.h"
#include "git/CloneSteps.h"
#include "git/GitContext.h"
#include "git/RunAndCapture.h"
#include "git/Scripts.h"
#include "platform/Paths.h"

#include <QFileInfo>

bool GitGuards::checkIfNotInWatchFolder()
{
    return ::checkIfNotInWatchFolder(context_.settings(), context_.selectedFolder());
}

bool checkIfNotInWatchFolder(const SettingsValues& settings, const QString& folder)
{
    if (folderLiesInDataFolder(folder, settings.workFolderRoot))
        return true;
    if (!settings.workFolderWarn)
        return true;
    // The question is whether to stop: Yes stops.
    const DlgButton answer = dialogs().messageBox(DlgIcon::Question,
                                                  trFmt(QStringLiteral("msg101a"), {settings.workFolderRoot}),
                                                  ::tr(QStringLiteral("msg101")), {DlgButton::Yes, DlgButton::No});
    return answer == DlgButton::No;
}

bool GitGuards::checkRemoteAndKeys(const RepoLocation& repo)
{
    if (!repo.found())
        return false;
    const QString config = repo.folder + QStringLiteral(".git/config");
    if (!QFileInfo::exists(config))
        return false;
    const QString text = readFileToString(config);
    if (text.contains(QLatin1String("git@")) || text.contains(QLatin1String("https://")))
        return prepareMemberKey(repo.name, repo.folder);
    return true;
}

bool GitGuards::prepareMemberKey(const QString& repoName, const QString& identityFolder)
{
    const QString fullName = context_.session().fullName;
    const QString keyFile = memberKeyPath(platform::Paths::exeDir(), repoName, fullName);
    if (!QFileInfo::exists(keyFile)) {
        const DlgButton answer = dialogs().messageBox(
            DlgIcon::Error, ::tr(QStringLiteral("msg035a")),
            trFmt(QStringLiteral("msg035"), {memberKeyName(repoName, fullName)}), {DlgButton::Yes, DlgButton::Cancel});
        if (answer != DlgButton::Yes)
            return false;
        if (!QFileInfo::exists(keyFile)) {
            showMsg(::tr(QStringLiteral("msg036")));
            return false;
        }
    }
    // A key that could not be copied is no key: the script would run with a stale one or none.
    if (!copyFileToUserFile(keyFile, QStringLiteral(".zav-sshpriv-key")))
        return false;
    if (!identityFolder.isEmpty() && QFileInfo(identityFolder + QStringLiteral(".git")).isDir())
        context_.log(writeMemberIdentity(identityFolder));
    return true;
}

QString GitGuards::writeMemberIdentity(const QString& folder)
{
    const auto config = [&folder](const QStringList& words) {
        return runAndCapture(scripts::git, QStringList{QStringLiteral("config")} + words, folder);
    };
    QString output = config({QStringLiteral("user.name"), context_.session().fullName});
    // An address the member set for Git themselves (for every repository, or for this one) stays.
    if (config({QStringLiteral("user.email")}).trimmed().isEmpty())
        output += config({QStringLiteral("user.email"),
                          placeholderCommitEmail(context_.identity(), context_.session().orgName)});
    while (output.endsWith(QLatin1String("\r\n")))
        output.chop(2);
    return output;
}

RepoLocation GitGuards::repoOfSelectedFolder()
{
    if (context_.refuseWhileBatchRuns() || !checkIfNotInWatchFolder())
        return {};
    // Outside a repository there is nothing to do; a hook check would otherwise look at the
    // repository of an earlier command.
    return context_.findRepoOfPath(context_.selectedFolder() + QStringLiteral("dummy.txt"));
}
