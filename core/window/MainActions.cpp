/*
 * Creates the main window's actions from one table, gives each an object name, keeps them in
 * ActionList1 in table order and adds them all to the owner widget. Tooltips, checkability and two
 * shortcuts are set here, and every tooltip is copied into the status tip. bind connects a handler
 * and records the action; hideUnbound then hides every listed action that was never bound, so all
 * bind calls must come first. translateMenuCaptions sets the captions from translation keys, each
 * with its built-in English text. gotoWatch and setunsetmanager are not in the caption table and
 * keep the texts given here.
 */
#include "core/window/MainActions.h"

#include "core/AppException.h"
#include "widgets/NamedComponent.h"
#include "core/Translations.h"

#include <QAction>
#include <QWidget>

MainActions::MainActions(QWidget* owner) : owner_(owner)
{
    // Each entry holds the address of a member pointer, so the loop below can fill the fields in
    // place.
    struct Entry {
        QAction** field;
        const char* name;
    };
    const Entry entries[] = {
        {&gitaddSend, "gitaddSend"},
        {&GitPull, "GitPull"},
        {&CloneInto, "CloneInto"},
        {&GitAdd, "GitAdd"},
        {&GitCommit, "GitCommit"},
        {&GitPush, "GitPush"},
        {&gitCommitHistory, "gitCommitHistory"},
        {&gitExtra1, "gitExtra1"},
        {&gitExtra2, "gitExtra2"},
        {&gitExtra3, "gitExtra3"},
        {&openInExplorer, "openInExplorer"},
        {&actGotoShell, "actGotoShell"},
        {&createFolder, "createFolder"},
        {&renDir, "renDir"},
        {&userPutsFolderLock, "userPutsFolderLock"},
        {&remFolderLockByUser, "remFolderLockByUser"},
        {&actOpenTemplates, "actOpenTemplates"},
        {&openFile, "openFile"},
        {&openWith, "openWith"},
        {&shortcutLauncher, "shortcutLauncher"},
        {&newFile, "newFile"},
        {&cpyFile, "cpyFile"},
        {&pasteFile, "pasteFile"},
        {&revertFiles, "revertFiles"},
        {&capShow, "capShow"},
        {&actDeleteFile, "actDeleteFile"},
        {&renameFileAct, "renameFileAct"},
        {&putFileLock, "putFileLock"},
        {&removeFileLock, "removeFileLock"},
        {&reloadNotesAct, "reloadNotesAct"},
        {&savefileNotes, "savefileNotes"},
        {&doAutoLoadNotes, "doAutoLoadNotes"},
        {&gotoWatch, "gotoWatch"},
        {&setunsetmanager, "setunsetmanager"},
    };
    // The order of this table is the order of ActionList1, which is also the order in which the
    // actions are added to the owner.
    for (const Entry& e : entries) {
        *e.field = makeNamed<QAction>(e.name, owner);
        ActionList1.append(*e.field);
    }
    // Only a few texts are set here. Most captions come from translateMenuCaptions.
    gitaddSend->setText(QStringLiteral("Git Add 'n Push..."));
    gitaddSend->setToolTip(QStringLiteral("Do Add, Commit and Push in one go!"));
    gitCommitHistory->setToolTip(QStringLiteral("All the commits will be shown in the log.  Press F1 for help"));
    gitExtra1->setToolTip(QStringLiteral("Extra git command (gExtra1.bat)"));
    gitExtra2->setToolTip(QStringLiteral("Extra git command (gExtra2.bat)"));
    gitExtra3->setToolTip(QStringLiteral("Extra git command (gExtra3.bat)"));
    userPutsFolderLock->setToolTip(
        QStringLiteral("Put a lock on this repos so that no files in this repos can be used by others"));
    remFolderLockByUser->setToolTip(
        QStringLiteral("Clears ALL your engagements here. If you're owner, clears ALL members' engagements"));
    revertFiles->setToolTip(
        QStringLiteral("Select the commit ID from the log and revert selected files to that old version"));
    putFileLock->setToolTip(QStringLiteral("Put a lock on selected file(s), so others won't work on those files"));
    removeFileLock->setToolTip(QStringLiteral("Remove the lock on selected file(s)"));
    reloadNotesAct->setToolTip(QStringLiteral("Load notes on selected file"));
    savefileNotes->setToolTip(QStringLiteral("Save notes for this file (Shared with others too)"));
    doAutoLoadNotes->setToolTip(QStringLiteral("If checked, note for currently selected file is auto-loaded"));
    doAutoLoadNotes->setCheckable(true);
    setunsetmanager->setText(QStringLiteral("Set/Unset Manager..."));
    gotoWatch->setText(QStringLiteral("Go to the data folder"));
    // This must run after the tooltips are set. An action with no tooltip gets an empty status
    // tip.
    for (QAction* action : ActionList1)
        action->setStatusTip(action->toolTip());

    openFile->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    savefileNotes->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // The actions are added to the owner widget, so their shortcuts, such as Ctrl+Shift+O, can
    // fire while that window is active, even without a menu.
    owner->addActions(ActionList1);
}

// Binding the same action twice records it twice and connects two handlers, so one trigger then
// runs the handler twice. Because owner_ is the context object, the connection ends when the owner
// is destroyed.
void MainActions::bind(QAction* action, std::function<void()> handler)
{
    bound_.append(action);
    QObject::connect(action, &QAction::triggered, owner_, [handler = std::move(handler)] { guarded(handler); });
}

void MainActions::hideUnbound()
{
    // An action missing from bound_ is hidden, so the user cannot choose it, but it stays in
    // ActionList1. std::as_const keeps the range loop from detaching the list.
    for (QAction* action : std::as_const(ActionList1))
        if (!bound_.contains(action))
            action->setVisible(false);
}

void MainActions::translateMenuCaptions()
{
    struct Caption {
        QAction* action;
        const char* key;
        const char* builtIn;
    };
    const Caption captions[] = {
        {gitaddSend, "pfldr01", "Add n' Push"},
        {GitPull, "pfldr02", "Git Pull"},
        {CloneInto, "pfldr03", "Clone into..."},
        {GitAdd, "pfldr04", "Git Add..."},
        {GitCommit, "pfldr05", "Git Commit..."},
        {GitPush, "pfldr06", "Git Push"},
        {gitCommitHistory, "pfldr07", "Get Commit history"},
        {gitExtra1, "pfldr08", "Git Extra 1"},
        {gitExtra2, "pfldr09", "Git Extra 2"},
        {gitExtra3, "pfldr10", "Git Extra 3"},
        {openInExplorer, "pfldr12", "Open in file manager"},
        {actGotoShell, "pfldr13", "Open terminal here"},
        {createFolder, "pfldr14", "Add sub-folder..."},
        {renDir, "pfldr15", "Rename folder"},
        {userPutsFolderLock, "pfldr16", "Lock this repository..."},
        {remFolderLockByUser, "pfldr17", "Remove repo engagements"},
        {actOpenTemplates, "pfldr18", "Open templates folder"},
        {openFile, "pfiles01", "Open file(s) in default app"},
        {openWith, "pfiles02", "Open with..."},
        {shortcutLauncher, "pfiles03", "Desktop shortcuts..."},
        {newFile, "pfiles04", "New file..."},
        {cpyFile, "pfiles05", "Copy file(s)"},
        {pasteFile, "pfiles06", "Paste file(s)"},
        {revertFiles, "pfiles07", "Revert selected files to another version"},
        {capShow, "pfiles08", "Show captured clips..."},
        {actDeleteFile, "pfiles09", "Delete selected files(s)"},
        {renameFileAct, "pfiles10", "Rename file..."},
        {putFileLock, "pfiles11", "Put lock on selected file(s)"},
        {removeFileLock, "pfiles12", "Remove lock on selected file(s)"},
        {reloadNotesAct, "pfiles13", "Load notes"},
        {savefileNotes, "pfiles14", "Save file notes"},
        {doAutoLoadNotes, "pfiles15", "Auto Load Notes?"},
    };
    // Each caption passes the Latin-1 key together with the UTF-8 built-in text to trDefault. For
    // example, GitPull is given the key "pfldr02" and "Git Pull".
    for (const Caption& c : captions)
        c.action->setText(trDefault(QString::fromLatin1(c.key), QString::fromUtf8(c.builtIn)));
}
