/*
 * The commands share one order: guards first, then a dialog for what the member enters, then
 * trimming and validation, and last runBatch with the script, its argument, the repository name
 * and BatchEnd::Everyday. Add and commit guard only against a running script and the watch folder
 * and pass no repository name; push, pull and add-commit-push get their repository from readyRepo.
 * Push and add-commit-push write the session's pbToken to a user file before their script starts.
 * Commit texts are signed through signatureOf, which combines the signer, the session's userMagic
 * and the time.
 */
#include "git/RepoCommands.h"

#include "core/Dialogs.h"
#include "core/TextTrim.h"
#include "core/Translations.h"
#include "core/UserFiles.h"
#include "git/GitCommands.h"
#include "git/GitContext.h"
#include "git/GitGuards.h"
#include "git/NameChecks.h"
#include "git/RepoEvents.h"
#include "git/Scripts.h"
#include "platform/Clock.h"

namespace {
// The user file the session's token is written to for the scripts that send to the remote.
const QString pbTokenFile = QStringLiteral(".zav-pb-token");
}

QString RepoCommands::signatureOf(const QString& signer) const
{
    // The time comes from platform::clock(), so the signature's seconds follow whatever clock is
    // installed there.
    return commitSignature(signer, context_.session().userMagic, platform::clock().now());
}

// Add and commit name no repository: their end neither marks one pulled nor drops its events.
void RepoCommands::add()
{
    // A running script stops the command before the watch-folder check is made.
    if (context_.refuseWhileBatchRuns() || !GitGuards(context_).checkIfNotInWatchFolder())
        return;
    const std::optional<QString> answer =
        dialogs().inputQuery(trFmt(QStringLiteral("msg039"), {context_.selectedFolder()}),
                             ::tr(QStringLiteral("msg039a")), QStringLiteral("-A"));
    if (!answer)
        return;
    const QString addWhat = trimCtl(*answer);
    // An answer of only blanks or control characters trims to empty and is refused with msg042,
    // not passed to git.
    if (addWhat.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg042")));
        return;
    }
    context_.runBatch(scripts::add, addWhat, QString(), BatchEnd::Everyday);
}

void RepoCommands::commit()
{
    if (context_.refuseWhileBatchRuns() || !GitGuards(context_).checkIfNotInWatchFolder())
        return;
    const std::optional<QString> answer = dialogs().inputQuery(
        trFmt(QStringLiteral("msg041"), {context_.selectedFolder()}), ::tr(QStringLiteral("msg041a")), QString());
    if (!answer)
        return;
    const QString message = trimCtl(*answer);
    // Too long is refused whole: nothing is cut off the member's words.
    if (!commitMessageFits(message)) {
        showMsg(::tr(QStringLiteral("msg047")));
        return;
    }
    // Commit has a single text, so the second one is passed empty and only the message's quotes
    // are checked.
    if (!validateCommitTexts(message, QString()))
        return;
    // Commit signs with the context's identity, while add-commit-push signs with the session's
    // full name.
    context_.runBatch(scripts::commit, commitArgument(signatureOf(context_.identity()) + unescapedCommitText(message)),
                      QString(), BatchEnd::Everyday);
}

RepoLocation RepoCommands::readyRepo(bool checkHook)
{
    GitGuards guards(context_);
    const RepoLocation repo = guards.repoOfSelectedFolder();
    if (!repo.found())
        return {};
    // With checkHook clear the hook is not read at all; the checks run in this order and the first
    // failure skips the rest.
    if ((checkHook && !context_.checkPrePushHook(true)) || !context_.checkReposEngagement(repo.name)
        || !guards.checkRemoteAndKeys(repo))
        return {};
    return repo;
}

void RepoCommands::addCommitPush()
{
    const RepoLocation repo = readyRepo(true);
    if (!repo.found())
        return;
    // The recorded file events are offered as the description when the member left none.
    const std::optional<CommitTexts> texts = context_.askCommitTexts(getRepoEvents(repo.name));
    if (!texts)
        return;
    const QString addWhat = trimCtl(texts->addWhat);
    const QString title = trimCtl(texts->title);
    const QString description = joinedDescription(texts->description);
    // The description is checked before the title; one msg009 covers both.
    if (!validateCommitTexts(description, title))
        return;
    // The token is written as soon as the quotes pass, before the emptiness check below.
    writeStringToUserFile(context_.session().pbToken, pbTokenFile);
    if (addWhat.isEmpty() || title.isEmpty() || description.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg043")));
        return;
    }
    // The remote and keys are asked again here, after the dialog has closed, though readyRepo
    // already asked before it.
    if (!GitGuards(context_).checkRemoteAndKeys(repo))
        return;
    // Only the description carries the signature; the title goes out unsigned.
    const QString signedDescription = signatureOf(context_.session().fullName) + unescapedCommitText(description);
    context_.runBatch(scripts::addAndSend, addCommitPushArgument(addWhat, unescapedCommitText(title), signedDescription),
                      repo.name, BatchEnd::Everyday);
}

void RepoCommands::push()
{
    const RepoLocation repo = readyRepo(false);
    if (!repo.found())
        return;
    writeStringToUserFile(context_.session().pbToken, pbTokenFile);
    // Push passes no argument; the script gets the repository name alone.
    context_.runBatch(scripts::push, QString(), repo.name, BatchEnd::Everyday);
}

void RepoCommands::pull()
{
    const RepoLocation repo = readyRepo(false);
    if (!repo.found())
        return;
    context_.runBatch(scripts::pull, QString(), repo.name, BatchEnd::Everyday);
}
