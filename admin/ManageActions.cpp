// The Manage page on the main window: the page, and the admin and reports contexts its commands
// reach the window through.
#include "core/TForm1.h"

#include "admin/FormAdminContext.h"
#include "admin/FormReportsContext.h"
#include "admin/ManagePage.h"
#include "core/MainActions.h"

#include <QAction>
#include <QTabWidget>
#include <QToolButton>

void TForm1::makeManagePage()
{
    adminContext_ = std::make_unique<FormAdminContext>(*this);
    reportsContext_ = std::make_unique<FormReportsContext>(*this);
    managePage_ = new ManagePage(*adminContext_, *reportsContext_, *events_);
    PageControl1->addTab(managePage_, QStringLiteral("Manage"));
}

void TForm1::wireManagePage()
{
    managePage_->setUnsetMan->setDefaultAction(actions_->setunsetmanager);
    actions_->bind(actions_->setunsetmanager, [this] { managePage_->setunsetmanagerExecute(); });
}

AdminContext& TForm1::adminContext()
{
    return *adminContext_;
}
