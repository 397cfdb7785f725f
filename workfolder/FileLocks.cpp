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

bool TForm1::addRemoveFileLocks(const QString& repoName, const QString& paths, bool remove, bool show)
{
    FormWorkContext context(*this);
    return LockCommands(context).addRemoveFileLocks(repoName, paths, remove, show);
}

void TForm1::putFileLockExecute()
{
    FormWorkContext context(*this);
    LockCommands(context).lockSelectedFiles(false);
}

void TForm1::removeFileLockExecute()
{
    FormWorkContext context(*this);
    LockCommands(context).lockSelectedFiles(true);
}

void TForm1::userPutsFolderLockExecute()
{
    FormWorkContext context(*this);
    LockCommands(context).lockSelectedRepository(false);
}

void TForm1::remFolderLockByUserExecute()
{
    FormWorkContext context(*this);
    LockCommands(context).lockSelectedRepository(true);
}
