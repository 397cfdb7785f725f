/*
 * Keeps the session's pulled-repository names in marking order without duplicates, and drops
 * vanished folders from a sorted list.
 */
#include "core/RepoLists.h"

#include "core/SortedStringList.h"

#include <QFileInfo>

void PulledRepos::markPulled(const QString& name)
{
    if (!isPulled(name))
        names_.append(name);
}

QString PulledRepos::text() const
{
    QString text;
    for (const QString& name : names_)
        text += QLatin1Char(',') + name;
    return text;
}

void pruneMissingFolders(SortedStringList& folders)
{
    const QStringList entries = folders.entries();
    // Walks a copy of the entries, so removals from the list cannot disturb the walk.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (!QFileInfo(*it).isDir())
            folders.remove(*it);
    }
}
