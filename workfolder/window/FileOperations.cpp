// The file commands of the Work page's menus. The handlers are one line each: the commands live in
// FileCommands, which reaches the page through the file context.
#include "workfolder/window/WorkPage.h"

#include "core/window/MainActions.h"
#include "workfolder/FileCommands.h"

#include <QTreeView>

void WorkPage::bindFileOperations()
{
    actions_.bind(actions_.createFolder, [this] { createFolderExecute(); });
    actions_.bind(actions_.newFile, [this] { newFileExecute(); });
    actions_.bind(actions_.openFile, [this] { openFileExecute(); });
    actions_.bind(actions_.openWith, [this] { openWithExecute(); });
    actions_.bind(actions_.actDeleteFile, [this] { actDeleteFileExecute(); });
    actions_.bind(actions_.actGotoShell, [this] { actGotoShellExecute(); });
    actions_.bind(actions_.openInExplorer, [this] { openInExplorerExecute(); });
    actions_.bind(actions_.actOpenTemplates, [this] { actOpenTemplatesExecute(); });
}

// Each handler builds a FileCommands over the page's context for that call only; the page keeps
// none between commands.
void WorkPage::createFolderExecute() { FileCommands(context_).createFolder(); }
void WorkPage::newFileExecute() { FileCommands(context_).newFile(); }
void WorkPage::openFileExecute() { FileCommands(context_).openFiles(); }
void WorkPage::openWithExecute() { FileCommands(context_).openWith(); }
void WorkPage::actDeleteFileExecute() { FileCommands(context_).deleteFiles(); }
void WorkPage::actGotoShellExecute() { FileCommands(context_).gotoShell(); }
void WorkPage::openInExplorerExecute() { FileCommands(context_).openInExplorer(); }
void WorkPage::actOpenTemplatesExecute() { FileCommands(context_).openTemplates(); }

// Focus goes to the tree first, and an empty folder skips both the selection and the final reload.
// Selecting a folder that is not yet current reloads the list through the tree's change handler. A
// folder that is already current fires no change, so the list is pointed at `folder` once more
// after the refresh.
void WorkPage::refreshAfterFileCommand(const QString& folder)
{
    ShellTreeView1->setFocus();
    if (!folder.isEmpty())
        selectTreeFolder(folder);
    ShellListView1->viewport()->update();
    refreshTreeAndList();
    if (!folder.isEmpty())
        reloadFileListAt(folder);
}
