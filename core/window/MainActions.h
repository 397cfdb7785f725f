#pragma once
#include <QList>

#include <functional>

class QAction;
class QWidget;

// The main window's actions (its action list), in the order of the list. The Work page's popup
// menus offer most of them; an action's shortcut works anywhere in the window. Each area binds its
// handlers to its actions; an action that no handler was bound to is hidden at start rather than
// doing nothing.
class MainActions {
public:
    // The actions, with `owner` as their parent and the widget whose shortcuts they are.
    explicit MainActions(QWidget* owner);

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

    // Hands the action's trigger to `handler`, inside the exception guard.
    void bind(QAction* action, std::function<void()> handler);
    // Commands whose work is not part of this build stay out of the menus.
    void hideUnbound();
    // Popup-menu captions from the menu keys (built-in texts when a key is not translated).
    void translateMenuCaptions();

private:
    QWidget* owner_;
    QList<QAction*> bound_;
};
