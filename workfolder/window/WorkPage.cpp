// The Work page: the folder tree, the file list of the folder selected in it, their popup menus, the
// folder history on the data-folder button, and the refresh operations other commands call.
#include "workfolder/window/WorkPage.h"

#include "core/AppException.h"
#include "core/Dialogs.h"
#include "core/window/EventHooks.h"
#include "core/window/MainActions.h"
#include "core/MainThreadGate.h"
#include "widgets/NamedComponent.h"
#include "core/TimerIntervals.h"
#include "core/Translations.h"
#include "git/RepoModel.h"
#include "platform/Paths.h"
#include "tools/TForm4.h"
#include "workfolder/FileContext.h"
#include "workfolder/FileDateText.h"
#include "workfolder/FileListModel.h"
#include "workfolder/FileNotes.h"
#include "workfolder/FolderHistory.h"
#include "workfolder/FolderMenuState.h"
#include "workfolder/window/PaintPacer.h"
#include "workfolder/TypeAhead.h"

#include <QAction>
#include <QDateTime>
#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The folder a tree node stands for, ending with "/"; empty for no node.
QString folderOf(const QFileSystemModel& model, const QModelIndex& index)
{
    return index.isValid() ? platform::withTrailingSlash(model.filePath(index)) : QString();
}

// The folder itself when it exists, else the nearest existing folder above it; empty for a
// relative or empty path.
QString nearestExistingFolder(const QString& folder)
{
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return {};
    QString path = QDir::cleanPath(folder);
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return {};
        path = parent;
    }
    return path;
}

// Runs an action's handler as its menu item would, also while the last popup left the action
// disabled: that state only says what the popup offered. An action without a handler does nothing.
void runAction(QAction* action)
{
    emit action->triggered(action->isChecked());
}

// Keeps the selection as visible as with the focus when the view loses it.
void keepSelectionVisible(QAbstractItemView* view)
{
    QPalette palette = view->palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    view->setPalette(palette);
}

// Icons and types of the tree's entries without looking into files: the tree's model learns of every
// file that changes in a folder it has read, and finding a file's type from its content for each of
// a burst of changes would cost more than the changes themselves. The tree shows folders only.
class FolderIcons final : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override { return icon(info.isDir() ? Folder : File); }
    QString type(const QFileInfo& info) const override
    {
        return info.isDir() ? QStringLiteral("Folder") : QStringLiteral("File");
    }
};

// Keys that QTreeView hands to its own incremental search, which would move the selection away from
// what the type-ahead found. Space, "+", "-" and "*" keep their meaning in the tree.
bool feedsBuiltInSearch(const QKeyEvent* event)
{
    if (event->text().isEmpty() || !event->text().at(0).isPrint())
        return false;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    case Qt::Key_Asterisk:
        return false;
    default:
        return true;
    }
}

} // namespace

namespace {

// A handler of the Work page run inside the exception guard.
auto handler(WorkPage& page, void (WorkPage::*method)())
{
    return [&page, method] { guarded([&] { (page.*method)(); }); };
}

// Timers may fire during a synchronous service wait: their work waits for its end.
auto gated(WorkPage& page, void (WorkPage::*method)())
{
    return [self = QPointer<WorkPage>(&page), method] {
        MainThreadGate::run([self, method] {
            if (self)
                (self.data()->*method)();
        });
    };
}

} // namespace

WorkPage::WorkPage(FileContext& context, MainActions& actions, EventHooks& events, Frame frame, QWidget* parent)
    : QWidget(parent), context_(context), actions_(actions), frame_(std::move(frame))
{
    setObjectName(QStringLiteral("tsData"));
    build();
    wireFolderTree(events);
    wireFileList(events);
    events.on(frame_.currFolder, QEvent::MouseButtonRelease, [this](QEvent* event) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            currFolderClick();
        return false;
    });
    actions_.bind(actions_.gotoWatch, [this] { gotoWatchExecute(); });
    bindFileOperations();
    bindLocks();
    bindNotes();
    bindCopyPasteRename();
    wireTimers();
}

WorkPage::~WorkPage() = default;

void WorkPage::build()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* split = new QSplitter(Qt::Horizontal, this);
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

    // The popup menus of the tree and the list.
    const MainActions& a = actions_;
    FoldersMenu = makeNamed<QMenu>("FoldersMenu", this);
    const QList<QList<QAction*>> folderGroups = {
        {a.gitaddSend},
        {a.GitPull},
        {a.CloneInto, a.GitAdd, a.GitCommit, a.GitPush, a.gitCommitHistory},
        {a.gitExtra1, a.gitExtra2, a.gitExtra3},
        {a.openInExplorer, a.actGotoShell, a.createFolder, a.renDir},
        {a.userPutsFolderLock, a.remFolderLockByUser},
        {a.actOpenTemplates},
    };
    FilesMenu = makeNamed<QMenu>("FilesMenu", this);
    const QList<QList<QAction*>> fileGroups = {
        {a.openFile, a.openWith, a.shortcutLauncher},
        {a.newFile, a.cpyFile, a.pasteFile},
        {a.revertFiles},
        {a.capShow},
        {a.actDeleteFile, a.renameFileAct},
        {a.putFileLock, a.removeFileLock},
        {a.reloadNotesAct, a.savefileNotes},
        {a.doAutoLoadNotes},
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

    Timer1 = makeNamed<QTimer>("Timer1", this);
    FileViewTimer = makeNamed<QTimer>("FileViewTimer", this);
}

void WorkPage::wireTimers()
{
    Timer1->setSingleShot(true);
    Timer1->setInterval(timerIntervals().typeAheadMs);
    connect(Timer1, &QTimer::timeout, this, gated(*this, &WorkPage::Timer1Timer));
    FileViewTimer->setSingleShot(true);
    FileViewTimer->setInterval(timerIntervals().fileViewRetryMs);
    connect(FileViewTimer, &QTimer::timeout, this, gated(*this, &WorkPage::FileViewTimerTimer));
    FileViewTimer->start();
}

void WorkPage::wireFolderTree(EventHooks& events)
{
    // The tree: the folders of the whole file system, hidden ones left out.
    folderTreeModel = new QFileSystemModel(this);
    static FolderIcons folderIcons;
    folderTreeModel->setIconProvider(&folderIcons);
    folderTreeModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    folderTreeModel->setReadOnly(true);
    // Connected before the view's selection model exists, so this runs before its own reaction
    // (which would move the selection to a sibling): a folder that vanishes under the selection
    // hands it to the folder above.
    auto reselectAfterRemoval = std::make_shared<QString>();
    connect(folderTreeModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, reselectAfterRemoval](const QModelIndex& parent, int first, int last) {
                guarded([&] {
                    for (QModelIndex at = ShellTreeView1->currentIndex(); at.isValid(); at = at.parent()) {
                        if (at.parent() != parent || at.row() < first || at.row() > last)
                            continue;
                        // A listing that comes in late makes the model drop folders that are still
                        // there: its top node when the listing is of a folder it has just removed,
                        // a folder created after its parent was read (a new repository, a new
                        // folder). The selection stays on such a folder; the Git commands act on it.
                        const QString selected = treeFolder();
                        if (parent.isValid() && !QFileInfo(selected).isDir()) {
                            ShellTreeView1->setCurrentIndex(parent);
                        } else {
                            *reselectAfterRemoval = selected;
                            treeHandlersDetached = true;
                        }
                        return;
                    }
                });
            });
    connect(folderTreeModel, &QAbstractItemModel::rowsRemoved, this, [this, reselectAfterRemoval] {
        if (reselectAfterRemoval->isEmpty())
            return;
        const QString folder = std::exchange(*reselectAfterRemoval, QString());
        treeHandlersDetached = false;
        treeChangingDetached = true;
        const auto attach = qScopeGuard([this] { treeChangingDetached = false; });
        guarded([&] { selectTreeFolder(folder); });
    });
    // Folders above a selection the program made are read after it was scrolled to, and push it
    // down out of view; for a moment after such a selection it is scrolled to again.
    // The model inserts a folder's rows in batches, some after it reported the folder loaded, and
    // sorts them later still, so each batch and each sort can push the selection away again.
    const auto keepSelectionInView = [this] {
        if (QDateTime::currentMSecsSinceEpoch() <= treeScrollDeadline)
            ShellTreeView1->scrollTo(ShellTreeView1->currentIndex());
    };
    connect(folderTreeModel, &QFileSystemModel::directoryLoaded, this, [this, keepSelectionInView](const QString& path) {
        if (treeFolder().startsWith(platform::withTrailingSlash(path)))
            keepSelectionInView();
    });
    connect(folderTreeModel, &QAbstractItemModel::rowsInserted, this, keepSelectionInView, Qt::QueuedConnection);
    connect(folderTreeModel, &QAbstractItemModel::layoutChanged, this, keepSelectionInView, Qt::QueuedConnection);
    folderTreeModel->setRootPath(QString());
    ShellTreeView1->setModel(folderTreeModel);
    ShellTreeView1->setUniformRowHeights(true); // one line of text each; no row is measured alone
    for (int column = 1; column < folderTreeModel->columnCount(); ++column)
        ShellTreeView1->hideColumn(column);
    ShellTreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ShellTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    keepSelectionVisible(ShellTreeView1);
    connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (treeHandlersDetached)
                    return;
                if (!treeChangingDetached)
                    guarded([&] { ShellTreeView1Changing(folderOf(*folderTreeModel, previous)); });
                guarded([&] { ShellTreeView1Change(folderOf(*folderTreeModel, current)); });
            });
    connect(ShellTreeView1, &QAbstractItemView::clicked, this, handler(*this, &WorkPage::ShellTreeView1Click));
    events.on(ShellTreeView1, QEvent::KeyPress,
            [this](QEvent* event) { return ShellTreeView1KeyDown(static_cast<QKeyEvent*>(event)); });
    connect(ShellTreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        FoldersMenu->popup(ShellTreeView1->viewport()->mapToGlobal(pos));
    });
    connect(FoldersMenu, &QMenu::aboutToShow, this, handler(*this, &WorkPage::FoldersMenuPopup));
}

void WorkPage::wireFileList(EventHooks& events)
{
    // The list: the files of the folder selected in the tree.
    fileListModel = new FileListModel(this);
    ShellListView1->setModel(fileListModel);
    ShellListView1->setRootIsDecorated(false);
    ShellListView1->setItemsExpandable(false);
    ShellListView1->setUniformRowHeights(true);
    ShellListView1->setAllColumnsShowFocus(true);
    ShellListView1->setSortingEnabled(false); // the column clicks sort with the list's own comparison
    ShellListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    keepSelectionVisible(ShellListView1);
    QHeaderView* header = ShellListView1->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->resizeSection(FileListModel::NameColumn, 320);
    header->resizeSection(FileListModel::SizeColumn, 90);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { guarded([&] { ShellListView1ColumnClick(column); }); });
    connect(ShellListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        guarded([this] { ShellListView1Change(); });
        guarded([this] { ShellListView1SelectItem(); });
    });
    connect(ShellListView1, &QAbstractItemView::clicked, this, handler(*this, &WorkPage::ShellListView1Click));
    connect(ShellListView1, &QAbstractItemView::doubleClicked, this, handler(*this, &WorkPage::ShellListView1DblClick));
    events.on(ShellListView1, QEvent::KeyPress,
            [this](QEvent* event) { return ShellListView1KeyDown(static_cast<QKeyEvent*>(event)); });
    connect(ShellListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        FilesMenu->popup(ShellListView1->viewport()->mapToGlobal(pos));
    });
    connect(FilesMenu, &QMenu::aboutToShow, this, handler(*this, &WorkPage::FilesMenuPopup));
}

// ---- what the tree and the list show ----------------------------------------------------------------

QString WorkPage::treeFolder() const
{
    return folderOf(*folderTreeModel, ShellTreeView1->currentIndex());
}

QString WorkPage::listFolder() const
{
    return fileListModel->rootPath();
}

QStringList WorkPage::selectedFileNames() const
{
    QList<int> rows;
    for (const QModelIndex& index : ShellListView1->selectionModel()->selectedIndexes())
        if (!rows.contains(index.row()))
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    QStringList names;
    for (const int row : rows)
        names.append(fileListModel->fileName(row));
    return names;
}

QString WorkPage::selectedItem() const
{
    const QModelIndex current = ShellListView1->currentIndex();
    if (current.isValid() && ShellListView1->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return fileListModel->fileName(current.row());
    const QStringList names = selectedFileNames();
    return names.isEmpty() ? QString() : names.first();
}

bool WorkPage::selectTreeFolder(const QString& folder)
{
    const QString existing = nearestExistingFolder(folder);
    if (existing.isEmpty())
        return false;
    // The folder selected already is not looked up in the model again.
    const QModelIndex current = ShellTreeView1->currentIndex();
    const QModelIndex index = current.isValid() && folderTreeModel->filePath(current) == existing
                                  ? current
                                  : folderTreeModel->index(existing);
    if (!index.isValid())
        return false;
    // Selected already (as for each of a burst of file events in one folder): only brought into view.
    if (index == ShellTreeView1->currentIndex()) {
        if (!ShellTreeView1->viewport()->rect().contains(ShellTreeView1->visualRect(index))) {
            holdDrawingOf(ShellTreeView1);
            ShellTreeView1->scrollTo(index);
        }
        return existing == QDir::cleanPath(folder);
    }
    holdDrawingOf(ShellTreeView1);
    ShellTreeView1->setCurrentIndex(index);
    ShellTreeView1->scrollTo(index);
    treeScrollDeadline = QDateTime::currentMSecsSinceEpoch() + 3000;
    return existing == QDir::cleanPath(folder);
}

void WorkPage::holdDrawingOf(QWidget* view)
{
    if (eventPaints)
        eventPaints->beforeChangeOf(view);
}

void WorkPage::setListRoot(const QString& folder)
{
    const QString root = platform::withTrailingSlash(folder);
    const bool sameRoot = root == fileListModel->rootPath();
    const QStringList selectedBefore = sameRoot ? selectedFileNames() : QStringList();
    holdDrawingOf(ShellListView1);
    fileListModel->setRootPath(root);
    // Reading the folder shown again keeps the selection quietly; only a new folder, or selected
    // files that are gone, change what the list points at.
    if (!sameRoot || selectedFileNames() != selectedBefore)
        ShellListView1Change();
}

// ---- operations other commands call ---------------------------------------------------------------

void WorkPage::openDataFolder()
{
    const QString root = context_.settings().workFolderRoot;
    selectTreeFolder(root);
    expandTreeSelection();
    setListRoot(root);
    frame_.currFolder->setText(treeFolder());
    typeAheadText.clear();
    Timer1->stop();
}

void WorkPage::gotoWatchExecute()
{
    {
        settingTreePath = true;
        const auto done = qScopeGuard([this] { settingTreePath = false; });
        selectTreeFolder(context_.settings().workFolderRoot);
    }
    frame_.currFolder->setText(context_.settings().workFolderRoot);
    context_.showWorkPage();
    expandTreeSelection();
}

void WorkPage::refreshTreeAndList()
{
    // The tree's model follows the disk by itself; the list is read again, keeping its selection.
    ShellTreeView1->viewport()->update();
    if (!listFolder().isEmpty())
        setListRoot(listFolder());
    ShellListView1->viewport()->update();
}

void WorkPage::updateListedFile(const QString& fileName)
{
    // While a burst of events is drawn at a steady pace, the list's rows change when it is drawn.
    if (eventPaints && eventPaints->holding()) {
        fileListModel->queueUpdate(fileName);
        return;
    }
    fileListModel->applyQueuedUpdates();
    fileListModel->updateFile(fileName);
}

void WorkPage::reloadFileListAt(const QString& folder)
{
    setListRoot(folder);
}

void WorkPage::onAppActivate()
{
    const QString folder = treeFolder();
    {
        treeHandlersDetached = true;
        const auto attach = qScopeGuard([this] { treeHandlersDetached = false; });
        ShellTreeView1->selectionModel()->clear();
    }
    // Selected again through the handlers, which now see no folder being left.
    selectTreeFolder(folder.isEmpty() ? context_.settings().workFolderRoot : folder);
}

// ---- the tree --------------------------------------------------------------------------------------

void WorkPage::ShellTreeView1Changing(const QString& leaving)
{
    refreshShellFolder(leaving);
    if (skipHistoryPush) {
        skipHistoryPush = false;
        return;
    }
    Session& session = context_.session();
    FolderHistory(session.folderHistory, session.folderHistoryIndex, session.folderHistoryCount).push(leaving);
}

void WorkPage::ShellTreeView1Change(const QString& folder)
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        setListRoot(folder);
    if (Form4)
        Form4->setArguments(folder);
    setCurrentFolderCaption(folder);
    FileViewTimer->start();
}

void WorkPage::FileViewTimerTimer()
{
    FileViewTimer->stop();
    const QString folder = treeFolder();
    if (fileListModel->rowCount() == 0 && !folder.isEmpty() && QFileInfo(folder).isDir())
        setListRoot(folder);
}

void WorkPage::expandTreeSelection()
{
    // The model watches the folders it has read; expanding reads those not read yet.
    const QModelIndex current = ShellTreeView1->currentIndex();
    if (current.isValid())
        ShellTreeView1->expand(current);
    ShellTreeView1->viewport()->update();
}

void WorkPage::ShellTreeView1Click()
{
    expandTreeSelection();
}

bool WorkPage::ShellTreeView1KeyDown(QKeyEvent* event)
{
    const QChar typed = typeAheadChar(event->key(), event->modifiers());
    if (!typed.isNull()) {
        typeAheadText += typed;
        // start() would restart a running timer: the text empties a while after its first key.
        if (!Timer1->isActive())
            Timer1->start();
    }
    if (!typeAheadText.isEmpty()) {
        const QModelIndex found = findTypeAhead(*folderTreeModel, ShellTreeView1->currentIndex(), typeAheadText);
        if (found.isValid()) {
            ShellTreeView1->setCurrentIndex(found);
            ShellTreeView1->scrollTo(found);
        }
    }
    return feedsBuiltInSearch(event);
}

void WorkPage::Timer1Timer()
{
    typeAheadText.clear();
    Timer1->stop();
}

// ---- the list --------------------------------------------------------------------------------------

void WorkPage::ShellListView1Change()
{
    if (!settingTreePath)
        context_.session().currentFolder = listFolder();
    frame_.FileDateTime->clear();
    FileNotes(context_).selectionChanged();
}

void WorkPage::ShellListView1Click()
{
    frame_.FileDateTime->clear();
    const QStringList selected = selectedFileNames();
    if (!selected.isEmpty()) {
        const QFileInfo file(listFolder() + selected.first());
        if (!file.exists()) {
            showMsg(::tr(QStringLiteral("msg055")));
        } else {
            const QString text = fileDateText(file.lastModified());
            if (text.isEmpty()) {
                showMsg(::tr(QStringLiteral("msg054")));
                ShellListView1->viewport()->update();
            } else {
                frame_.FileDateTime->setText(text);
            }
        }
    }
    FileNotes(context_).listClicked();
}

void WorkPage::ShellListView1SelectItem()
{
    if (selectedFileNames().size() > 1)
        frame_.FileDateTime->clear();
    // The shortcut launcher starts its program on what the member points at.
    if (Form4) {
        const QString file = selectedItem();
        Form4->setArguments(file.isEmpty() ? treeFolder() : listFolder() + file);
    }
}

void WorkPage::ShellListView1ColumnClick(int column)
{
    sortAscending = column == fileListModel->sortColumn() ? !sortAscending : true;
    const Qt::SortOrder order = sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder;
    fileListModel->sort(column, order);
    ShellListView1->header()->setSortIndicator(column, order);
}

void WorkPage::ShellListView1DblClick()
{
    runAction(actions_.openFile);
}

bool WorkPage::ShellListView1KeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Delete || !ShellListView1->selectionModel()->hasSelection())
        return false;
    runAction(actions_.actDeleteFile);
    return true;
}

// ---- menus and the controls around the views --------------------------------------------------------

void WorkPage::FoldersMenuPopup()
{
    const FolderMenuState state = folderMenuState(treeFolder(), !context_.session().orgName.isEmpty());
    actions_.CloneInto->setEnabled(state.cloneInto);
    const MainActions& a = actions_;
    for (QAction* action : {a.GitAdd, a.GitCommit, a.gitCommitHistory, a.GitPull, a.GitPush, a.gitaddSend, a.gitExtra1,
                            a.gitExtra2, a.gitExtra3, a.userPutsFolderLock, a.remFolderLockByUser})
        action->setEnabled(state.gitActions);
}

void WorkPage::FilesMenuPopup()
{
    const bool fileSelected = ShellListView1->selectionModel()->hasSelection();
    const MainActions& a = actions_;
    for (QAction* action : {a.openFile, a.openWith, a.actDeleteFile, a.renameFileAct, a.savefileNotes, a.cpyFile,
                            a.reloadNotesAct, a.putFileLock, a.removeFileLock, a.revertFiles})
        action->setEnabled(fileSelected);
}

void WorkPage::setCurrentFolderCaption(const QString& folder)
{
    frame_.currFolder->setText(context_.session().isRepoModified(folder) ? QStringLiteral("*") + folder : folder);
}

void WorkPage::dataFolderBtnClick()
{
    gotoWatchExecute();
}

void WorkPage::dataFolderBtnMouseUp(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton)
        return;
    Session& session = context_.session();
    const std::optional<QString> folder =
        FolderHistory(session.folderHistory, session.folderHistoryIndex, session.folderHistoryCount).pop();
    if (!folder)
        return;
    // Stepping back records nothing and leaves the folder it leaves alone.
    treeChangingDetached = true;
    const auto attach = qScopeGuard([this] { treeChangingDetached = false; });
    selectTreeFolder(*folder);
}

void WorkPage::currFolderClick()
{
    context_.showWorkPage();
}

void WorkPage::loadUserNotes()
{
    FileNotes(context_).loadUserNotes();
}
