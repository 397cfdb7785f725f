// The Manage page on the main window: the page, the admin and reports contexts its commands reach
// the window through, and the organisation code of the bottom bar with its window's host.
#include "core/window/TForm1.h"

#include "admin/window/FormAdminContext.h"
#include "admin/window/FormReportsContext.h"
#include "admin/window/ManagePage.h"
#include "core/window/BottomBar.h"
#include "core/window/MainActions.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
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
    orgCodeHost_ = std::make_unique<FormOrgCodeHost>(*this);
    onEvent(bottomBar_->org, QEvent::MouseButtonDblClick, [this](QEvent* event) {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        orgDblClick();
        return true;
    });
}

AdminContext& TForm1::adminContext()
{
    return *adminContext_;
}
