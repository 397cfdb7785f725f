// The Manage page's handlers: repositories on the Git host, their members and managers. Each is one
// line over the admin area's logic, which reaches the window through its admin context; the page
// takes no input while one of them runs (FormAdminContext::runCommand).
#include "core/TForm1.h"

#include "admin/FormAdminContext.h"
#include "admin/GitHostRepos.h"
#include "admin/ManagerCommands.h"
#include "admin/MemberCommands.h"
#include "admin/ProjectData.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

#include <memory>
#include <utility>

namespace {

// An event handler that runs `handler` on a release of the right mouse button.
auto onRightRelease(TForm1& form, void (TForm1::*handler)())
{
    return [&form, handler](QEvent* event) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            (form.*handler)();
        return false;
    };
}

// Runs one step of the page's logic as a command of the page.
template <class Logic>
void command(FormAdminContext& context, void (Logic::*step)())
{
    context.runCommand([&context, step] {
        Logic logic(context);
        (logic.*step)();
    });
}

} // namespace

void TForm1::wireManagePage()
{
    adminContext_ = std::make_unique<FormAdminContext>(*this);
    connect(btnRefreshRepos1, &QPushButton::clicked, this, [this] { btnRefreshRepos1aaClick(); });
    connect(btnAddRepo1, &QPushButton::clicked, this, [this] { btnAddRepo1Click(); });
    // A repository chosen in any way (a click, the arrow keys, its first letters typed) is the one
    // the page shows and the member commands name. A click on the entry chosen already shows it
    // afresh, as the member expects from a list box; a click that chooses another entry runs once.
    connect(repoList1, &QListWidget::itemSelectionChanged, this, [this] { repoList1Click(); });
    auto pressedOnChosen = std::make_shared<bool>(false);
    onEvent(repoList1->viewport(), QEvent::MouseButtonPress, [this, pressedOnChosen](QEvent* event) {
        const QListWidgetItem* under = repoList1->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        *pressedOnChosen = under && under == selectedEntry(repoList1);
        return false;
    });
    connect(repoList1, &QListWidget::itemClicked, this, [this, pressedOnChosen] {
        if (std::exchange(*pressedOnChosen, false))
            repoList1Click();
    });
    connect(btnMkey, &QPushButton::clicked, this, [this] { btnMkeyClick(); });
    connect(btnAddGroupMember1, &QPushButton::clicked, this, [this] { btnAddGroupMember1Click(); });
    connect(btnRemoveGroupMember1, &QPushButton::clicked, this, [this] { btnRemoveGroupMember1Click(); });
    bindAction(setunsetmanager, &TForm1::setunsetmanagerExecute);
    // The members list takes its clicks on its viewport; a double click must work on an empty list.
    onEvent(repoGroup1->viewport(), QEvent::MouseButtonDblClick, [this](QEvent*) {
        repoGroup1DblClick();
        return false;
    });
    onEvent(repoGroup1->viewport(), QEvent::MouseButtonRelease, onRightRelease(*this, &TForm1::repoGroup1MouseUp));
    onEvent(ManagerHelp1, QEvent::MouseButtonRelease, onRightRelease(*this, &TForm1::ManagerHelp1MouseUp));
    onEvent(memberCloneUrl1, QEvent::MouseButtonRelease, [this](QEvent* event) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            memberCloneUrlClick();
        return false;
    });
    onEvent(gitlabApiToken1, QEvent::MouseButtonRelease, onRightRelease(*this, &TForm1::gitlabApiToken1MouseUp));
    onEvent(gitlabApiToken1, QEvent::MouseButtonDblClick, [this](QEvent*) {
        gitlabApiToken1DblClick();
        return false;
    });
}

AdminContext& TForm1::adminContext()
{
    return *adminContext_;
}

void TForm1::btnRefreshRepos1aaClick() { command(*adminContext_, &GitHostRepos::list); }
void TForm1::repoList1Click() { command(*adminContext_, &GitHostRepos::select); }
void TForm1::btnAddRepo1Click() { command(*adminContext_, &GitHostRepos::create); }
void TForm1::btnMkeyClick() { command(*adminContext_, &MemberCommands::makeKeyPair); }
void TForm1::btnAddGroupMember1Click() { command(*adminContext_, &MemberCommands::add); }
void TForm1::btnRemoveGroupMember1Click() { command(*adminContext_, &MemberCommands::remove); }
void TForm1::repoGroup1DblClick() { command(*adminContext_, &MemberCommands::listAskedRepo); }
void TForm1::repoGroup1MouseUp() { command(*adminContext_, &MemberCommands::clearList); }
void TForm1::ManagerHelp1MouseUp() { command(*adminContext_, &MemberCommands::clearList); }
void TForm1::memberCloneUrlClick() { command(*adminContext_, &MemberCommands::copyCloneUrl); }
void TForm1::gitlabApiToken1MouseUp() { command(*adminContext_, &ManagerCommands::makeKey); }
void TForm1::gitlabApiToken1DblClick() { command(*adminContext_, &ManagerCommands::toggleTokenMask); }
void TForm1::setunsetmanagerExecute() { command(*adminContext_, &ManagerCommands::designate); }

bool TForm1::deleteDeployKeysForCurrentRepo(const QString& repo, const QString& member)
{
    return MemberCommands(*adminContext_).deleteDeployKey(repo, member);
}

void TForm1::getRepoActiveUsers(const QString& repo)
{
    MemberCommands(*adminContext_).listActive(repo);
}
