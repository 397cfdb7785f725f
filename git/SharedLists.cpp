#include "core/TForm1.h"

#include <QLabel>

bool TForm1::isRepoModified(const QString& folder) const
{
    return !folder.isEmpty() && modifiedRepos.contains(folder);
}

void TForm1::setCurrentFolderCaption(const QString& folder)
{
    currFolder->setText(isRepoModified(folder) ? QStringLiteral("*") + folder : folder);
}
