/*
 * Builds the Manage page as four side-by-side panels. The first holds the token field, the Refresh
 * and New repository buttons and the repository list. The second holds the members list and the
 * clone URL, the third the member commands, and the fourth the help text and the report buttons.
 * Each widget is made with makeNamed under the same name as its field in ManagePageUi.
 */
#include "admin/ManagePageUi.h"

#include "core/NamedComponent.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFrame* makePanel(const char* name, QWidget* parent)
{
    auto* panel = makeNamed<QFrame>(name, parent);
    // The panels draw no frame, so the page reads as one surface.
    panel->setFrameShape(QFrame::NoFrame);
    return panel;
}

} // namespace

void ManagePageUi::buildManagePage(QTabWidget* pages)
{
    // Created without a parent; addTab at the end makes it a child of the tab widget.
    tsManage2 = makeNamed<QWidget>("tsManage2");
    auto* grid = new QHBoxLayout(tsManage2);

    Panel10 = makePanel("Panel10", tsManage2);
    auto* repos = new QVBoxLayout(Panel10);
    gitlabApiToken1 = makeNamed<QLineEdit>("gitlabApiToken1", Panel10);
    // Masked at start; AdminContext's toggleTokenMask switches it between masked and plain.
    gitlabApiToken1->setEchoMode(QLineEdit::Password);
    gitlabApiToken1->setPlaceholderText(QStringLiteral("Personal Access Token (PAT)"));
    // Masked with "*" whatever the style's own character; a right-click makes a manager key instead
    // of opening the edit menu.
    gitlabApiToken1->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    gitlabApiToken1->setContextMenuPolicy(Qt::PreventContextMenu);
    btnRefreshRepos1 = makeNamed<QPushButton>("btnRefreshRepos1", Panel10);
    btnRefreshRepos1->setText(QStringLiteral("Refresh"));
    btnAddRepo1 = makeNamed<QPushButton>("btnAddRepo1", Panel10);
    btnAddRepo1->setText(QStringLiteral("New repository..."));
    repoList1 = makeNamed<QListWidget>("repoList1", Panel10);
    // Single selection, so selectedRepo has at most one entry to report.
    repoList1->setSelectionMode(QAbstractItemView::SingleSelection);
    repos->addWidget(gitlabApiToken1);
    repos->addWidget(btnRefreshRepos1);
    repos->addWidget(btnAddRepo1);
    repos->addWidget(repoList1, 1);

    Panel11 = makePanel("Panel11", tsManage2);
    auto* members = new QVBoxLayout(Panel11);
    repoGroup1 = makeNamed<QListWidget>("repoGroup1", Panel11);
    // Sorted, so members show in the list's own order, not in the order showMembers passes them.
    repoGroup1->setSortingEnabled(true);
    memberCloneUrl1 = makeNamed<QLineEdit>("memberCloneUrl1", Panel11);
    // Read-only, so only code sets it, but the user can still select and copy the text.
    memberCloneUrl1->setReadOnly(true);
    members->addWidget(repoGroup1, 1);
    members->addWidget(memberCloneUrl1);

    Panel12 = makePanel("Panel12", tsManage2);
    auto* memberButtons = new QVBoxLayout(Panel12);
    btnMkey = makeNamed<QPushButton>("btnMkey", Panel12);
    btnMkey->setText(QStringLiteral("Make key pair..."));
    btnAddGroupMember1 = makeNamed<QPushButton>("btnAddGroupMember1", Panel12);
    btnAddGroupMember1->setText(QStringLiteral("Add member..."));
    btnRemoveGroupMember1 = makeNamed<QPushButton>("btnRemoveGroupMember1", Panel12);
    btnRemoveGroupMember1->setText(QStringLiteral("Remove member..."));
    // Gets no text here: its text and handler come from the action set as its default action.
    setUnsetMan = makeNamed<QToolButton>("setUnsetMan", Panel12);
    memberButtons->addWidget(btnMkey);
    memberButtons->addWidget(btnAddGroupMember1);
    memberButtons->addWidget(btnRemoveGroupMember1);
    memberButtons->addWidget(setUnsetMan);
    // The stretch keeps the member buttons packed at the top of their panel.
    memberButtons->addStretch(1);

    Panel13 = makePanel("Panel13", tsManage2);
    auto* reports = new QVBoxLayout(Panel13);
    ManagerHelp1 = makeNamed<QLabel>("ManagerHelp1", Panel13);
    ManagerHelp1->setWordWrap(true);
    // Plain text, so nothing in the help string is read as markup.
    ManagerHelp1->setTextFormat(Qt::PlainText);
    // "Gitlab" becomes the Git host kind of the settings at start.
    ManagerHelp1->setText(QStringLiteral(
        "Owners: type your Gitlab token above and click Refresh to list your repositories, or create a new one. "
        "Make a member's key pair, then add the member to the selected repository. Right-click the token field "
        "to make an encrypted manager key for a manager; managers paste that key when asked for a token."));
    saveMemSessionBtn1 = makeNamed<QPushButton>("saveMemSessionBtn1", Panel13);
    saveMemSessionBtn1->setText(QStringLiteral("Sessions report..."));
    saveMemSessionBtn1->setToolTip(
        QStringLiteral("Download CSV of the work done by the group for all sessions till now"));
    hashtagvalues = makeNamed<QPushButton>("hashtagvalues", Panel13);
    hashtagvalues->setText(QStringLiteral("Hashtag report..."));
    hashtagvalues->setToolTip(
        QStringLiteral("Fetch a CSV hashtag analysis file on all Kanban groups & repos that you created"));
    reports->addWidget(ManagerHelp1, 1);
    reports->addWidget(saveMemSessionBtn1);
    reports->addWidget(hashtagvalues);

    // Stretch factors 2, 2, 1 and 2: of 700 spare pixels, the button column gets 100 and each
    // other panel 200.
    grid->addWidget(Panel10, 2);
    grid->addWidget(Panel11, 2);
    grid->addWidget(Panel12, 1);
    grid->addWidget(Panel13, 2);

    // Added last, once every child widget exists.
    pages->addTab(tsManage2, QStringLiteral("Manage"));
}
