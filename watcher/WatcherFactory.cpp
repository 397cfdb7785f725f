/*
 * Keeps one process-wide factory in a function-local static. A builder comes from that factory
 * when it is set, and from TDirectoryWatcherBuilder::New when it is empty.
 */
#include "watcher/WatcherFactory.h"

#include "watcher/DirectoryWatcherBuilder.h"

namespace {
TDirectoryWatcherBuilderFactory& installed()
{
    static TDirectoryWatcherBuilderFactory factory;
    return factory;
}
} // namespace

IDirectoryWatcherBuilderPtr newDirectoryWatcherBuilder()
{
    return installed() ? installed()() : TDirectoryWatcherBuilder::New();
}

void installDirectoryWatcherFactory(TDirectoryWatcherBuilderFactory factory)
{
    installed() = std::move(factory);
}
