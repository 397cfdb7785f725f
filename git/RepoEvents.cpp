#include "git/RepoEvents.h"

#include <memory>

namespace {
std::unique_ptr<RepoEventsMap> eventsMap;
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
