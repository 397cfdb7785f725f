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

bool GitGuards::checkRemoteAndKeys(const QString& repoName)
{
    // Only the repository's own folder has this file: in a sub-folder the command stops without a word.
    const QString config = context_.selectedFolder() + QStringLiteral(".git/config");
    if (!QFileInfo::exists(config))
        return false;
    const QString text = readFileToString(config);
    if (text.contains(QLatin1String("git@")) || text.contains(QLatin1String("https://")))
        return prepareMemberKey(repoName, true);
    return true;
}

bool GitGuards::prepareMemberKey(const QString& repoName, bool setUser)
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
    const QString folder = context_.selectedFolder();
    if (setUser && QFileInfo(folder + QStringLiteral(".git")).isDir()) {
        QString output = runAndCapture(scripts::git, {QStringLiteral("config"), QStringLiteral("user.name"), fullName}, folder);
        if (output.endsWith(QLatin1String("\r\n")))
            output.chop(2);
        context_.log(output);
    }
    return true;
}

QString GitGuards::repoOfSelectedFolder()
{
    if (context_.refuseWhileBatchRuns() || !checkIfNotInWatchFolder())
        return QString();
    // Outside a repository there is nothing to do; a hook check would otherwise look at the
    // repository of an earlier command.
    return context_.findRepoOfPath(context_.selectedFolder() + QStringLiteral("dummy.txt")).name;
}
