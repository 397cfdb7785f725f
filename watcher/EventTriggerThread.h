#pragma once
#include "watcher/PendingEvents.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Decouples reading changes from delivering them: the watcher thread adds events, and this thread,
// after each 50 ms pause, hands them to the callback path by path in the order the paths were first
// seen, each path's repeated modifications reduced to the last. The callback runs under the lock,
// so the watcher thread waits in AddEvent meanwhile. While nothing is pending it sleeps until the
// next event comes, so an idle watcher costs no processor time.
class TEventTriggerThread {
public:
    explicit TEventTriggerThread(TDirectoryEventCallback callback,
                                 std::chrono::milliseconds period = std::chrono::milliseconds(50));
    ~TEventTriggerThread(); // terminates and joins a thread still running
    TEventTriggerThread(const TEventTriggerThread&) = delete;
    TEventTriggerThread& operator=(const TEventTriggerThread&) = delete;

    void Start();
    void AddEvent(const QString& path, TDirectoryEventType type);
    // Events pending now are still delivered once; later ones are dropped. Does not wait.
    void Terminate();
    // Waits for the run to end (after Terminate).
    void Join();

private:
    void Execute();

    TDirectoryEventCallback callback;
    std::chrono::milliseconds period;
    PendingEvents pending;
    std::recursive_mutex lock; // re-entrant: a callback may add events itself
    std::condition_variable_any wake;
    std::atomic<bool> terminated{false};
    std::thread thread_;
};
