/*
 * Runs each Manage page command with the page disabled and then gives the keyboard focus back,
 * either to the page widget that held it before or, if the command asked for it meanwhile, to the
 * token field.
 */
#include "admin/FormAdminContext.h"

#include "core/AppException.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

void FormAdminContext::focusTokenField()
{
    // A disabled page takes no focus: it moves there when the command has ended.
    if (busy_)
        focusTokenFieldAfter_ = true;
    else
        form_.gitlabApiToken1->setFocus(Qt::OtherFocusReason);
}

void FormAdminContext::runCommand(const std::function<void()>& command)
{
    if (busy_)
        return;
    busy_ = true;
    focusTokenFieldAfter_ = false;
    QWidget* page = form_.tsManage2;
    // Held as a QPointer so it turns null if the command deletes that widget. Focus outside the
    // page is dropped, because only the page is disabled and re-enabled.
    QPointer<QWidget> focused = QApplication::focusWidget();
    if (focused && !page->isAncestorOf(focused))
        focused = nullptr;
    page->setEnabled(false);
    guarded(command);
    page->setEnabled(true);
    busy_ = false;
    if (focusTokenFieldAfter_)
        focusTokenField();
    else if (focused)
        focused->setFocus(Qt::OtherFocusReason);
}
