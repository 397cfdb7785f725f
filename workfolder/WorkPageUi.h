#pragma once
#include "watcher/DirectoryWatcherAPI.h"
#include "workfolder/FileNotes.h"

#include <QString>

class FileListModel;
class PaintPacer;
class WatcherInbox;
class QFileSystemModel;
class QPlainTextEdit;
class QTabWidget;
class QTreeView;
class QWidget;

// The Work page's designed components, the models behind its views and the state of those views.
// The main window inherits them; its Work page handlers (workfolder/WorkPage.cpp) use them.
struct WorkPageUi {
    QWidget* tsData = nullptr;
    QTreeView* ShellTreeView1 = nullptr;
    QTreeView* ShellListView1 = nullptr;
    QPlainTextEdit* notes = nullptr;
    QPlainTextEdit* othersNotes = nullptr;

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

    // The page, added to `pages`.
    void buildWorkPage(QTabWidget* pages);
};
