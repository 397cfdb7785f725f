// Locks on files and whole repositories, from the menus of the file list and the folder tree.
#include "core/TForm1.h"

#include "workfolder/FormWorkContext.h"
#include "workfolder/LockCommands.h"

void TForm1::wireLocksAndEngagements()
{
    bindAction(putFileLock, &TForm1::putFileLockExecute);
    bindAction(removeFileLock, &TForm1::removeFileLockExecute);
    bindAction(userPutsFolderLock, &TForm1::userPutsFolderLockExecute);
    bindAction(remFolderLockByUser, &TForm1::remFolderLockByUserExecute);
}

void TForm1::putFileLockExecute()
{
    LockCommands(*workContext_).lockSelectedFiles(false);
}

void TForm1::removeFileLockExecute()
{
    LockCommands(*workContext_).lockSelectedFiles(true);
}

void TForm1::userPutsFolderLockExecute()
{
    LockCommands(*workContext_).lockSelectedRepository(false);
}

void TForm1::remFolderLockByUserExecute()
{
    LockCommands(*workContext_).lockSelectedRepository(true);
}
