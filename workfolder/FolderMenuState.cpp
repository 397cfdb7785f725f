#include "workfolder/FolderMenuState.h"

#include "git/RepoModel.h"

#include <QFileInfo>

FolderMenuState folderMenuState(const QString& folder, bool organisationSet)
{
    FolderMenuState state;
    // Without a folder, "<folder>.git" would name a folder relative to the working directory.
    if (folder.isEmpty())
        return state;
    if (!isInsideGitWorkingFolder(folder))
        state.cloneInto = true;
    else if (QFileInfo(folder + QStringLiteral(".git")).isDir() && organisationSet)
        state.gitActions = true;
    if (QFileInfo(folder + QStringLiteral(".stfolder")).isDir())
        state.cloneInto = false;
    return state;
}
