#pragma once
#include "watcher/DirectoryWatcherAPI.h"
#include "workfolder/FileNotes.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class EventHooks;
class FileContext;
class FileListModel;
class MainActions;
class PaintPacer;
class QFileSystemModel;
class QKeyEvent;
class QLabel;
class QMenu;
class QMouseEvent;
class QPlainTextEdit;
class QTimer;
class QTreeView;
class WatcherInbox;

// The Work page: the folder tree, the file list of the folder selected in it with the notes on the
// file selected, their popup menus and the commands they offer, the folder history, the type-ahead
// in the tree, the directory watcher on the data folder and the paced drawing of its bursts. The
// commands are one line over the working-folder area's logic (FileCommands, LockCommands,
// FileNotes, CopyPasteRename, FileEventHandler), which reaches the page through the file context.
class WorkPage final : public QWidget {
public:
    // What the page shows beside itself: the current-folder label and the file's date above the
    // pages. `flushLog` lets the log lines held during a burst in when the burst is drawn.
    struct Frame {
        QLabel* currFolder = nullptr;
        QLabel* FileDateTime = nullptr;
        std::function<void()> flushLog;
    };
    WorkPage(FileContext& context, MainActions& actions, EventHooks& events, Frame frame, QWidget* parent = nullptr);
    ~WorkPage() override;

    QTreeView* ShellTreeView1 = nullptr;
    QTreeView* ShellListView1 = nullptr;
    QPlainTextEdit* notes = nullptr;
    QPlainTextEdit* othersNotes = nullptr;
    QMenu* FoldersMenu = nullptr;
    QMenu* FilesMenu = nullptr;
    QTimer* Timer1 = nullptr;        // empties the type-ahead text
    QTimer* FileViewTimer = nullptr; // reads the list again when it came up empty

    // The models behind ShellTreeView1 (folders of the whole file system) and ShellListView1.
    QFileSystemModel* folderTreeModel = nullptr;
    FileListModel* fileListModel = nullptr;

    // ---- the directory watcher on the data folder
    IDirectoryWatcherPtr directoryWatcher; // the running watcher; releasing it stops the watcher
    WatcherInbox* watcherInbox = nullptr;  // made by the first start
    bool watcherStopped = true;
    PaintPacer* eventPaints = nullptr;     // the tree and the list drawn at a steady pace during bursts

    // ---- the state of the views
    bool settingTreePath = false;      // the program moves the tree: the member's current folder stays
    bool skipHistoryPush = false;      // the next folder left is not recorded
    QString typeAheadText;
    bool sortAscending = false;
    bool treeChangingDetached = false; // stepping back records nothing
    bool treeHandlersDetached = false; // the selection is cleared without telling the handlers
    qint64 treeScrollDeadline = 0;     // until then (ms since the epoch) the selection is kept in view
    NotesState notesState;             // what the notes panes were last filled for

    // ---- what the tree and the list show; folders end with "/"
    // The folder selected in the tree; empty when none is.
    [[nodiscard]] QString treeFolder() const;
    // The folder the list shows.
    [[nodiscard]] QString listFolder() const;
    // The names of the files selected in the list, in list order.
    [[nodiscard]] QStringList selectedFileNames() const;
    // The file the member points at: the current row when selected, else the first selected one.
    [[nodiscard]] QString selectedItem() const;
    // Selects a folder in the tree (the nearest existing folder above it when it is gone) through
    // the tree's change handlers; true when the folder itself was selected.
    bool selectTreeFolder(const QString& folder);
    // Shows the sub-folders of the folder selected in the tree, read from the disk.
    void expandTreeSelection();
    // Shows `folder` in the list; the folder already shown is read again, keeping the selection.
    void setListRoot(const QString& folder);
    // The data folder in the tree and the list, the type-ahead empty, as the start-up leaves them.
    void openDataFolder();
    void refreshTreeAndList();
    // Before the tree or the list changes: during a burst of file events it is drawn again when the
    // burst's drawing is let go.
    void holdDrawingOf(QWidget* view);
    // The row of one file of the folder the list shows follows the file; nothing else is read.
    void updateListedFile(const QString& fileName);
    // The current-folder label: the folder, marked with "*" when its repository is modified.
    void setCurrentFolderCaption(const QString& folder);
    void reloadFileListAt(const QString& folder);
    // The folder selected again through the handlers, which see no folder being left.
    void onAppActivate();
    // After a file command that began in `folder`: the tree gets the focus and selects that folder
    // again, and the tree and the list are read again.
    void refreshAfterFileCommand(const QString& folder);

    // ---- the directory watcher (workfolder/window/ChangeHandler.cpp)
    void startDirectoryWatcher();
    // `closing`: the window goes, and the watcher's threads are waited for.
    void stopDirectoryWatcher(bool closing = false);
    // One event of the directory watcher, on the main thread, one at a time.
    void OnDirectoryChange(const QString& path, TDirectoryEventType type);

    // ---- the page's handlers
    void gotoWatchExecute();
    void ShellTreeView1Changing(const QString& leaving);
    void ShellTreeView1Change(const QString& folder);
    void ShellTreeView1Click();
    bool ShellTreeView1KeyDown(QKeyEvent* event);
    void FileViewTimerTimer();
    void Timer1Timer();
    void ShellListView1Change();
    void ShellListView1Click();
    void ShellListView1SelectItem();
    void ShellListView1ColumnClick(int column);
    void ShellListView1DblClick();
    bool ShellListView1KeyDown(QKeyEvent* event);
    void FoldersMenuPopup();
    void FilesMenuPopup();
    void dataFolderBtnClick();
    void dataFolderBtnMouseUp(QMouseEvent* event);
    void currFolderClick();
    void loadUserNotes();

    // ---- the commands of the menus: files (workfolder/window/FileOperations.cpp), locks
    // (workfolder/window/FileLocks.cpp), notes (workfolder/window/Notes.cpp), copying and renaming
    // (workfolder/window/CopyPaste.cpp)
    void createFolderExecute();
    void newFileExecute();
    void openFileExecute();
    void openWithExecute();
    void actDeleteFileExecute();
    void actGotoShellExecute();
    void openInExplorerExecute();
    void actOpenTemplatesExecute();
    void putFileLockExecute();
    void removeFileLockExecute();
    void userPutsFolderLockExecute();
    void remFolderLockByUserExecute();
    void savefileNotesExecute();
    void reloadNotesActExecute();
    void doAutoLoadNotesExecute();
    void cpyFileExecute();
    void pasteFileExecute();
    void renameFileActExecute();
    void renDirExecute();

private:
    void build();
    void wireFolderTree(EventHooks& events);
    void wireFileList(EventHooks& events);
    void wireTimers();
    void bindFileOperations();
    void bindLocks();
    void bindNotes();
    void bindCopyPasteRename();

    FileContext& context_;
    MainActions& actions_;
    Frame frame_;
};
