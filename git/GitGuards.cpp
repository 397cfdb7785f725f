// The guards the Git commands run before their script, and the member's key for a repository.
#include "core/TForm1.h"

#include "core/Dialogs.h"
#include "core/Translations.h"
#include "core/UserFiles.h"
#include "git/CloneSteps.h"
#include "git/RepoModel.h"
#include "git/RunAndCapture.h"
#include "git/Scripts.h"
#include "platform/Paths.h"

#include <QFileInfo>

bool TForm1::checkIfNotInWatchFolder()
{
    if (folderLiesInDataFolder(selectedFolder(), settings_.workFolderRoot))
        return true;
    if (!settings_.workFolderWarn)
        return true;
    // The question is whether to stop: Yes stops.
    const DlgButton answer = dialogs().messageBox(DlgIcon::Question, trFmt(QStringLiteral("msg101a"), {settings_.workFolderRoot}),
                                                  ::tr(QStringLiteral("msg101")), {DlgButton::Yes, DlgButton::No});
    return answer == DlgButton::No;
}

bool TForm1::checkRemoteAndKeys(const QString& repoName)
{
    // Only the repository's own folder has this file: in a sub-folder the command stops without a word.
    const QString config = selectedFolder() + QStringLiteral(".git/config");
    if (!QFileInfo::exists(config))
        return false;
    const QString text = readFileToString(config);
    if (text.contains(QLatin1String("git@")) || text.contains(QLatin1String("https://")))
        return prepareMemberKey(repoName, true);
    return true;
}

bool TForm1::prepareMemberKey(const QString& repoName, bool setUser)
{
    const QString keyFile = memberKeyPath(platform::Paths::exeDir(), repoName, session_.fullName);
    if (!QFileInfo::exists(keyFile)) {
        const DlgButton answer = dialogs().messageBox(
            DlgIcon::Error, ::tr(QStringLiteral("msg035a")),
            trFmt(QStringLiteral("msg035"), {memberKeyName(repoName, session_.fullName)}), {DlgButton::Yes, DlgButton::Cancel});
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
    const QString sel = selectedFolder();
    if (setUser && QFileInfo(sel + QStringLiteral(".git")).isDir()) {
        QString output = runAndCapture(scripts::git, {QStringLiteral("config"), QStringLiteral("user.name"), session_.fullName}, sel);
        if (output.endsWith(QLatin1String("\r\n")))
            output.chop(2);
        logLine(output);
    }
    return true;
}
