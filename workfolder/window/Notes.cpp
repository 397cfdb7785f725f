// Notes on files: the member's own note and the others' notes under the file list.
#include "workfolder/window/WorkPage.h"

#include "core/window/MainActions.h"
#include "workfolder/FileNotes.h"

void WorkPage::bindNotes()
{
    actions_.bind(actions_.reloadNotesAct, [this] { reloadNotesActExecute(); });
    actions_.bind(actions_.savefileNotes, [this] { savefileNotesExecute(); });
    actions_.bind(actions_.doAutoLoadNotes, [this] { doAutoLoadNotesExecute(); });
}

void WorkPage::savefileNotesExecute() { FileNotes(context_).savefileNotes(); }
void WorkPage::reloadNotesActExecute() { FileNotes(context_).loadUserNotes(); }
// The action checks and unchecks itself; the handler sees the new state.
void WorkPage::doAutoLoadNotesExecute() { FileNotes(context_).autoLoadSwitched(); }
