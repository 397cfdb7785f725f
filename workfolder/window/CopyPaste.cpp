// Copying, pasting and renaming files, and renaming folders, from the Work page's menus.
#include "workfolder/window/WorkPage.h"

#include "core/window/MainActions.h"
#include "workfolder/CopyPasteRename.h"

// Each action gets a handler that builds a temporary CopyPasteRename over the page's context, so
// the page keeps no CopyPasteRename between commands.
void WorkPage::bindCopyPasteRename()
{
    actions_.bind(actions_.cpyFile, [this] { cpyFileExecute(); });
    actions_.bind(actions_.pasteFile, [this] { pasteFileExecute(); });
    actions_.bind(actions_.renameFileAct, [this] { renameFileActExecute(); });
    actions_.bind(actions_.renDir, [this] { renDirExecute(); });
}

void WorkPage::cpyFileExecute() { CopyPasteRename(context_).copyFiles(); }
void WorkPage::pasteFileExecute() { CopyPasteRename(context_).pasteFiles(); }
// Renaming a file and renaming a folder are separate actions: renameFileAct sits on the list's
// menu and renDir on the tree's.
void WorkPage::renameFileActExecute() { CopyPasteRename(context_).renameFile(); }
void WorkPage::renDirExecute() { CopyPasteRename(context_).renameFolder(); }
