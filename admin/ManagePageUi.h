#pragma once

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

// The Manage page's designed components. The main window inherits them; the admin area's handlers
// reach them through the admin context.
struct ManagePageUi {
    QWidget* tsManage2 = nullptr;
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

    // The page, added to `pages`. Controls without a handler in this build show, disabled.
    void buildManagePage(QTabWidget* pages);
};
