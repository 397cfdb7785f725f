#pragma once
#include <chrono>

// Every watcher thread and trigger thread counts itself here for as long as it runs, so the main
// window can wait for them at exit and tests can see that they ended.
[[nodiscard]] int liveWatcherThreads();

// Waits until no watcher thread runs, at most `timeout`; true when none runs.
[[nodiscard]] bool waitUntilWatcherThreadsEnd(std::chrono::milliseconds timeout);

// Called by the threads themselves: once before the thread is made, once as its very last step.
void watcherThreadBegins();
void watcherThreadEnds();
