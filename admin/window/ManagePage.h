#pragma once
#include "admin/ProjectData.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AdminContext;
class EventHooks;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class ReportsContext;

// The Manage page: the owner's repositories on the Git host, their members and managers, and the
// two reports. Its handlers are one line over the admin area's logic (GitHostRepos,
// MemberCommands, ManagerCommands, Reports), which reaches the page through the admin and reports
// contexts; the page takes no input while one of its commands runs.
class ManagePage final : public QWidget {
public:
    ManagePage(AdminContext& admin, ReportsContext& reports, EventHooks& events, QWidget* parent = nullptr);

    QFrame* Panel10 = nullptr;
    QFrame* Panel11 = nullptr;
    QFrame* Panel12 = nullptr;
    QFrame* Panel13 = nullptr;
    QLineEdit* gitlabApiToken1 = nullptr;
    QPushButton* btnRefreshRepos1 = nullptr;
    QPushButton* btnAddRepo1 = nullptr;
    QListWidget* repoList1 = nullptr;
    QListWidget* repoGroup1 = nullptr;
    QLineEdit* memberCloneUrl1 = nullptr;
    QPushButton* btnMkey = nullptr;
    QPushButton* btnAddGroupMember1 = nullptr;
    QPushButton* btnRemoveGroupMember1 = nullptr;
    QToolButton* setUnsetMan = nullptr;
    QLabel* ManagerHelp1 = nullptr;
    QPushButton* saveMemSessionBtn1 = nullptr;
    QPushButton* hashtagvalues = nullptr;

    // ---- what the page shows, as the admin context offers it to the logic
    // The repository list in the order entries were added (it is not sorted).
    void showRepos(const QList<ListedRepo>& repos);
    void addRepo(const ListedRepo& repo);
    [[nodiscard]] std::optional<ListedRepo> selectedRepo() const;
    void showMembers(const QStringList& members);
    [[nodiscard]] QStringList members() const;
    [[nodiscard]] QString selectedMember() const;
    // A disabled page takes no focus: it moves there when the running command has ended.
    void focusTokenField();

    // Runs one command of the page inside the exception guard, the page disabled meanwhile; a
    // command asked for while another runs is refused.
    void runCommand(const std::function<void()>& command);

    void btnRefreshRepos1aaClick();
    void repoList1Click();
    void btnAddRepo1Click();
    void btnMkeyClick();
    void btnAddGroupMember1Click();
    void btnRemoveGroupMember1Click();
    void repoGroup1DblClick();
    void repoGroup1MouseUp();   // right button
    void ManagerHelp1MouseUp(); // right button
    void memberCloneUrlClick();
    void gitlabApiToken1MouseUp(); // right button
    void gitlabApiToken1DblClick();
    void setunsetmanagerExecute();
    void saveMemSessionBtn1Click();
    void hashtagvaluesClick();
    // True when the member's deploy key of the repository was deleted on the Git host.
    [[nodiscard]] bool deleteDeployKeysForCurrentRepo(const QString& repo, const QString& member);
    // Fills the members list with the repository's active members.
    void getRepoActiveUsers(const QString& repo);

private:
    void build();
    void wire(EventHooks& events);

    AdminContext& admin_;
    ReportsContext& reports_;
    bool busy_ = false;
    bool focusTokenFieldAfter_ = false;
};
