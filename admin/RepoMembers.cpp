#include "admin/RepoMembers.h"

#include "admin/AdminContext.h"
#include "admin/GitHostOutput.h"
#include "admin/ManagePageUi.h"
#include "admin/ProjectData.h"
#include "core/Dialogs.h"
#include "core/Translations.h"

#include <QLineEdit>
#include <QListWidget>

void RepoMembers::showSelected()
{
    ManagePageUi& page = context_.managePage();
    page.repoGroup1->clear();
    const QListWidgetItem* entry = selectedEntry(page.repoList1);
    if (!entry)
        return;
    page.memberCloneUrl1->setText(projectDataOf(entry).cloneUrl);
    if (context_.session().pbToken.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg113")));
        return;
    }
    list(entry->text());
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

bool RepoMembers::organisationSet()
{
    if (!context_.session().orgName.trimmed().isEmpty())
        return true;
    showMsg(::tr(QStringLiteral("msg148")));
    return false;
}
