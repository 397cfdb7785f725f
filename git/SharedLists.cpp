/*
 * Keeps the session's set of modified repositories and the folder caption, which marks a modified
 * folder with a leading "*". An empty folder is never added, removed or reported as modified.
 */
#include "core/TForm1.h"

#include <QLabel>

void TForm1::addModifiedRepo(const QString& folder)
{
    if (!folder.isEmpty())
        session_.modifiedRepos.add(folder);
}

void TForm1::removeModifiedRepo(const QString& folder)
{
    if (!folder.isEmpty())
        session_.modifiedRepos.remove(folder);
}

bool TForm1::isRepoModified(const QString& folder) const
{
    return !folder.isEmpty() && session_.modifiedRepos.contains(folder);
}

void TForm1::pruneModifiedRepos()
{
    pruneMissingFolders(session_.modifiedRepos);
}

void TForm1::setCurrentFolderCaption(const QString& folder)
{
    currFolder->setText(isRepoModified(folder) ? QStringLiteral("*") + folder : folder);
}
