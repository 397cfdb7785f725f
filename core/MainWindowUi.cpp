/*
 * Creates the main window's own widgets, actions, menus and timers and stores each in the matching
 * struct field. The methods share those fields, so order matters: buildActions must run before
 * buildMenus and translateMenuCaptions, which read the action pointers and would see null ones
 * otherwise. Widgets get `parent` or Panel1 as their Qt parent, while the actions, the empty popup
 * and the timers hang on `owner`; the top row's layout is handed to the caller and the bottom
 * bar's is installed in Panel1.
 */
#include "core/MainWindowUi.h"

#include "core/NamedComponent.h"
#include "core/TimerIntervals.h"
#include "core/Translations.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The returned layout has no parent yet, so the caller must install it; currFolder takes all spare
// width (stretch 1) and FileDateTime keeps its natural width on the right.
QHBoxLayout* MainWindowUi::buildTopRow(QWidget* parent)
{
    auto* row = new QHBoxLayout;
    currFolder = makeNamed<QLabel>("currFolder", parent);
    currFolder->setCursor(Qt::PointingHandCursor);
    // Plain text, so a folder name that looks like markup is shown as written instead of being
    // rendered.
    currFolder->setTextFormat(Qt::PlainText);
    FileDateTime = makeNamed<QLabel>("FileDateTime", parent);
    FileDateTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FileDateTime->setTextFormat(Qt::PlainText);
    FileDateTime->setToolTip(QStringLiteral("Date and time of selected file"));
    row->addWidget(currFolder, 1);
    row->addWidget(FileDateTime);
    return row;
}

// Panel1 holds two rows, the controls and then the status line; every component here except
// emptyPopUp, which `owner` owns, is made inside Panel1.
void MainWindowUi::buildBottomBar(QWidget* parent, QWidget* toolButtons, QWidget* owner)
{
    Panel1 = makeNamed<QFrame>("Panel1", parent);
    Panel1->setFrameShape(QFrame::NoFrame);
    // The status bar has a row of its own below the controls: beside them it would squeeze the
    // identity and password fields and cut the hints off.
    auto* rows = new QVBoxLayout(Panel1);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // The control row joins Panel1's layout before it is filled, so each widget added later is
    // laid out inside Panel1.
    rows->addLayout(row);

    org = makeNamed<QLabel>("org", Panel1);
    org->setTextFormat(Qt::PlainText);
    StatusBar1 = makeNamed<QStatusBar>("StatusBar1", Panel1);
    StatusBar1->setSizeGripEnabled(false);
    batchStatus = makeNamed<QLabel>("batchStatus", Panel1);
    batchStatus->setTextFormat(Qt::PlainText);
    // Starts hidden; while hidden it takes no room and StatusBar1 spans the whole status row.
    batchStatus->hide();
    onTop = makeNamed<QCheckBox>("onTop", QStringLiteral("Up"), Panel1);
    onTop->hide();
    dataFolderBtn = makeNamed<QToolButton>("dataFolderBtn", Panel1);
    dataFolderBtn->setText(QStringLiteral("Data"));
    dataFolderBtn->setToolTip(QStringLiteral("Go to the data folder root (acts are watched from here)"));
    usernameEdit = makeNamed<QLineEdit>("usernameEdit", Panel1);
    usernameEdit->setPlaceholderText(QStringLiteral("Identity"));
    usernameEdit->setToolTip(QStringLiteral("Once session starts, this identity becomes hidden and readonly"));
    passwordEdit = makeNamed<QLineEdit>("passwordEdit", Panel1);
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setPlaceholderText(QStringLiteral("Password"));
    passwordEdit->setToolTip(
        QStringLiteral("Once session starts, password becomes readonly. Right click to reset password"));
    ButtonStartStop = makeNamed<QToolButton>("ButtonStartStop", Panel1);
    ButtonStartStop->setText(QStringLiteral("Login"));
    // Starts as "0000" in red and hidden, like onTop, so the credits stay out of view until other
    // code shows them.
    creditsval = makeNamed<QLabel>("creditsval", QStringLiteral("0000"), Panel1);
    creditsval->setStyleSheet(QStringLiteral("color: red;"));
    creditsval->setCursor(Qt::PointingHandCursor);
    creditsval->setToolTip(QStringLiteral("Available credits. Click to refresh."));
    creditsval->hide();
    emptyPopUp = makeNamed<QMenu>("emptyPopUp", owner);

    // Controls run left to right in the order added: org, onTop, the tools area, then the data
    // button, identity, password, login button and credits.
    row->addWidget(org);
    row->addWidget(onTop);
    // The tools area is made elsewhere; reparenting it to Panel1 keeps it owned by the bar it now
    // sits in.
    toolButtons->setParent(Panel1);
    row->addWidget(toolButtons);
    row->addWidget(dataFolderBtn);
    row->addWidget(usernameEdit);
    row->addWidget(passwordEdit);
    row->addWidget(ButtonStartStop);
    row->addWidget(creditsval);
    // The running script's line stays beside the hints, also while the member has them hidden.
    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the hints all spare width; batchStatus stays at its natural width at the
    // right end.
    statusRow->addWidget(StatusBar1, 1);
    statusRow->addWidget(batchStatus);
    rows->addLayout(statusRow);
}

// Table-driven so that one loop makes each action, stores it in its field and lists it in
// ActionList1; the table's order is ActionList1's order and so the order in which `owner` receives
// them.
void MainWindowUi::buildActions(QWidget* owner)
{
    struct Entry {
        // Address of the member, so the loop can write the new action into it.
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
    for (const Entry& e : entries) {
        *e.field = makeNamed<QAction>(e.name, owner);
        ActionList1.append(*e.field);
    }
    // Only gitaddSend, setunsetmanager and gotoWatch get a text here; the popup captions come from
    // translateMenuCaptions, which also replaces gitaddSend's.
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
    // Checkable, so the menu entry shows and toggles the auto-load state.
    doAutoLoadNotes->setCheckable(true);
    setunsetmanager->setText(QStringLiteral("Set/Unset Manager..."));
    gotoWatch->setText(QStringLiteral("Go to the data folder"));
    // Status tips are copied once, after all tooltips are set; a tooltip changed later does not
    // reach the status bar hint.
    for (QAction* action : ActionList1)
        action->setStatusTip(action->toolTip());

    openFile->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    savefileNotes->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Adding the actions to `owner` lets the two shortcuts work in its window even when no menu is
    // open.
    owner->addActions(ActionList1);
}

// Each inner list is one group of the menu; gotoWatch and setunsetmanager belong to neither menu.
void MainWindowUi::buildMenus(QWidget* owner)
{
    FoldersMenu = makeNamed<QMenu>("FoldersMenu", owner);
    const QList<QList<QAction*>> folderGroups = {
        {gitaddSend},
        {GitPull},
        {CloneInto, GitAdd, GitCommit, GitPush, gitCommitHistory},
        {gitExtra1, gitExtra2, gitExtra3},
        {openInExplorer, actGotoShell, createFolder, renDir},
        {userPutsFolderLock, remFolderLockByUser},
        {actOpenTemplates},
    };
    FilesMenu = makeNamed<QMenu>("FilesMenu", owner);
    const QList<QList<QAction*>> fileGroups = {
        {openFile, openWith, shortcutLauncher},
        {newFile, cpyFile, pasteFile},
        {revertFiles},
        {capShow},
        {actDeleteFile, renameFileAct},
        {putFileLock, removeFileLock},
        {reloadNotesAct, savefileNotes},
        {doAutoLoadNotes},
    };
    auto fill = [](QMenu* menu, const QList<QList<QAction*>>& groups) {
        // A separator goes before every group but the first, so the Folders menu's 7 groups get 6
        // separators and the Files menu's 8 get 7.
        for (qsizetype i = 0; i < groups.size(); ++i) {
            if (i > 0)
                menu->addSeparator();
            menu->addActions(groups[i]);
        }
    };
    fill(FoldersMenu, folderGroups);
    fill(FilesMenu, fileGroups);
}

// Timers are only made and given intervals here; none is started, Timer1's interval is left unset
// and PushTimer is not made at all.
void MainWindowUi::buildTimers(QObject* owner)
{
    Timer1 = makeNamed<QTimer>("Timer1", owner);
    FileViewTimer = makeNamed<QTimer>("FileViewTimer", owner);
    FileViewTimer->setInterval(timerIntervals().fileViewRetryMs);
    helpTimer = makeNamed<QTimer>("helpTimer", owner);
    helpTimer->setInterval(timerIntervals().helpPollMs);
}

// Needs the actions built first: every entry dereferences its action.
void MainWindowUi::translateMenuCaptions()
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
    // The key is read as Latin-1 and the built-in text as UTF-8; gotoWatch and setunsetmanager are
    // not in the table and keep the texts buildActions gave them.
    for (const Caption& c : captions)
        c.action->setText(trDefault(QString::fromLatin1(c.key), QString::fromUtf8(c.builtIn)));
}
