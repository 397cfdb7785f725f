#pragma once
#include "watcher/DirectoryWatcherAPI.h"

// Where the client gets its watcher builders: TDirectoryWatcherBuilder::New() unless a test put
// its own factory in place.
using TDirectoryWatcherBuilderFactory = std::function<IDirectoryWatcherBuilderPtr()>;

[[nodiscard]] IDirectoryWatcherBuilderPtr newDirectoryWatcherBuilder();
void installDirectoryWatcherFactory(TDirectoryWatcherBuilderFactory factory); // empty restores the default
