// The Manage page's handlers: repositories on the Git host, their members and managers. Each is one
// line over the admin area's logic, which reaches the window through its admin context; the page
// takes no input while one of them runs.
#include "core/TForm1.h"

#include "admin/FormAdminContext.h"
#include "admin/GitHostRepos.h"
#include "admin/MemberCommands.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

void TForm1::wireManagePage()
{
    adminContext_ = std::make_unique<FormAdminContext>(*this);
    const auto command = [this](void (TForm1::*handler)()) {
        return [this, handler] { adminContext_->runCommand([this, handler] { (this->*handler)(); }); };
    };
    connect(btnRefreshRepos1, &QPushButton::clicked, this, command(&TForm1::btnRefreshRepos1aaClick));
    connect(btnAddRepo1, &QPushButton::clicked, this, command(&TForm1::btnAddRepo1Click));
    // Also a click on the entry already selected, as the member expects from a list box.
    connect(repoList1, &QListWidget::itemClicked, this, command(&TForm1::repoList1Click));
    // A token shown in plain text is masked again once the member turns to another page.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this] { gitlabApiToken1->setEchoMode(QLineEdit::Password); });
}

AdminContext& TForm1::adminContext()
{
    return *adminContext_;
}

void TForm1::btnRefreshRepos1aaClick() { GitHostRepos(*adminContext_).list(); }
void TForm1::repoList1Click() { GitHostRepos(*adminContext_).select(); }
void TForm1::btnAddRepo1Click() { GitHostRepos(*adminContext_).create(); }
void TForm1::getRepoActiveUsers(const QString& repo) { MemberCommands(*adminContext_).listActive(repo); }
