// Copying, pasting and renaming files, and renaming folders, from the Work page's menus.
#include "core/TForm1.h"

#include "workfolder/CopyPasteRename.h"
#include "workfolder/FormWorkContext.h"

// Binds each of the four menu actions to the TForm1 member whose name is the action's name
// followed by Execute.
void TForm1::wireCopyPasteRename()
{
    bindAction(cpyFile, &TForm1::cpyFileExecute);
    bindAction(pasteFile, &TForm1::pasteFileExecute);
    bindAction(renameFileAct, &TForm1::renameFileActExecute);
    bindAction(renDir, &TForm1::renDirExecute);
}

// Each handler builds a fresh CopyPasteRename over the shared work context, so nothing is kept
// between commands.
void TForm1::cpyFileExecute() { CopyPasteRename(*workContext_).copyFiles(); }
void TForm1::pasteFileExecute() { CopyPasteRename(*workContext_).pasteFiles(); }
void TForm1::renameFileActExecute() { CopyPasteRename(*workContext_).renameFile(); }
void TForm1::renDirExecute() { CopyPasteRename(*workContext_).renameFolder(); }
