/*
 * Counts live watcher threads under one mutex and wakes every waiter on the condition variable
 * each time a thread reports its end.
 */
#include "watcher/WatcherThreads.h"

#include <condition_variable>
#include <mutex>

namespace {

struct LiveThreads {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

LiveThreads& live()
{
    // Never destroyed: a detached thread may still be leaving while the program's statics go.
    static auto* state = new LiveThreads;
    return *state;
}

} // namespace

int liveWatcherThreads()
{
    std::lock_guard guard(live().mutex);
    return live().count;
}

bool waitUntilWatcherThreadsEnd(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(live().mutex);
    // The predicate is checked again on every wake, so a thread starting meanwhile keeps the wait
    // going until the count is zero or the timeout passes. The result is the predicate's last
    // value.
    return live().ended.wait_for(guard, timeout, [] { return live().count == 0; });
}

void watcherThreadBegins()
{
    std::lock_guard guard(live().mutex);
    ++live().count;
}

void watcherThreadEnds()
{
    std::lock_guard guard(live().mutex);
    --live().count;
    live().ended.notify_all();
}
