/*
 * Each command works only through the GitContext it was built on: it reads the window's state
 * (selected folder, log text, log selection) from the context and writes results back through it,
 * holding nothing of its own. What has to outlive one command sits in the context's session: the
 * commit id a selection picked, for the commands that use it later, and the text the last clear
 * removed, for a restore.
 */
#include "git/LogPageCommands.h"

#include "core/Dialogs.h"
#include "core/Translations.h"
#include "git/CloneSteps.h"
#include "git/CommitHistory.h"
#include "git/CommitHistoryLoader.h"
#include "git/GitContext.h"
#include "platform/Paths.h"
#include "platform/SecretFile.h"

void LogPageCommands::showCommitHistory()
{
    const QString folder = context_.selectedFolder();
    const QString repoName = context_.findRepoOfPath(folder + QStringLiteral("dummy.txt")).name;
    if (repoName.isEmpty()
        || !folderLiesInDataFolder(folder + QStringLiteral("dummy.txt"), context_.settings().workFolderRoot)) {
        showMsg(::tr(QStringLiteral("msg090")));
        return;
    }
    loadCommitHistory(folder);
    context_.showLogPage();
}

void LogPageCommands::loadCommitHistory(const QString& folder)
{
    context_.historyLoader().load(folder);
}

void LogPageCommands::selectionReleased()
{
    Session& session = context_.session();
    // Both buttons are hidden and the id cleared before the pick is read, so a selection that
    // picks nothing leaves no earlier id behind a visible revert button.
    context_.showRevertVersion(false);
    context_.showCheckSignature(false);
    session.selectedCommitId.clear();
    const LogPick pick = pickFromLog(context_.logSelection());
    if (!pick.commitId.isEmpty()) {
        session.selectedCommitId = pick.commitId;
        context_.showRevertVersion(true);
    }
    // The signature button follows its own part of the pick, so it can show with or without a
    // commit id.
    if (pick.signature)
        context_.showCheckSignature(true);
}

void LogPageCommands::checkSignature()
{
    // No signature in the selection means nothing is sent and the button stays as it is.
    const std::optional<QString> signature = signatureText(context_.logSelection());
    if (!signature)
        return;
    const QString reply = context_.get(context_.apiUrl(QStringLiteral("checkUserNameSign"), {*signature}),
                                       context_.session().pbToken);
    // The button is hidden and the selection cleared only after the reply arrived and was shown.
    context_.showCheckSignature(false);
    showMsg(reply);
    context_.clearLogSelection();
}

void LogPageCommands::saveLog()
{
    FileDialogRequest request;
    request.name = QStringLiteral("SaveDialog1");
    request.folder = platform::Paths::exeDir();
    request.filters = QStringList{QStringLiteral("Text file (*.txt)"), QStringLiteral("Any file (*)")};
    request.defaultSuffix = QStringLiteral("txt");
    const std::optional<QString> path = dialogs().saveFileName(request);
    if (!path)
        return;
    if (!writeLogFile(*path, context_.logText()))
        showMsg(::tr(QStringLiteral("msg096")));
}

void LogPageCommands::clearLog()
{
    // Each clear overwrites what the previous one kept: a second clear in a row keeps the already
    // empty log, and restoreLog then finds nothing to bring back.
    context_.session().clearedLog = context_.logText();
    context_.setLogText(QString());
}

void LogPageCommands::restoreLog()
{
    const QString kept = context_.session().clearedLog;
    if (!kept.isEmpty())
        context_.setLogText(kept);
}

bool writeLogFile(const QString& path, const QString& text)
{
    QByteArray bytes;
    if (!text.isEmpty()) {
        // Every line gets CR LF, including the last: "a\nb" becomes "a\r\nb\r\n". An empty log
        // writes an empty file, not one lone CR LF as the split of an empty text would give.
        for (const QString& line : text.split(QLatin1Char('\n')))
            bytes += line.toUtf8() + "\r\n";
    }
    return platform::writeFileWhole(path, bytes);
}
