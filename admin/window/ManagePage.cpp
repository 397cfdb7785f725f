/*
 * Builds the Manage page's four panels (token and repositories, members and clone URL, member
 * buttons, help and reports) and wires their signals and mouse events to one-line handlers. Each
 * admin handler goes through command(), which makes a fresh logic object over the admin context
 * and runs one of its steps through runCommand. runCommand disables the page, runs the step under
 * the exception guard, then gives focus back. The logic reads and fills the page through
 * showRepos, selectedRepo, members and the like. busy_ and focusTokenFieldAfter_ tie runCommand to
 * focusTokenField.
 */
#include "admin/window/ManagePage.h"

#include "admin/AdminContext.h"
#include "admin/GitHostRepos.h"
#include "admin/ManagerCommands.h"
#include "admin/MemberCommands.h"
#include "admin/Reports.h"
#include "core/AppException.h"
#include "core/window/EventHooks.h"
#include "widgets/NamedComponent.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

// A borderless frame holding one column of the page.
QFrame* makePanel(const char* name, QWidget* parent)
{
    auto* panel = makeNamed<QFrame>(name, parent);
    panel->setFrameShape(QFrame::NoFrame);
    return panel;
}

// The entry the member selected, or nullptr.
QListWidgetItem* selectedEntry(const QListWidget* list)
{
    // The current item can remain set after the selection is cleared, so both checks are needed;
    // otherwise a deselected row would still count as chosen.
    QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

// An event handler that runs `handler` on a release of the right mouse button.
auto onRightRelease(ManagePage& page, void (ManagePage::*handler)())
{
    // Returning false leaves the release to the widget as well, so its own handling still runs.
    return [&page, handler](QEvent* event) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            (page.*handler)();
        return false;
    };
}

// Runs one step of the page's logic as a command of the page.
template <class Logic>
void command(ManagePage& page, AdminContext& context, void (Logic::*step)())
{
    // The step runs only if runCommand accepts it, that is, when no other command is running.
    page.runCommand([&context, step] {
        // A new logic object is made for each run, so nothing it holds carries over from one
        // command to the next.
        Logic logic(context);
        (logic.*step)();
    });
}

} // namespace

// build() must come before wire(), which connects to the widgets build() creates.
ManagePage::ManagePage(AdminContext& admin, ReportsContext& reports, EventHooks& events, QWidget* parent)
    : QWidget(parent), admin_(admin), reports_(reports)
{
    setObjectName(QStringLiteral("tsManage2"));
    build();
    wire(events);
}

void ManagePage::build()
{
    auto* grid = new QHBoxLayout(this);

    Panel10 = makePanel("Panel10", this);
    auto* repos = new QVBoxLayout(Panel10);
    gitlabApiToken1 = makeNamed<QLineEdit>("gitlabApiToken1", Panel10);
    // The token starts masked; a double click on the field toggles it through
    // ManagerCommands::toggleTokenMask.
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
    // With single selection, selectedEntry and selectedRepo see at most one repository.
    repoList1->setSelectionMode(QAbstractItemView::SingleSelection);
    repos->addWidget(gitlabApiToken1);
    repos->addWidget(btnRefreshRepos1);
    repos->addWidget(btnAddRepo1);
    repos->addWidget(repoList1, 1);

    Panel11 = makePanel("Panel11", this);
    auto* members = new QVBoxLayout(Panel11);
    repoGroup1 = makeNamed<QListWidget>("repoGroup1", Panel11);
    // The members list keeps itself sorted, so members() returns names in the list's sorted order,
    // not the order showMembers was given.
    repoGroup1->setSortingEnabled(true);
    memberCloneUrl1 = makeNamed<QLineEdit>("memberCloneUrl1", Panel11);
    memberCloneUrl1->setReadOnly(true);
    members->addWidget(repoGroup1, 1);
    members->addWidget(memberCloneUrl1);

    Panel12 = makePanel("Panel12", this);
    auto* memberButtons = new QVBoxLayout(Panel12);
    btnMkey = makeNamed<QPushButton>("btnMkey", Panel12);
    btnMkey->setText(QStringLiteral("Make key pair..."));
    btnAddGroupMember1 = makeNamed<QPushButton>("btnAddGroupMember1", Panel12);
    btnAddGroupMember1->setText(QStringLiteral("Add member..."));
    btnRemoveGroupMember1 = makeNamed<QPushButton>("btnRemoveGroupMember1", Panel12);
    btnRemoveGroupMember1->setText(QStringLiteral("Remove member..."));
    // The button gets no text here; the set/unset-manager action set as its default action in
    // TForm1::wireManagePage supplies its text and command.
    setUnsetMan = makeNamed<QToolButton>("setUnsetMan", Panel12);
    memberButtons->addWidget(btnMkey);
    memberButtons->addWidget(btnAddGroupMember1);
    memberButtons->addWidget(btnRemoveGroupMember1);
    memberButtons->addWidget(setUnsetMan);
    memberButtons->addStretch(1);

    Panel13 = makePanel("Panel13", this);
    auto* reports = new QVBoxLayout(Panel13);
    ManagerHelp1 = makeNamed<QLabel>("ManagerHelp1", Panel13);
    ManagerHelp1->setWordWrap(true);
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

    // Stretch factors 2, 2, 1, 2: the member buttons' column gets half the width of each other
    // panel.
    grid->addWidget(Panel10, 2);
    grid->addWidget(Panel11, 2);
    grid->addWidget(Panel12, 1);
    grid->addWidget(Panel13, 2);
}

void ManagePage::wire(EventHooks& events)
{
    connect(btnRefreshRepos1, &QPushButton::clicked, this, [this] { btnRefreshRepos1aaClick(); });
    connect(btnAddRepo1, &QPushButton::clicked, this, [this] { btnAddRepo1Click(); });
    // A repository chosen in any way (a click, the arrow keys, its first letters typed) is the one
    // the page shows and the member commands name. A click on the entry chosen already shows it
    // afresh, as the member expects from a list box; a click that chooses another entry runs once.
    connect(repoList1, &QListWidget::itemSelectionChanged, this, [this] { repoList1Click(); });
    // Shared because both lambdas below read and write it, and they outlive this function.
    auto pressedOnChosen = std::make_shared<bool>(false);
    events.on(repoList1->viewport(), QEvent::MouseButtonPress, [this, pressedOnChosen](QEvent* event) {
        // The press comes before any selection change, so this records whether it landed on the
        // entry already chosen. A press on another entry changes the selection and runs
        // repoList1Click from that signal; its later itemClicked finds the flag false and does
        // nothing.
        const QListWidgetItem* under = repoList1->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        *pressedOnChosen = under && under == selectedEntry(repoList1);
        return false;
    });
    connect(repoList1, &QListWidget::itemClicked, this, [this, pressedOnChosen] {
        // exchange clears the flag, so a stale press cannot make a later click run the command a
        // second time.
        if (std::exchange(*pressedOnChosen, false))
            repoList1Click();
    });
    connect(btnMkey, &QPushButton::clicked, this, [this] { btnMkeyClick(); });
    connect(btnAddGroupMember1, &QPushButton::clicked, this, [this] { btnAddGroupMember1Click(); });
    connect(btnRemoveGroupMember1, &QPushButton::clicked, this, [this] { btnRemoveGroupMember1Click(); });
    // The members list takes its clicks on its viewport; a double click must work on an empty list.
    events.on(repoGroup1->viewport(), QEvent::MouseButtonDblClick, [this](QEvent*) {
        repoGroup1DblClick();
        return false;
    });
    // A right-button release on the members list or on the help text runs
    // MemberCommands::clearList.
    events.on(repoGroup1->viewport(), QEvent::MouseButtonRelease, onRightRelease(*this, &ManagePage::repoGroup1MouseUp));
    events.on(ManagerHelp1, QEvent::MouseButtonRelease, onRightRelease(*this, &ManagePage::ManagerHelp1MouseUp));
    events.on(memberCloneUrl1, QEvent::MouseButtonRelease, [this](QEvent* event) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            memberCloneUrlClick();
        return false;
    });
    events.on(gitlabApiToken1, QEvent::MouseButtonRelease, onRightRelease(*this, &ManagePage::gitlabApiToken1MouseUp));
    events.on(gitlabApiToken1, QEvent::MouseButtonDblClick, [this](QEvent*) {
        gitlabApiToken1DblClick();
        return false;
    });
    // The report buttons use guarded alone, not runCommand: the page is neither disabled nor
    // checked for a running command while a report is made.
    connect(saveMemSessionBtn1, &QPushButton::clicked, this, [this] { guarded([this] { saveMemSessionBtn1Click(); }); });
    connect(hashtagvalues, &QPushButton::clicked, this, [this] { guarded([this] { hashtagvaluesClick(); }); });
}

// ---- what the page shows ----------------------------------------------------------------------------

void ManagePage::showRepos(const QList<ListedRepo>& repos)
{
    // Clearing first makes each Refresh replace the list rather than append to it.
    repoList1->clear();
    for (const ListedRepo& repo : repos)
        addRepo(repo);
}

void ManagePage::addRepo(const ListedRepo& repo)
{
    auto* item = new QListWidgetItem(repo.name);
    // The repository's data rides on its entry under Qt::UserRole, so selectedRepo can return it
    // with the name.
    item->setData(Qt::UserRole, QVariant::fromValue(repo.data));
    repoList1->addItem(item);
}

std::optional<ListedRepo> ManagePage::selectedRepo() const
{
    const QListWidgetItem* entry = selectedEntry(repoList1);
    if (!entry)
        return std::nullopt;
    // The name comes back from the entry's text, the data from the role stored by addRepo.
    return ListedRepo{entry->text(), entry->data(Qt::UserRole).value<TProjectData>()};
}

void ManagePage::showMembers(const QStringList& members)
{
    repoGroup1->clear();
    repoGroup1->addItems(members);
}

QStringList ManagePage::members() const
{
    QStringList names;
    for (int row = 0; row < repoGroup1->count(); ++row)
        names.append(repoGroup1->item(row)->text());
    return names;
}

QString ManagePage::selectedMember() const
{
    const QListWidgetItem* entry = selectedEntry(repoGroup1);
    return entry ? entry->text() : QString();
}

void ManagePage::focusTokenField()
{
    // While a command runs the page is disabled and cannot take focus, so the request is noted and
    // carried out when runCommand ends.
    if (busy_)
        focusTokenFieldAfter_ = true;
    else
        gitlabApiToken1->setFocus(Qt::OtherFocusReason);
}

void ManagePage::runCommand(const std::function<void()>& command)
{
    // A request that arrives while a command runs (for instance, from events handled during a
    // dialog the command opens) is dropped without notice.
    if (busy_)
        return;
    busy_ = true;
    // Reset so that only focus requests made by this command count.
    focusTokenFieldAfter_ = false;
    // QPointer goes null if the focused widget is deleted during the command. Only a widget inside
    // the page is remembered, because disabling the page moves focus away from it.
    QPointer<QWidget> focused = QApplication::focusWidget();
    if (focused && !isAncestorOf(focused))
        focused = nullptr;
    setEnabled(false);
    // The step runs under the guard, so an exception it throws does not skip the re-enabling
    // below.
    guarded(command);
    setEnabled(true);
    busy_ = false;
    // A token-field request made during the command wins over giving focus back to where it was.
    if (focusTokenFieldAfter_)
        focusTokenField();
    else if (focused)
        focused->setFocus(Qt::OtherFocusReason);
}

// ---- the handlers -----------------------------------------------------------------------------------

void ManagePage::btnRefreshRepos1aaClick() { command(*this, admin_, &GitHostRepos::list); }
// Runs GitHostRepos::select for every change of the chosen repository, and again when the member
// clicks the entry already chosen.
void ManagePage::repoList1Click() { command(*this, admin_, &GitHostRepos::select); }
void ManagePage::btnAddRepo1Click() { command(*this, admin_, &GitHostRepos::create); }
void ManagePage::btnMkeyClick() { command(*this, admin_, &MemberCommands::makeKeyPair); }
void ManagePage::btnAddGroupMember1Click() { command(*this, admin_, &MemberCommands::add); }
void ManagePage::btnRemoveGroupMember1Click() { command(*this, admin_, &MemberCommands::remove); }
void ManagePage::repoGroup1DblClick() { command(*this, admin_, &MemberCommands::listAskedRepo); }
void ManagePage::repoGroup1MouseUp() { command(*this, admin_, &MemberCommands::clearList); }
void ManagePage::ManagerHelp1MouseUp() { command(*this, admin_, &MemberCommands::clearList); }
void ManagePage::memberCloneUrlClick() { command(*this, admin_, &MemberCommands::copyCloneUrl); }
void ManagePage::gitlabApiToken1MouseUp() { command(*this, admin_, &ManagerCommands::makeKey); }
void ManagePage::gitlabApiToken1DblClick() { command(*this, admin_, &ManagerCommands::toggleTokenMask); }
void ManagePage::setunsetmanagerExecute() { command(*this, admin_, &ManagerCommands::designate); }
// Each click makes a new Reports over the reports context; unlike the admin handlers it runs
// outside runCommand.
void ManagePage::saveMemSessionBtn1Click() { Reports(reports_).saveSessionsReport(); }
void ManagePage::hashtagvaluesClick() { Reports(reports_).saveHashtagReport(); }

// Runs outside runCommand and returns MemberCommands' answer to the caller.
bool ManagePage::deleteDeployKeysForCurrentRepo(const QString& repo, const QString& member)
{
    return MemberCommands(admin_).deleteDeployKey(repo, member);
}

void ManagePage::getRepoActiveUsers(const QString& repo)
{
    MemberCommands(admin_).listActive(repo);
}
