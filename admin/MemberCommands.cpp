/*
 * Runs the Manage page's member commands: key pairs made by a Git-host script in the members
 * folder beside the executable, deploy keys created or deleted by scripts with the token from
 * resolveGitHostToken, and the member's record kept by the service. Each command first checks
 * through RepoMembers that an organisation is in use and takes the repository from the selected
 * list entry or asks for it. add runs askMember, the deploy-key script and then recordMember in
 * that order, so the service records only a member whose deploy key was created; remove deletes
 * the deploy key before the service forgets the member.
 */
#include "admin/MemberCommands.h"

#include "admin/AdminContext.h"
#include "admin/GitHostOutput.h"
#include "admin/GitHostScripts.h"
#include "admin/ManagerKey.h"
#include "admin/RepoMembers.h"
#include "core/Dialogs.h"
#include "core/Translations.h"
#include "git/NameChecks.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

QString membersFolder()
{
    // The path ends with a slash, so key file names are appended to it directly, as in folder +
    // key + ".pub".
    return platform::Paths::besideExe(QStringLiteral("members/"));
}

// A name that would reach beyond the members folder as part of a key file's name is refused.
bool refuseAsFileName(const QString& name)
{
    if (!leavesMembersFolder(name))
        return false;
    showMsg(::tr(QStringLiteral("msg118")));
    return true;
}

// Creates the members folder, or narrows the one there, so that only this user may enter it; false,
// with the member told, when that fails.
bool makeMembersFolderPrivate()
{
    const QString folder = membersFolder();
    QString error;
    // The helper puts its reason into error, which is shown with the folder's path.
    if (platform::makeOwnerOnlyFolder(folder, &error))
        return true;
    showMsg(trFmt(QStringLiteral("msg631"), {folder, error}));
    return false;
}

// Removes a key file about to be made again; false, with the member told, when it stays.
bool removeOldKeyFile(const QString& path)
{
    // True when nothing is there, or when remove succeeds and the file is then really gone; a file
    // still present after a successful remove counts as failure.
    if (!QFileInfo::exists(path) || (QFile::remove(path) && !QFileInfo::exists(path)))
        return true;
    showMsg(trFmt(QStringLiteral("msg630"), {path}));
    return false;
}

// The trimmed answer to a query; empty on Cancel or a blank answer.
QString askText(const QString& caption, const QString& promptKey, const QString& initial = QString())
{
    const std::optional<QString> answer = dialogs().inputQuery(caption, ::tr(promptKey), initial);
    // Cancel and a blank answer both give an empty string, so callers test only isEmpty.
    return answer ? answer->trimmed() : QString();
}

} // namespace

QString MemberCommands::chosenRepo(const QString& captionKey, const QString& promptKey, const QString& initial)
{
    // A selected entry wins without any query; the initial text is used only when the member is
    // asked.
    if (const std::optional<ListedRepo> entry = context_.selectedRepo())
        return entry->name;
    return askText(::tr(captionKey), promptKey, initial);
}

void MemberCommands::makeKeyPair()
{
    if (!RepoMembers(context_).organisationSet())
        return;
    Session& session = context_.session();
    // The last repository text is offered as the initial answer, and the answer is stored back for
    // the next time.
    const QString repo = chosenRepo(QStringLiteral("msg134"), QStringLiteral("msg134a"), session.lastRepoText);
    if (repo.isEmpty())
        return;
    session.lastRepoText = repo;
    // A copy of the full name, so the replacement below leaves the session's name untouched; "Ann
    // Lee" is offered as "Ann_Lee".
    QString fullName = session.fullName;
    const QString member = memberWord(askText(::tr(QStringLiteral("msg135")), QStringLiteral("msg135a"),
                                              fullName.replace(QLatin1Char(' '), QLatin1Char('_'))));
    // Both names are checked because both go into the key file's name.
    if (member.isEmpty() || refuseAsFileName(member) || refuseAsFileName(repo))
        return;

    // The pair is key + ".priv" and key + ".pub" in the members folder.
    const QString key = keyName(repo, member);
    const QString folder = membersFolder();
    const QString priv = folder + key + QStringLiteral(".priv");
    const QString pub = folder + key + QStringLiteral(".pub");
    // Either half of an old pair is enough to ask; on Yes both halves are removed, and a half that
    // stays ends the command.
    if (QFileInfo::exists(priv) || QFileInfo::exists(pub)) {
        const DlgButton answer = dialogs().messageBox(DlgIcon::Question, ::tr(QStringLiteral("msg029")),
                                                      ::tr(QStringLiteral("msg029a")), {DlgButton::Yes, DlgButton::Cancel});
        if (answer != DlgButton::Yes)
            return;
        // A key generator finding an old file would ask whether to overwrite it, with nobody to answer.
        if (!removeOldKeyFile(priv) || !removeOldKeyFile(pub))
            return;
    }
    // The folder is narrowed before the script writes a private key into it.
    if (!makeMembersFolderPrivate())
        return;
    // The script gets the folder and the key name; when it did not run, the command stops here
    // without a message of its own.
    const CapturedRun run = runGitHostScript(githostscripts::genKey, {folder, key});
    if (!run.ran)
        return;
    context_.log(run.output);
    // The output is logged either way; reportsError alone chooses which message the member sees.
    if (reportsError(run.output))
        showMsg(trFmt(QStringLiteral("msg119"), {key}));
    else
        showMsg(trFmt(QStringLiteral("msg120"), {run.output}));
}

void MemberCommands::add()
{
    if (!RepoMembers(context_).organisationSet())
        return;
    // The Git host kind, passed to the scripts and named in the messages.
    const QString kind = context_.settings().gitSys;
    const QString repo = chosenRepo(QStringLiteral("msg081"), QStringLiteral("msg081a"), QString());
    if (repo.isEmpty() || !validateNewName(repo))
        return;
    const std::optional<QString> pushRight =
        dialogs().inputQuery(::tr(QStringLiteral("msg108")), ::tr(QStringLiteral("msg108a")), QString());
    if (!pushRight)
        return;
    // Only exactly "true" or "false" is accepted, so case and spaces matter; the answer goes to
    // the deploy-key script as typed.
    if (*pushRight != QLatin1String("true") && *pushRight != QLatin1String("false")) {
        showMsg(::tr(QStringLiteral("msg100")));
        return;
    }

    // An empty member is not stopped here: askMember returns one with both fields empty, and it
    // reaches the checks below.
    const std::optional<NamedMember> named = askMember(repo, kind);
    if (!named)
        return;
    const QString member = named->member;
    QString owner = named->owner;

    const QString key = keyName(repo, member);
    const QString pub = membersFolder() + key + QStringLiteral(".pub");
    if (!QFileInfo::exists(pub)) {
        showMsg(trFmt(QStringLiteral("msg103"), {key + QStringLiteral(".pub"), kind}));
        return;
    }
    // A selected repository overrides the owner confirmed in askMember with its namespace_, and
    // the members list is shown again.
    if (const std::optional<ListedRepo> entry = context_.selectedRepo()) {
        RepoMembers(context_).showSelected();
        owner = entry->data.namespace_;
    }
    if (member.isEmpty() || owner.trimmed().isEmpty()) {
        showMsg(::tr(QStringLiteral("msg104")));
        return;
    }

    // A cancelled or blank query ends silently; a pasted key that did not open gives a message
    // instead.
    const GitHostToken token = resolveGitHostToken(context_, trFmt(QStringLiteral("msg127"), {kind}), QStringLiteral("msg127a"));
    if (token.cancelled || token.blank)
        return;
    if (token.token.isEmpty()) {
        showMsg(trFmt(QStringLiteral("msg121"), {kind}));
        return;
    }
    // The token goes in the separate third argument, not among the script's arguments.
    const CapturedRun run = runGitHostScript(githostscripts::createDeployKey,
                                             {kind, member, pub, projectPath(owner, kind, repo), *pushRight},
                                             {token.token, {}});
    if (!run.ran)
        return;
    // Only output that deployKeyCreated recognises counts as success; anything else is logged and
    // nothing is recorded.
    if (!deployKeyCreated(run.output)) {
        context_.log(run.output);
        showMsg(::tr(QStringLiteral("msg107")));
        return;
    }
    showMsg(trFmt(QStringLiteral("msg106"), {member, repo, kind, member, key}));

    // The service record and the list refresh come only after the deploy key exists.
    recordMember(repo, member);
    listActive(repo);
}

std::optional<MemberCommands::NamedMember> MemberCommands::askMember(const QString& repo, const QString& kind)
{
    NamedMember named;
    named.member = memberWord(askText(::tr(QStringLiteral("msg116")), QStringLiteral("msg116a")));
    // No member given returns a NamedMember with both fields empty, not nullopt, so the caller
    // decides how to end.
    if (named.member.isEmpty())
        return named;
    if (refuseAsFileName(named.member))
        return std::nullopt;
    const Session& session = context_.session();
    // The service checks the member in the organisation's repository; a reply that is not an error
    // is the owner, offered below as the initial answer to confirm or edit.
    const QString reply = context_.get(
        context_.apiUrl(QStringLiteral("checkIfMemberExistsAndReturnOwner"), {session.orgName, repo, named.member}),
        session.pbToken);
    if (reportsError(reply)) {
        const QString text = translateServerMsg(reply);
        context_.log(text);
        showMsg(text);
        return std::nullopt;
    }
    const std::optional<QString> confirmed =
        dialogs().inputQuery(trFmt(QStringLiteral("msg125"), {kind}), ::tr(QStringLiteral("msg125a")), reply);
    // Cancel on the owner query stops the addition with a message naming the host kind.
    if (!confirmed) {
        showMsg(trFmt(QStringLiteral("msg102"), {kind}));
        return std::nullopt;
    }
    named.owner = *confirmed;
    return named;
}

void MemberCommands::recordMember(const QString& repo, const QString& member)
{
    const Session& session = context_.session();
    // The record carries the session id and the session's latitude and longitude along with the
    // member.
    const QString reply = context_.post(context_.apiUrl(QStringLiteral("setRepoUser")),
                                        JsonBody()
                                            .str(QStringLiteral("orgname"), session.orgName)
                                            .str(QStringLiteral("reposname"), repo)
                                            .str(QStringLiteral("member"), member)
                                            .str(QStringLiteral("sessionid"), session.sessionId)
                                            .str(QStringLiteral("lat"), session.latitude)
                                            .str(QStringLiteral("long"), session.longitude),
                                        session.pbToken);
    // On an error the translated reply is only logged; the member sees a general message.
    if (reportsError(reply)) {
        context_.log(translateServerMsg(reply));
        showMsg(::tr(QStringLiteral("msg110")));
    } else {
        showMsg(trFmt(QStringLiteral("msg109"), {member, repo}));
        RepoMembers(context_).showSelected();
    }
}

void MemberCommands::remove()
{
    if (!RepoMembers(context_).organisationSet())
        return;
    const QString selectedMember = context_.selectedMember();
    // A member selected in the list is used without asking.
    const QString member = !selectedMember.isEmpty() ? selectedMember
                                                     : askText(::tr(QStringLiteral("msg140")), QStringLiteral("msg140a"));
    if (member.isEmpty())
        return;
    const QString repo = chosenRepo(QStringLiteral("msg141"), QStringLiteral("msg141a"), QString());
    if (repo.isEmpty())
        return;
    const DlgButton answer = dialogs().messageBox(DlgIcon::Question, trFmt(QStringLiteral("msg141b"), {member, repo}),
                                                  trFmt(QStringLiteral("msg141c"), {member, repo}),
                                                  {DlgButton::Yes, DlgButton::Cancel});
    if (answer == DlgButton::Yes) {
        // The service forgets the member only when the deploy key's deletion was recognised;
        // otherwise nothing is sent to it.
        if (deleteDeployKey(repo, member)) {
            const Session& session = context_.session();
            const QString reply = context_.post(context_.apiUrl(QStringLiteral("removeRepoUser")),
                                                JsonBody()
                                                    .str(QStringLiteral("orgname"), session.orgName)
                                                    .str(QStringLiteral("reposname"), repo)
                                                    .str(QStringLiteral("member"), member),
                                                session.pbToken);
            const QString text = translateServerMsg(reply);
            context_.log(text);
            showMsg(text);
            RepoMembers(context_).showSelected();
        } else {
            showMsg(::tr(QStringLiteral("msg133")));
        }
    }
    // The list is shown again whatever the answer, Cancel included.
    listActive(repo);
}

bool MemberCommands::deleteDeployKey(const QString& repo, const QString& member)
{
    const QString kind = context_.settings().gitSys;
    // The owner is always asked, even when a repository is selected.
    const QString owner = askText(trFmt(QStringLiteral("msg138"), {kind}), QStringLiteral("msg138a"));
    if (owner.isEmpty())
        return false;
    const QString path = projectPath(owner, kind, repo);
    const GitHostToken token = resolveGitHostToken(context_, trFmt(QStringLiteral("msg139"), {kind}), QStringLiteral("msg139a"));
    // Unlike add, a blank answer is not set apart: it leaves the token empty and gets the message
    // below.
    if (token.cancelled)
        return false;
    if (token.token.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg130")));
        return false;
    }
    const CapturedRun run = runGitHostScript(githostscripts::deleteDeployKey, {kind, member, path}, {token.token, {}});
    if (!run.ran)
        return false;
    context_.log(run.output);
    // The failure message and the return value come from two separate checks of the same output;
    // output matching neither returns false with no message here.
    if (deployKeyDeletionFailed(run.output))
        showMsg(trFmt(QStringLiteral("msg131"), {kind}));
    return deployKeyDeleted(run.output);
}

void MemberCommands::listActive(const QString& repo)
{
    RepoMembers(context_).list(repo);
}

void MemberCommands::listAskedRepo()
{
    // Acts only while the members list is empty.
    if (!context_.members().isEmpty())
        return;
    const std::optional<QString> repo =
        dialogs().inputQuery(::tr(QStringLiteral("msg032")), ::tr(QStringLiteral("msg032a")), QString());
    if (repo && !repo->trimmed().isEmpty())
        listActive(*repo);
}

void MemberCommands::clearList()
{
    context_.showMembers({});
}

void MemberCommands::copyCloneUrl()
{
    const QString url = context_.cloneUrl();
    // An empty URL or one containing '<' is refused.
    if (url.isEmpty() || url.contains(QLatin1Char('<'))) {
        showMsg(::tr(QStringLiteral("msg083")));
        return;
    }
    context_.markCloneUrlCopied();
    QGuiApplication::clipboard()->setText(url);
    showMsg(::tr(QStringLiteral("msg082")));
    // makeKeyPair offers this text as the initial repository answer.
    context_.session().lastRepoText = url;
}

void keepMembersFolderPrivate()
{
    // Only a folder already there is narrowed; none is created, and a failure is reported inside
    // makeMembersFolderPrivate.
    if (QFileInfo(membersFolder()).isDir())
        (void)makeMembersFolderPrivate();
}
