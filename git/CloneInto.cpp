// "Clone into...": a repository of the organisation cloned below the selected folder.
#include "core/TForm1.h"

#include "core/Dialogs.h"
#include "core/ServiceClient.h"
#include "core/Translations.h"
#include "core/UserFiles.h"
#include "git/CloneSteps.h"
#include "git/RepoModel.h"
#include "git/RunAndCapture.h"
#include "git/Scripts.h"
#include "platform/Paths.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
// Gives empty text when the application has no clipboard, so the clone dialog then offers the last
// repository text instead.
QString clipboardText()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}
} // namespace

void TForm1::CloneIntoExecute()
{
    // The guards run from cheapest to costliest: a running batch, the organisation code and the
    // watch-folder check come before any file, script or network work.
    if (refuseWhileBatchRuns())
        return;
    if (session_.orgName.trimmed().isEmpty()) {
        showMsg(::tr(QStringLiteral("msg148")));
        return;
    }
    if (!checkIfNotInWatchFolder()) {
        showMsg(::tr(QStringLiteral("msg037")));
        return;
    }
    const QString exeDir = platform::Paths::exeDir();
    const QString configFile = exeDir + QStringLiteral("config.txt");
    // The setting named by settings_.gitSys is looked up in config.txt beside the executable; a
    // missing line or an empty setting name both give empty text and stop here.
    const QString configured = configValue(readFileToString(configFile), settings_.gitSys);
    if (configured.isEmpty()) {
        showMsg(trFmt(QStringLiteral("msg038"), {configFile}));
        return;
    }
    const QString host = getHostFromUrl(gitHostUrl(configured));
    if (!isHostInKnownHosts(host)) {
        const QString output = runAndCapture(exeDir + scripts::setKnownHosts, {host});
        // "rror:" catches both "Error:" and "error:" in the script's output.
        if (output.contains(QLatin1String("rror:")) || output.contains(QLatin1String("unsupported"))) {
            showMsg(translateServerMsg(output));
            return;
        }
    }

    const QString sel = selectedFolder();
    const std::optional<QString> answer = dialogs().inputQuery(
        trFmt(QStringLiteral("msg033"), {sel}), ::tr(QStringLiteral("msg033a")), defaultCloneUrl(clipboardText(), session_.lastRepoText));
    // No answer means the dialog was cancelled, and nothing is reported.
    if (!answer)
        return;
    const QString url = answer->trimmed();
    if (url.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg040")));
        return;
    }
    // The URL is remembered before the membership check, so it is kept even when the check
    // refuses.
    session_.lastCloneUrl = url;
    const QString repoName = getRepoNameFromUrl(url);

    // Exactly "OK": a reply that differs in case, by a blank or a line end, or a failed request refuses.
    const QString reply = httpGetJson(apiUrl(QStringLiteral("checkIfMemberOfRepo"), {session_.orgName, repoName}), session_.pbToken);
    if (reply != QLatin1String("OK")) {
        showMsg(trFmt(QStringLiteral("msg040a"), {repoName, session_.orgName}));
        return;
    }
    // Only "git@" URLs go over SSH and need the member's key prepared; any other URL gets a
    // message, and the clone still runs.
    if (url.startsWith(QLatin1String("git@"))) {
        if (!prepareMemberKey(repoName, false))
            return;
    } else {
        showMsg(::tr(QStringLiteral("msg040b")));
    }

    batchRepoName = repoName;
    // A selected folder without subfolders marks the first repository, and the tree is rooted at
    // the drive before the clone starts.
    session_.firstRepo = countSubfolders(sel) == 0;
    if (session_.firstRepo)
        rootTreeAtDrive();
    // batchRepoName is set first so that OnBatchCompleteForClone knows which repository the batch
    // cloned.
    RunExeBatch(scripts::clone, url, &TForm1::OnBatchCompleteForClone);
}
