// Notes on files: the member's own note and the others' notes under the file list.
#include "core/TForm1.h"

#include "workfolder/FileNotes.h"
#include "workfolder/FormWorkContext.h"

void TForm1::wireFileNotes()
{
    bindAction(reloadNotesAct, &TForm1::reloadNotesActExecute);
    bindAction(savefileNotes, &TForm1::savefileNotesExecute);
    bindAction(doAutoLoadNotes, &TForm1::doAutoLoadNotesExecute);
}

void TForm1::savefileNotesExecute() { FileNotes(*workContext_).savefileNotes(); }
void TForm1::reloadNotesActExecute() { FileNotes(*workContext_).loadUserNotes(); }
// The action checks and unchecks itself; the handler sees the new state.
void TForm1::doAutoLoadNotesExecute() { FileNotes(*workContext_).autoLoadSwitched(); }
