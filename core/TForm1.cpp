#include "core/TForm1.h"

#include "core/AppException.h"
#include "core/MainThreadGate.h"
#include "core/NamedComponent.h"
#include "core/StayOnTop.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

TForm1* Form1 = nullptr;

void restoreHelpTopic()
{
    if (Form1 && !savedHelpTopic.isEmpty())
        Form1->helpTopic = savedHelpTopic;
}

namespace {

QFrame* makePanel(const char* name, QWidget* parent)
{
    auto* panel = makeNamed<QFrame>(name, parent);
    panel->setFrameShape(QFrame::NoFrame);
    return panel;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    resize(1000, 700);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    setCentralWidget(central);

    column->addLayout(buildTopRow(central));
    PageControl1 = makeNamed<QTabWidget>("PageControl1", central);
    column->addWidget(PageControl1, 1);
    buildWorkPage();
    buildManagePage();
    buildLogPage();
    buildInfoPage();
    buildBottomBar(central);
    column->addWidget(Panel1);

    buildActions();
    buildMenus();
    buildTimers();

    // Each area connects its own handlers; actions left without one are hidden at start.
    wireSessionHandlers();
    wireLocalServer();
    wireWorkPage();
    wireGitRunners();
    wireGitActions();
    wireLocksAndEngagements();
    wireFileOperations();
    wireTerminationSignals();
    connect(onTop, &QCheckBox::toggled, this, [this] { guarded([this] { onTopChange(); }); });
}

TForm1::~TForm1()
{
    FormDestroy();
    stopBatchRun(); // also when the start-up never ran: no script may outlive its window
    // The children outlive this object's members: their destruction must not reach the handler table.
    for (auto it = eventHandlers_.cbegin(); it != eventHandlers_.cend(); ++it)
        disconnect(it.key(), &QObject::destroyed, this, nullptr);
    eventHandlers_.clear();
    if (Form1 == this)
        Form1 = nullptr;
}

QHBoxLayout* TForm1::buildTopRow(QWidget* parent)
{
    auto* row = new QHBoxLayout;
    currFolder = makeNamed<QLabel>("currFolder", parent);
    currFolder->setCursor(Qt::PointingHandCursor);
    currFolder->setTextFormat(Qt::PlainText);
    FileDateTime = makeNamed<QLabel>("FileDateTime", parent);
    FileDateTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FileDateTime->setTextFormat(Qt::PlainText);
    FileDateTime->setToolTip(QStringLiteral("Date and time of selected file"));
    row->addWidget(currFolder, 1);
    row->addWidget(FileDateTime);
    return row;
}

void TForm1::buildWorkPage()
{
    tsData = makeNamed<QWidget>("tsData");
    auto* layout = new QHBoxLayout(tsData);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* split = new QSplitter(Qt::Horizontal, tsData);
    ShellTreeView1 = makeNamed<QTreeView>("ShellTreeView1", split);
    ShellTreeView1->setHeaderHidden(true);
    ShellTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ShellTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* right = new QSplitter(Qt::Vertical, split);
    ShellListView1 = makeNamed<QTreeView>("ShellListView1", right);
    ShellListView1->setRootIsDecorated(false);
    ShellListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ShellListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ShellListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ShellListView1->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* notesRow = new QSplitter(Qt::Horizontal, right);
    notes = makeNamed<QPlainTextEdit>("notes", notesRow);
    notes->setToolTip(QStringLiteral("Your own note for selected file. Ctrl-S to save your note"));
    othersNotes = makeNamed<QPlainTextEdit>("othersNotes", notesRow);
    othersNotes->setReadOnly(true);
    othersNotes->setToolTip(QStringLiteral("Notes from others for selected file. Readonly. "));
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    split->setSizes({330, 660}); // stretch factors share only the room beyond the size hints
    layout->addWidget(split);

    PageControl1->addTab(tsData, QStringLiteral("Work"));
}

void TForm1::buildManagePage()
{
    tsManage2 = makeNamed<QWidget>("tsManage2");
    auto* grid = new QHBoxLayout(tsManage2);

    Panel10 = makePanel("Panel10", tsManage2);
    auto* repos = new QVBoxLayout(Panel10);
    gitlabApiToken1 = makeNamed<QLineEdit>("gitlabApiToken1", Panel10);
    gitlabApiToken1->setEchoMode(QLineEdit::Password);
    gitlabApiToken1->setPlaceholderText(QStringLiteral("Personal Access Token (PAT)"));
    btnRefreshRepos1 = makeNamed<QPushButton>("btnRefreshRepos1", Panel10);
    btnAddRepo1 = makeNamed<QPushButton>("btnAddRepo1", Panel10);
    repoList1 = makeNamed<QListWidget>("repoList1", Panel10);
    repos->addWidget(gitlabApiToken1);
    repos->addWidget(btnRefreshRepos1);
    repos->addWidget(btnAddRepo1);
    repos->addWidget(repoList1, 1);

    Panel11 = makePanel("Panel11", tsManage2);
    auto* members = new QVBoxLayout(Panel11);
    repoGroup1 = makeNamed<QListWidget>("repoGroup1", Panel11);
    repoGroup1->setSortingEnabled(true);
    memberCloneUrl1 = makeNamed<QLineEdit>("memberCloneUrl1", Panel11);
    memberCloneUrl1->setReadOnly(true);
    members->addWidget(repoGroup1, 1);
    members->addWidget(memberCloneUrl1);

    Panel12 = makePanel("Panel12", tsManage2);
    auto* memberButtons = new QVBoxLayout(Panel12);
    btnMkey = makeNamed<QPushButton>("btnMkey", Panel12);
    btnAddGroupMember1 = makeNamed<QPushButton>("btnAddGroupMember1", Panel12);
    btnRemoveGroupMember1 = makeNamed<QPushButton>("btnRemoveGroupMember1", Panel12);
    setUnsetMan = makeNamed<QToolButton>("setUnsetMan", Panel12);
    memberButtons->addWidget(btnMkey);
    memberButtons->addWidget(btnAddGroupMember1);
    memberButtons->addWidget(btnRemoveGroupMember1);
    memberButtons->addWidget(setUnsetMan);
    memberButtons->addStretch(1);

    Panel13 = makePanel("Panel13", tsManage2);
    auto* reports = new QVBoxLayout(Panel13);
    ManagerHelp1 = makeNamed<QLabel>("ManagerHelp1", Panel13);
    ManagerHelp1->setWordWrap(true);
    ManagerHelp1->setTextFormat(Qt::PlainText);
    saveMemSessionBtn1 = makeNamed<QPushButton>("saveMemSessionBtn1", Panel13);
    saveMemSessionBtn1->setToolTip(
        QStringLiteral("Download CSV of the work done by the group for all sessions till now"));
    hashtagvalues = makeNamed<QPushButton>("hashtagvalues", Panel13);
    hashtagvalues->setToolTip(
        QStringLiteral("Fetch a CSV hashtag analysis file on all Kanban groups & repos that you created"));
    reports->addWidget(ManagerHelp1, 1);
    reports->addWidget(saveMemSessionBtn1);
    reports->addWidget(hashtagvalues);

    grid->addWidget(Panel10, 2);
    grid->addWidget(Panel11, 2);
    grid->addWidget(Panel12, 1);
    grid->addWidget(Panel13, 2);

    PageControl1->addTab(tsManage2, QStringLiteral("Manage"));
}

void TForm1::buildLogPage()
{
    tsLog = makeNamed<QWidget>("tsLog");
    tsLog->setToolTip(QStringLiteral("This page logs output (errors/etc) due to the work you do"));
    auto* layout = new QVBoxLayout(tsLog);
    layout->setContentsMargins(0, 0, 0, 0);

    Panel3 = makePanel("Panel3", tsLog);
    auto* buttons = new QHBoxLayout(Panel3);
    buttons->setContentsMargins(2, 2, 2, 2);
    clrLogBtn = makeNamed<QToolButton>("clrLogBtn", Panel3);
    clrLogBtn->setText(QStringLiteral("Clear"));
    clrLogBtn->setToolTip(QStringLiteral("Clear the log. Right-mouse button click will restore the cleared log"));
    chkId = makeNamed<QToolButton>("chkId", Panel3);
    chkId->setText(QStringLiteral("Check ID"));
    chkId->setToolTip(QStringLiteral("Check the signature of the user who pushed a commit"));
    chkId->hide();
    revertVersion = makeNamed<QToolButton>("revertVersion", Panel3);
    revertVersion->setText(QStringLiteral("Revert to selected version"));
    revertVersion->setToolTip(QStringLiteral("Revert the repository to the version indicated by this ID"));
    revertVersion->hide();
    saveLogBtn = makeNamed<QToolButton>("saveLogBtn", Panel3);
    saveLogBtn->setText(QStringLiteral("Save"));
    saveLogBtn->setToolTip(QStringLiteral("Save the log to a text file"));
    buttons->addWidget(clrLogBtn);
    buttons->addWidget(chkId);
    buttons->addWidget(revertVersion);
    buttons->addStretch(1);
    buttons->addWidget(saveLogBtn);

    MemoLog = makeNamed<QPlainTextEdit>("MemoLog", tsLog);
    MemoLog->setReadOnly(true);
    MemoLog->setToolTip(QStringLiteral("This is readonly. You can use the buttons above to clear and save the log"));
    layout->addWidget(Panel3);
    layout->addWidget(MemoLog, 1);

    PageControl1->addTab(tsLog, QStringLiteral("Log"));
}

void TForm1::buildInfoPage()
{
    tsStart = makeNamed<QWidget>("tsStart");
    auto* layout = new QVBoxLayout(tsStart);
    layout->setContentsMargins(0, 0, 0, 0);
    start = makeNamed<QTextBrowser>("start", tsStart);
    start->setOpenLinks(false);
    start->setContextMenuPolicy(Qt::CustomContextMenu);
    QFont font(QStringLiteral("Arial"), 10);
    start->document()->setDefaultFont(font);
    start->document()->setDefaultStyleSheet(QStringLiteral("a { text-decoration: none; }"));
    layout->addWidget(start);

    BrowserMenu = makeNamed<QMenu>("BrowserMenu", this);
    goBack = makeNamed<QAction>("goBack", QStringLiteral("Back"), this);
    goForward = makeNamed<QAction>("goForward", QStringLiteral("Forward"), this);
    reloadHome = makeNamed<QAction>("reloadHome", QStringLiteral("Reload"), this);
    BrowserMenu->addAction(goBack);
    BrowserMenu->addAction(goForward);
    BrowserMenu->addAction(reloadHome);

    PageControl1->addTab(tsStart, QStringLiteral("Info"));
}

void TForm1::buildBottomBar(QWidget* parent)
{
    Panel1 = makePanel("Panel1", parent);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(2, 2, 2, 2);

    org = makeNamed<QLabel>("org", Panel1);
    org->setTextFormat(Qt::PlainText);
    StatusBar1 = makeNamed<QStatusBar>("StatusBar1", Panel1);
    StatusBar1->setSizeGripEnabled(false);
    onTop = makeNamed<QCheckBox>("onTop", QStringLiteral("Up"), Panel1);
    onTop->hide();
    search = makeNamed<QPushButton>("search", QStringLiteral("Search"), Panel1);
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
    creditsval = makeNamed<QLabel>("creditsval", QStringLiteral("0000"), Panel1);
    creditsval->setStyleSheet(QStringLiteral("color: red;"));
    creditsval->setCursor(Qt::PointingHandCursor);
    creditsval->setToolTip(QStringLiteral("Available credits. Click to refresh."));
    creditsval->hide();
    emptyPopUp = makeNamed<QMenu>("emptyPopUp", this);

    row->addWidget(org);
    row->addWidget(StatusBar1, 1);
    row->addWidget(onTop);
    row->addWidget(search);
    row->addWidget(dataFolderBtn);
    row->addWidget(usernameEdit);
    row->addWidget(passwordEdit);
    row->addWidget(ButtonStartStop);
    row->addWidget(creditsval);
}

void TForm1::buildActions()
{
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
    for (const Entry& e : entries) {
        *e.field = makeNamed<QAction>(e.name, this);
        ActionList1.append(*e.field);
    }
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
    setUnsetMan->setDefaultAction(setunsetmanager);
    gotoWatch->setText(QStringLiteral("Go to the data folder"));
    for (QAction* action : ActionList1)
        action->setStatusTip(action->toolTip());

    openFile->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    savefileNotes->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    addActions(ActionList1);
}

void TForm1::buildMenus()
{
    FoldersMenu = makeNamed<QMenu>("FoldersMenu", this);
    const QList<QList<QAction*>> folderGroups = {
        {gitaddSend},
        {GitPull},
        {CloneInto, GitAdd, GitCommit, GitPush, gitCommitHistory},
        {gitExtra1, gitExtra2, gitExtra3},
        {openInExplorer, actGotoShell, createFolder, renDir},
        {userPutsFolderLock, remFolderLockByUser},
        {actOpenTemplates},
    };
    FilesMenu = makeNamed<QMenu>("FilesMenu", this);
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
        for (qsizetype i = 0; i < groups.size(); ++i) {
            if (i > 0)
                menu->addSeparator();
            menu->addActions(groups[i]);
        }
    };
    fill(FoldersMenu, folderGroups);
    fill(FilesMenu, fileGroups);
}

void TForm1::buildTimers()
{
    Timer1 = makeNamed<QTimer>("Timer1", this);
    FileViewTimer = makeNamed<QTimer>("FileViewTimer", this);
    FileViewTimer->setInterval(500);
    helpTimer = makeNamed<QTimer>("helpTimer", this);
    helpTimer->setInterval(500);
}

void TForm1::bindAction(QAction* action, void (TForm1::*handler)())
{
    boundActions_.append(action);
    connect(action, &QAction::triggered, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
}

void TForm1::hideUnboundActions()
{
    // Commands whose work is not part of this build stay out of the menus rather than do nothing.
    for (QAction* action : ActionList1)
        if (!boundActions_.contains(action))
            action->setVisible(false);
    // The same holds for the controls of the Manage page, the log's buttons and the search window:
    // they show, but cannot be used.
    for (QWidget* control : std::initializer_list<QWidget*>{Panel10, Panel11, Panel12, Panel13, clrLogBtn, saveLogBtn, search})
        control->setEnabled(false);
}

void TForm1::onTopChange()
{
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop->isChecked());
    if (visible)
        show(); // changing the flags hides the window
}

void TForm1::onEvent(QObject* watched, QEvent::Type type, std::function<bool(QEvent*)> handler)
{
    if (!eventHandlers_.contains(watched)) {
        // The window filters the whole application (tool tips too); a filter on the object as well
        // would hand each event that goes on to the object to its handler a second time.
        QCoreApplication::instance()->installEventFilter(this);
        connect(watched, &QObject::destroyed, this, [this, watched] { eventHandlers_.remove(watched); });
    }
    eventHandlers_[watched].insert(static_cast<int>(type), std::move(handler));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    const auto forObject = eventHandlers_.constFind(watched);
    if (forObject != eventHandlers_.constEnd()) {
        const auto handler = forObject->constFind(static_cast<int>(event->type()));
        if (handler != forObject->constEnd()) {
            bool consumed = false;
            const auto call = *handler; // the handler may replace itself while it runs
            guarded([&] { consumed = call(event); });
            if (consumed)
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::logLine(const QString& line)
{
    if (MemoLog)
        MemoLog->appendPlainText(line);
}

bool TForm1::loggedIn() const
{
    return usernameEdit->isReadOnly();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (MainThreadGate::busy()) {
        // A service call is waiting: the close is asked again once it has returned.
        event->ignore();
        MainThreadGate::run([self = QPointer<TForm1>(this)] {
            if (self)
                self->close();
        });
        return;
    }
    bool granted = false;
    guarded([&] { granted = FormCloseQuery(); });
    if (!granted) {
        event->ignore();
        return;
    }
    event->accept();
    guarded([&] { FormClose(); });
    emit closeGranted();
}

void TForm1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        guarded([&] { FormActivate(); });
    QMainWindow::changeEvent(event);
}
