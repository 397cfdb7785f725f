#pragma once
#include <functional>

// Synchronous service calls and captured script runs wait in a local event loop, in which timers,
// the local server, the watcher inbox and batch completions would otherwise start new work in the
// middle of the caller's. While such a wait is in progress, that work is deferred here and runs, in
// the order it arrived, once the wait ends: one piece per turn of the event loop, the next only once
// the one before has returned (or from an event loop that one starts, such as a message box), so a
// backlog of deferred work never nests. Main thread only.
class MainThreadGate {
public:
    // True while a wait is in progress.
    [[nodiscard]] static bool busy();

    // Runs `work` at once when no wait is in progress (and nothing deferred is pending), otherwise
    // when the wait ends. The work runs inside the exception guard.
    static void run(std::function<void()> work);

    // Marks a wait for its lifetime. Waits may nest; deferred work runs after the outermost ends.
    class Wait {
    public:
        Wait();
        ~Wait();
        Wait(const Wait&) = delete;
        Wait& operator=(const Wait&) = delete;
    };
};
