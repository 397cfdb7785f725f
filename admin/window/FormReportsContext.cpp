#include "admin/window/FormReportsContext.h"

#include "admin/window/ManagePage.h"
#include "core/window/BottomBar.h"
#include "core/Translations.h"

#include <QLabel>
#include <QListWidget>

QString FormReportsContext::selectedRepoEntry() const
{
    const QList<QListWidgetItem*> selected = form_.managePage().repoList1->selectedItems();
    return selected.isEmpty() ? QString() : selected.constFirst()->text();
}

void FormOrgCodeHost::useOrgCode(const QString& code)
{
    // A code typed that was used before is the one chosen: it goes first in the file too.
    session().orgCodes.select(code);
    form_.saveOrgNames(code);
    session().orgName = code;
    form_.bottomBar().org->setText(code);
    setOrgHint(::tr(QStringLiteral("msg155b")));
}

void FormOrgCodeHost::setOrgHint(const QString& hint)
{
    form_.bottomBar().org->setToolTip(hint);
    form_.bottomBar().org->setStatusTip(hint);
}
