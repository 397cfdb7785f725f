#pragma once
#include <QList>

class LocalHttpServer;
class QAction;
class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QObject;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;

// The main window's own designed components, around its pages: the row above them, the page
// control, the bottom bar, the timers, the actions with the popup menus of the Work page, and the
// local server. Each page's components are its area's (WorkPageUi, ManagePageUi, LogPageUi,
// InfoPageUi); the main window inherits them all, so every component is a member by its designed
// name.
struct MainWindowUi {
    // ---- above the pages
    QLabel* currFolder = nullptr;
    QLabel* FileDateTime = nullptr;
    QTabWidget* PageControl1 = nullptr;

    // ---- the bottom bar
    QFrame* Panel1 = nullptr;
    QLabel* org = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* batchStatus = nullptr; // beside the status bar while a Git script runs: which, for how long
    QCheckBox* onTop = nullptr;
    QToolButton* dataFolderBtn = nullptr;
    QLineEdit* usernameEdit = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QToolButton* ButtonStartStop = nullptr;
    QLabel* creditsval = nullptr;
    QMenu* emptyPopUp = nullptr;

    // ---- timers
    QTimer* Timer1 = nullptr;
    QTimer* FileViewTimer = nullptr;
    QTimer* helpTimer = nullptr;
    QTimer* PushTimer = nullptr; // made for one delayed push, released when it fires

    // ---- the local server: 127.0.0.1:9919 from start-up to destruction
    LocalHttpServer* IdHTTPServer1 = nullptr;

    // ---- actions, in the order of the action list, and the menus that offer them
    QList<QAction*> ActionList1;
    QAction* gitaddSend = nullptr;
    QAction* GitPull = nullptr;
    QAction* CloneInto = nullptr;
    QAction* GitAdd = nullptr;
    QAction* GitCommit = nullptr;
    QAction* GitPush = nullptr;
    QAction* gitCommitHistory = nullptr;
    QAction* gitExtra1 = nullptr;
    QAction* gitExtra2 = nullptr;
    QAction* gitExtra3 = nullptr;
    QAction* openInExplorer = nullptr;
    QAction* actGotoShell = nullptr;
    QAction* createFolder = nullptr;
    QAction* renDir = nullptr;
    QAction* userPutsFolderLock = nullptr;
    QAction* remFolderLockByUser = nullptr;
    QAction* actOpenTemplates = nullptr;
    QAction* openFile = nullptr;
    QAction* openWith = nullptr;
    QAction* shortcutLauncher = nullptr;
    QAction* newFile = nullptr;
    QAction* cpyFile = nullptr;
    QAction* pasteFile = nullptr;
    QAction* revertFiles = nullptr;
    QAction* capShow = nullptr;
    QAction* actDeleteFile = nullptr;
    QAction* renameFileAct = nullptr;
    QAction* putFileLock = nullptr;
    QAction* removeFileLock = nullptr;
    QAction* reloadNotesAct = nullptr;
    QAction* savefileNotes = nullptr;
    QAction* doAutoLoadNotes = nullptr;
    QAction* gotoWatch = nullptr;
    QAction* setunsetmanager = nullptr;
    QMenu* FoldersMenu = nullptr;
    QMenu* FilesMenu = nullptr;

    // The row above the pages, in `parent`.
    QHBoxLayout* buildTopRow(QWidget* parent);
    // The bottom bar in `parent`; `toolButtons` are the tools area's, placed after the "Up" box.
    void buildBottomBar(QWidget* parent, QWidget* toolButtons, QWidget* owner);
    // The actions (with `owner` as their parent and widget), then the Work page's popup menus.
    void buildActions(QWidget* owner);
    void buildMenus(QWidget* owner);
    void buildTimers(QObject* owner);
    // Popup-menu captions from the menu keys (built-in texts when a key is not translated).
    void translateMenuCaptions();
};
