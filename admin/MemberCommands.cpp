#include "admin/MemberCommands.h"

#include "admin/AdminContext.h"
#include "admin/GitHostOutput.h"
#include "admin/ManagePageUi.h"
#include "core/Dialogs.h"
#include "core/Translations.h"

#include <QListWidget>

void MemberCommands::listActive(const QString& repo)
{
    const Session& session = context_.session();
    if (session.orgName.trimmed().isEmpty()) {
        showMsg(::tr(QStringLiteral("msg148")));
        return;
    }
    const QString reply = context_.post(context_.apiUrl(QStringLiteral("getRepoActiveUsers")),
                                        JsonBody().str(QStringLiteral("orgname"), session.orgName)
                                            .str(QStringLiteral("reposname"), repo),
                                        session.pbToken);
    QListWidget* members = context_.managePage().repoGroup1;
    members->clear();
    if (reportsError(reply)) {
        const QString text = translateServerMsg(reply);
        context_.log(text);
        showMsg(text);
        return;
    }
    for (const QString& line : reply.split(QLatin1Char('\n'))) {
        const QString member = line.trimmed();
        if (!member.isEmpty())
            members->addItem(member);
    }
}
