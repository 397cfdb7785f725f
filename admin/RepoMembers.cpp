/*
 * Fills the Manage page's members list from the service's getRepoActiveUsers reply and shows the
 * selected repository's clone URL, refusing when no organisation is in use.
 */
#include "admin/RepoMembers.h"

#include "admin/AdminContext.h"
#include "admin/GitHostOutput.h"
#include "core/Dialogs.h"
#include "core/Translations.h"

#include <QStringList>

void RepoMembers::showSelected()
{
    // Cleared first, so no selection, a missing token or an error leaves the list empty rather
    // than stale.
    context_.showMembers({});
    const std::optional<ListedRepo> entry = context_.selectedRepo();
    if (!entry)
        return;
    context_.showCloneUrl(entry->data.cloneUrl);
    // Without a token the clone URL stays shown, but no members are asked for.
    if (context_.session().pbToken.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg113")));
        return;
    }
    list(entry->name);
}

void RepoMembers::list(const QString& repo)
{
    const Session& session = context_.session();
    if (!organisationSet())
        return;
    const QString reply = context_.post(context_.apiUrl(QStringLiteral("getRepoActiveUsers")),
                                        JsonBody().str(QStringLiteral("orgname"), session.orgName)
                                            .str(QStringLiteral("reposname"), repo),
                                        session.pbToken);
    if (reportsError(reply)) {
        context_.showMembers({});
        const QString text = translateServerMsg(reply);
        context_.log(text);
        showMsg(text);
        return;
    }
    QStringList members;
    // One member per line: "ann\n bob \n\n" gives "ann" and "bob", as lines are trimmed and blank
    // ones dropped.
    for (const QString& line : reply.split(QLatin1Char('\n'))) {
        const QString member = line.trimmed();
        if (!member.isEmpty())
            members.append(member);
    }
    context_.showMembers(members);
}

bool RepoMembers::organisationSet()
{
    if (!context_.session().orgName.trimmed().isEmpty())
        return true;
    showMsg(::tr(QStringLiteral("msg148")));
    return false;
}
