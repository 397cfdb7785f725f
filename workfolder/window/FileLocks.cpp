// Locks on files and whole repositories, from the menus of the file list and the folder tree.
#include "workfolder/window/WorkPage.h"

#include "core/window/MainActions.h"
#include "workfolder/FileContext.h"
#include "workfolder/LockCommands.h"

// The four actions sit on the tree's and the list's popup menus. Each handler builds a
// LockCommands over the page's context for that one call.
void WorkPage::bindLocks()
{
    actions_.bind(actions_.putFileLock, [this] { putFileLockExecute(); });
    actions_.bind(actions_.removeFileLock, [this] { removeFileLockExecute(); });
    actions_.bind(actions_.userPutsFolderLock, [this] { userPutsFolderLockExecute(); });
    actions_.bind(actions_.remFolderLockByUser, [this] { remFolderLockByUserExecute(); });
}

// The flag passed to lockSelectedFiles and lockSelectedRepository is false to put a lock and true
// to remove it. The four handlers differ only in that flag and in files versus repository.
void WorkPage::putFileLockExecute()
{
    LockCommands(context_).lockSelectedFiles(false);
}

void WorkPage::removeFileLockExecute()
{
    LockCommands(context_).lockSelectedFiles(true);
}

void WorkPage::userPutsFolderLockExecute()
{
    LockCommands(context_).lockSelectedRepository(false);
}

void WorkPage::remFolderLockByUserExecute()
{
    LockCommands(context_).lockSelectedRepository(true);
}
