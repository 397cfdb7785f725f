/*
 * One RepoEventsMap lives in a file-level pointer that createRepoEventsMap fills and
 * freeRepoEventsMap empties; the free functions forward to it and do nothing or return an empty
 * text while it is absent. Calling create again replaces the map and loses every line recorded so
 * far.
 */
#include "git/RepoEvents.h"

#include <memory>

namespace {
std::unique_ptr<RepoEventsMap> eventsMap;
}

void RepoEventsMap::append(const QString& name, const QString& line)
{
    // Case folding makes "Docs" and "docs" one key; the first line of a name creates its list.
    entries_[name.toCaseFolded()].append(line);
}

QString RepoEventsMap::get(const QString& name) const
{
    const auto entry = entries_.constFind(name.toCaseFolded());
    if (entry == entries_.constEnd())
        return {};
    QString text;
    // Lines "MODIFIED a.txt" and "ADDED b.txt" give "MODIFIED a.txt\r\nADDED b.txt\r\n".
    for (const QString& line : *entry)
        text += line + QStringLiteral("\r\n");
    return text;
}

void RepoEventsMap::remove(const QString& name)
{
    entries_.remove(name.toCaseFolded());
}

RepoEventsMap* repoEventsMap()
{
    return eventsMap.get();
}

void createRepoEventsMap()
{
    eventsMap = std::make_unique<RepoEventsMap>();
}

void freeRepoEventsMap()
{
    eventsMap.reset();
}

void appendRepoEvent(const QString& name, const QString& line)
{
    if (eventsMap)
        eventsMap->append(name, line);
}

QString getRepoEvents(const QString& name)
{
    return eventsMap ? eventsMap->get(name) : QString();
}

void deleteRepoEvents(const QString& name)
{
    if (eventsMap)
        eventsMap->remove(name);
}
