/*
 * Runs a delivery thread that waits on a condition variable until events are pending or
 * termination is asked. It then sleeps one period so a burst can gather, and drains PendingEvents
 * under the lock, calling the callback for each reduced event. AddEvent and Terminate come from
 * other threads and notify only after releasing the lock. Nothing is delivered before Start; the
 * destructor terminates and joins.
 */
#include "watcher/EventTriggerThread.h"

#include "watcher/WatcherThreads.h"

#include <system_error>

TEventTriggerThread::TEventTriggerThread(TDirectoryEventCallback callback, std::chrono::milliseconds period)
    : callback(std::move(callback)), period(period)
{
}

TEventTriggerThread::~TEventTriggerThread()
{
    Terminate();
    Join();
}

void TEventTriggerThread::Start()
{
    // A second Start while the thread exists does nothing.
    if (thread_.joinable())
        return;
    // The thread is counted before it is made, so a waiter never sees zero while it is being
    // created; the catch undoes the count when creation throws.
    watcherThreadBegins();
    try {
        thread_ = std::thread([this] {
            Execute();
            watcherThreadEnds();
        });
    } catch (const std::system_error&) {
        watcherThreadEnds(); // no thread: the events are simply never delivered
    }
}

void TEventTriggerThread::AddEvent(const QString& path, TDirectoryEventType type)
{
    bool first;
    {
        std::lock_guard guard(lock);
        first = pending.empty();
        pending.add(path, type);
    }
    // Only a change from empty wakes the thread, since the thread waits only while nothing is
    // pending; later additions join the current period.
    if (first)
        wake.notify_all();
}

void TEventTriggerThread::Terminate()
{
    {
        std::lock_guard guard(lock);
        terminated = true;
    }
    wake.notify_all();
}

void TEventTriggerThread::Join()
{
    // Skips the join on the delivery thread itself, because a thread joining itself makes
    // std::thread::join throw.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void TEventTriggerThread::Execute()
{
    try {
        for (;;) {
            {
                std::unique_lock guard(lock);
                wake.wait(guard, [this] { return !pending.empty() || terminated; });
                if (pending.empty())
                    break; // asked to end with nothing left to deliver
            }
            // Not cut short by new events: they join this period.
            std::this_thread::sleep_for(period);
            {
                std::lock_guard guard(lock);
                while (!pending.empty()) {
                    auto [path, events] = pending.takeFirst();
                    // Collapses repeated modifications, e.g. modified, modified, removed becomes
                    // modified, removed.
                    reduceModifications(events);
                    for (TDirectoryEventType type : events)
                        if (callback)
                            callback(path, type);
                }
            }
            // Checked only after draining, so events pending at Terminate are still delivered
            // once.
            if (terminated)
                break;
        }
    } catch (...) {
        // A failing callback ends this watcher's deliveries, never the program.
    }
}
