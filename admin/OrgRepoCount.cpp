/*
 * Turns the service's reply to countOrgRepo into a message about the member's role and the
 * organisation's repository count, and shows it, or only logs a reply that carries neither.
 */
#include "admin/OrgRepoCount.h"

#include "core/Dialogs.h"
#include "core/Translations.h"

std::optional<QString> orgCountMessage(const QString& reply, const QString& code)
{
    // The comma test makes the split give at least two parts, which at(1) below needs.
    if (reply.isEmpty() || reply.contains(QLatin1String("rror:")) || !reply.contains(QLatin1Char(',')))
        return std::nullopt;
    const QStringList parts = reply.split(QLatin1Char(','));
    const bool owner = parts.at(0) == QLatin1String("owner");
    const QString& count = parts.at(1);
    // "owner,0" gives msg155f; "member,3" gives msg155e with the code and "3". Parts after the
    // second are ignored.
    if (count == QLatin1String("0"))
        return trFmt(owner ? QStringLiteral("msg155f") : QStringLiteral("msg155g"), {code});
    return trFmt(owner ? QStringLiteral("msg155d") : QStringLiteral("msg155e"), {code, count});
}

void tellOrgRepoCount(AreaContext& context)
{
    const Session& session = context.session();
    const QString code = session.orgName;
    const QString reply = context.get(context.apiUrl(QStringLiteral("countOrgRepo"), {code}), session.pbToken);
    if (const std::optional<QString> message = orgCountMessage(reply, code)) {
        showMsg(*message);
        return;
    }
    context.log(reply.isEmpty() ? QStringLiteral("No repository count came for the organisation ") + code
                                : translateServerMsg(reply));
}
