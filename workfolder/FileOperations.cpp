// The file commands of the Work page's menus. The handlers are one line each: the commands live in
// FileCommands, which reaches the window through its Work page's context.
#include "core/TForm1.h"

#include "workfolder/FileCommands.h"
#include "workfolder/FormWorkContext.h"

#include <QTreeView>

// Each action's trigger goes to its handler below. Each handler builds a fresh FileCommands on the
// Work context, so no command state outlives one run.
void TForm1::wireFileOperations()
{
    bindAction(createFolder, &TForm1::createFolderExecute);
    bindAction(newFile, &TForm1::newFileExecute);
    bindAction(openFile, &TForm1::openFileExecute);
    bindAction(openWith, &TForm1::openWithExecute);
    bindAction(actDeleteFile, &TForm1::actDeleteFileExecute);
    bindAction(actGotoShell, &TForm1::actGotoShellExecute);
    bindAction(openInExplorer, &TForm1::openInExplorerExecute);
    bindAction(actOpenTemplates, &TForm1::actOpenTemplatesExecute);
}

void TForm1::createFolderExecute() { FileCommands(*workContext_).createFolder(); }
void TForm1::newFileExecute() { FileCommands(*workContext_).newFile(); }
void TForm1::openFileExecute() { FileCommands(*workContext_).openFiles(); }
void TForm1::openWithExecute() { FileCommands(*workContext_).openWith(); }
void TForm1::actDeleteFileExecute() { FileCommands(*workContext_).deleteFiles(); }
void TForm1::actGotoShellExecute() { FileCommands(*workContext_).gotoShell(); }
void TForm1::openInExplorerExecute() { FileCommands(*workContext_).openInExplorer(); }
void TForm1::actOpenTemplatesExecute() { FileCommands(*workContext_).openTemplates(); }

// Focus moves to the tree first. With a folder given, the tree selects it, the views refresh and
// the list is reloaded at that folder; an empty folder only repaints and refreshes.
void TForm1::refreshAfterFileCommand(const QString& folder)
{
    ShellTreeView1->setFocus();
    if (!folder.isEmpty())
        selectTreeFolder(folder);
    // The list's viewport is repainted before the tree and the list are refreshed.
    ShellListView1->viewport()->update();
    refreshTreeAndList();
    if (!folder.isEmpty())
        reloadFileListAt(folder);
}
