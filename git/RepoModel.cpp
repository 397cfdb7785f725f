#include "git/RepoModel.h"

#include <QDir>
#include <QFileInfo>

bool isInsideGitWorkingFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    QDir dir(QDir::cleanPath(QDir(folder).absolutePath()));
    for (;;) {
        if (QFileInfo(dir.filePath(QStringLiteral(".git"))).isDir())
            return true;
        if (dir.isRoot() || !dir.cdUp())
            return false;
    }
}

bool startsWithIgnoreCase(const QString& prefix, const QString& text)
{
    return text.left(prefix.size()).toUpper() == prefix.toUpper();
}

void refreshShellFolder(const QString&) {}
