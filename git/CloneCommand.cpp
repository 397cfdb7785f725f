/*
 * Runs the clone command as a chain of checks in which each refusal shows a message and stops: no
 * script already running, an organisation name, a folder outside the watch folder, a configured
 * Git system, and a host in the known hosts, added by a script when missing. It then asks for the
 * URL, checks membership with the server, prepares the member's key for SSH URLs, records facts
 * about the target in the session and hands the clone script to the batch runner.
 */
#include "git/CloneCommand.h"

#include "core/Dialogs.h"
#include "core/TextTrim.h"
#include "core/Translations.h"
#include "core/UserFiles.h"
#include "git/CloneSteps.h"
#include "git/GitContext.h"
#include "git/GitGuards.h"
#include "git/RepoModel.h"
#include "git/RunAndCapture.h"
#include "git/Scripts.h"
#include "platform/Paths.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace {
QString clipboardText()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // Without a clipboard the suggested URL gets an empty text.
    return clipboard ? clipboard->text() : QString();
}
} // namespace

void CloneCommand::run()
{
    if (context_.refuseWhileBatchRuns())
        return;
    Session& session = context_.session();
    if (trimCtl(session.orgName).isEmpty()) {
        showMsg(::tr(QStringLiteral("msg148")));
        return;
    }
    GitGuards guards(context_);
    if (!guards.checkIfNotInWatchFolder()) {
        showMsg(::tr(QStringLiteral("msg037")));
        return;
    }
    const QString exeDir = platform::Paths::exeDir();
    const QString configFile = exeDir + QStringLiteral("config.txt");
    const QString configured = configValue(readFileToString(configFile), context_.settings().gitSys);
    if (configured.isEmpty()) {
        showMsg(trFmt(QStringLiteral("msg038"), {configFile}));
        return;
    }
    const QString host = getHostFromUrl(gitHostUrl(configured));
    // The known-hosts script runs only for an unknown host; "rror:" or "unsupported" anywhere in
    // its output ends the clone.
    if (!isHostInKnownHosts(host)) {
        const QString output = runAndCapture(exeDir + scripts::setKnownHosts, {host});
        if (output.contains(QLatin1String("rror:")) || output.contains(QLatin1String("unsupported"))) {
            showMsg(translateServerMsg(output));
            return;
        }
    }

    const QString folder = context_.selectedFolder();
    const std::optional<QString> answer =
        dialogs().inputQuery(trFmt(QStringLiteral("msg033"), {folder}), ::tr(QStringLiteral("msg033a")),
                             defaultCloneUrl(clipboardText(), session.lastRepoText));
    // Cancelling ends the command silently; an answer that trims to nothing is refused with
    // "msg040".
    if (!answer)
        return;
    const QString url = trimCtl(*answer);
    if (url.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg040")));
        return;
    }
    // Remembered before the membership check, so a refused URL is still kept.
    session.lastCloneUrl = url;
    const QString repoName = getRepoNameFromUrl(url);

    // Exactly "OK": a reply that differs in case, by a blank or a line end, or a failed request refuses.
    const QString reply = context_.get(context_.apiUrl(QStringLiteral("checkIfMemberOfRepo"), {session.orgName, repoName}),
                                       session.pbToken);
    if (reply != QLatin1String("OK")) {
        showMsg(trFmt(QStringLiteral("msg040a"), {repoName, session.orgName}));
        return;
    }
    // Any other URL goes on after "msg040b", with no key prepared.
    if (url.startsWith(QLatin1String("git@"))) {
        if (!guards.prepareMemberKey(repoName))
            return;
    } else {
        showMsg(::tr(QStringLiteral("msg040b")));
    }

    // A folder already there is not this clone's to prepare, whatever the script says; an empty one
    // is (git clones into it as into a new one).
    const QFileInfo target(folder + repoName);
    // A symbolic link never counts as an empty folder, and hidden and system entries make a folder
    // non-empty.
    const bool emptyFolder = target.isDir() && !target.isSymLink()
        && QDir(target.filePath()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // A broken link counts as existing: `exists` is false for it but `isSymLink` is true.
    session.cloneTargetExisted = (target.exists() || target.isSymLink()) && !emptyFolder;
    session.firstRepo = countSubfolders(folder) == 0;
    // With no subfolders yet, the tree is rooted at the drive before the script starts.
    if (session.firstRepo)
        context_.rootTreeAtDrive();
    context_.runBatch(scripts::clone, url, repoName, BatchEnd::Clone);
}
