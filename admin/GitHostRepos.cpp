/*
 * Carries out the Manage page's repository commands on the Git host. list runs the listing script
 * with the token field's text, and select hands over to RepoMembers. create checks credits, the
 * organisation, the token and the name with the service, runs the creation script, reads its
 * record, then adds a push webhook with a secret the service issues. The token and webhook secret
 * reach scripts only through GitHostSecrets, and local copies are wiped after use. Failures are
 * logged and shown as messages, except an unreadable id, which throws AppError.
 */
#include "admin/GitHostRepos.h"

#include "admin/AdminContext.h"
#include "admin/GitHostOutput.h"
#include "admin/GitHostScripts.h"
#include "admin/ManagerKey.h"
#include "admin/RepoMembers.h"
#include "core/AppErrors.h"
#include "core/Credits.h"
#include "core/Dialogs.h"
#include "core/SecretCipher.h"
#include "core/ServerReplyText.h"
#include "core/Translations.h"
#include "git/NameChecks.h"


void GitHostRepos::list()
{
    const QString kind = context_.settings().gitSys;
    // Clearing the list first means a failed or refused listing leaves it empty rather than stale.
    context_.showRepos({});
    QString typed = context_.tokenText();
    QString token = typed.trimmed();
    wipeSecret(typed);
    // The field gets the trimmed token back, and the untrimmed copy has already been wiped.
    context_.setTokenText(token);
    if (token.isEmpty()) {
        showMsg(trFmt(QStringLiteral("msg111"), {kind}));
        return;
    }
    // No webhook secret is given, so only the token variable carries a value.
    const CapturedRun run = runGitHostScript(githostscripts::listRepos, {kind}, {token, {}});
    wipeSecret(token);
    // The window stays responsive while the script runs: whatever came into the list meanwhile goes.
    context_.showRepos({});
    // A script that did not run has already shown its own message.
    if (!run.ran)
        return;
    // "rror:" matches both "Error:" and "error:" in the output.
    if (reportsError(run.output)) {
        context_.log(translateServerMsg(run.output));
        showMsg(::tr(QStringLiteral("msg112")));
        return;
    }
    const RepoListing listing = parseRepoListing(run.output);
    // Only lines with five fields and a bad id get here. Lines of any other shape are not logged.
    for (const QString& line : listing.skippedLines)
        context_.log(QStringLiteral("Repository list: a line whose project id is no whole number was left out: ") + line);
    context_.showRepos(listing.repos);
}

void GitHostRepos::select()
{
    RepoMembers(context_).showSelected();
}

namespace {

// How the service tells an owner's own token from one out of a manager key.
QString managerFlagOf(const GitHostToken& token)
{
    // The same flag goes into the name check's URL and into the webhook secret's request body.
    return token.fromManagerKey ? QStringLiteral("1") : QStringLiteral("0");
}

// The service allows the organisation another repository.
bool creditsAllowRepo(AdminContext& context)
{
    const QString reply = context.get(context.apiUrl(QStringLiteral("checkCredits/createRepo")), context.session().pbToken);
    // Only the exact reply "ok" passes. Any other reply, error text included, offers the credit
    // checkout.
    if (reply == QLatin1String("ok"))
        return true;
    offerCreditCheckout(::tr(QStringLiteral("msg501")), QString());
    return false;
}

// Stops the creation with "msg124" after logging what the script printed.
void reportUnreadableRecord(AdminContext& context, const QString& kind, const QString& output)
{
    context.log(QStringLiteral("create_repos.bat printed no repository record:\n") + output);
    showMsg(trFmt(QStringLiteral("msg124"), {kind}));
}

} // namespace

void GitHostRepos::create()
{
    const QString kind = context_.settings().gitSys;
    const QString org = context_.session().orgName;
    // Credits are asked for before the organisation name is checked.
    if (!creditsAllowRepo(context_))
        return;
    if (org.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg148")));
        return;
    }
    const GitHostToken token = resolveGitHostToken(context_, ::tr(QStringLiteral("msg136")), QStringLiteral("msg136a"));
    // A cancelled or blank token ends the command here with no message of its own.
    if (token.cancelled || token.blank)
        return;
    if (token.token.isEmpty()) {
        showMsg(trFmt(QStringLiteral("msg121"), {kind}));
        return;
    }
    const QString managerFlag = managerFlagOf(token);

    const std::optional<QString> answer =
        dialogs().inputQuery(trFmt(QStringLiteral("msg137"), {kind}), ::tr(QStringLiteral("msg137a")), QString());
    if (!answer)
        return;
    const QString name = answer->trimmed();
    if (!validateNewName(name)) {
        showMsg(::tr(QStringLiteral("msg122")));
        return;
    }
    const QString nameCheck = context_.get(context_.apiUrl(QStringLiteral("checkUniqueOrgRepo"), {org, name, managerFlag}),
                                           context_.session().pbToken);
    // This reply must be exactly "OK", in upper case, unlike the credit check's "ok". Any other
    // reply is shown with the name and organisation.
    if (nameCheck != QLatin1String("OK")) {
        showMsg(replyAsMessage(nameCheck, {name, org}));
        return;
    }

    const CapturedRun created = runGitHostScript(githostscripts::createRepo, {kind, name}, {token.token, {}});
    if (!created.ran)
        return;
    // Checked before parsing, because the all-"null" failure record would otherwise pass as five
    // parts.
    if (creationFailed(created.output)) {
        showMsg(trFmt(QStringLiteral("msg124"), {kind}));
        return;
    }
    const CreationRecord record = parseCreationRecord(created.output);
    if (record.outcome == CreationRecord::Outcome::NotFiveParts) {
        reportUnreadableRecord(context_, kind, created.output);
        return;
    }
    if (record.outcome == CreationRecord::Outcome::IdNotANumber) {
        // The repository may well exist: what the script said stays in the log.
        context_.log(QStringLiteral("create_repos.bat printed:\n") + created.output);
        throw AppError(QStringLiteral("'%1' is not a valid integer value").arg(record.idText));
    }
    // A repository made with a manager key stays off the list, but its clone URL is still shown.
    if (!token.fromManagerKey)
        context_.addRepo({name, record.data});
    context_.showCloneUrl(record.data.cloneUrl);

    // Runs after the clone URL is shown, so a webhook failure leaves the new repository listed and
    // its URL in place.
    addPushWebhook(name, record, token, created.output);
}

void GitHostRepos::addPushWebhook(const QString& name, const CreationRecord& record, const GitHostToken& token,
                                  const QString& creationOutput)
{
    const QString kind = context_.settings().gitSys;
    const QString org = context_.session().orgName;
    const QString managerFlag = managerFlagOf(token);
    // An empty reference would move the URL into its place on the script's command line.
    const QString reference = projectReference(kind, record);
    if (reference.isEmpty()) {
        context_.log(QStringLiteral("The new repository's record names no project, so no push webhook was added:\n")
                     + creationOutput);
        showMsg(trFmt(QStringLiteral("msg129"), {kind, QString()}));
        return;
    }
    QString secret = context_.post(context_.apiUrl(QStringLiteral("createRepoSecret")),
                                   JsonBody().str(QStringLiteral("orgname"), org)
                                       .str(QStringLiteral("reposname"), name)
                                       .bare(QStringLiteral("ismanager"), managerFlag),
                                   context_.session().pbToken);
    // An empty reply or error text stops the command before any script runs.
    if (secret.isEmpty() || reportsError(secret)) {
        showMsg(::tr(QStringLiteral("msg126")));
        context_.log(secret);
        return;
    }
    // The webhook address is the settings' system API URL with "GigPostPush" appended. The secret
    // travels in the environment, not the arguments.
    const CapturedRun webhook =
        runGitHostScript(githostscripts::addWebhook,
                         {kind, reference, context_.settings().systemApiUrl + QStringLiteral("GigPostPush")},
                         {token.token, secret});
    // Wiped straight after the run, whether or not the script ran.
    wipeSecret(secret);
    if (!webhook.ran)
        return;
    if (reportsError(webhook.output)) {
        context_.log(translateServerMsg(webhook.output));
        showMsg(trFmt(QStringLiteral("msg129"), {kind, QString()}));
        return;
    }
    // The extra note is filled in only for a token from a manager key.
    showMsg(trFmt(QStringLiteral("msg128"),
                  {kind + QLatin1Char('.'), token.fromManagerKey ? ::tr(QStringLiteral("msg128a")) : QString()}));
}
