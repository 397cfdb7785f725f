#pragma once

namespace platform {

// A one-shot, sticky stop request for one watcher thread. It is made before the thread starts and
// shared by the watcher and its thread, so a request sent at any moment (even before the thread
// first waits) is kept until the thread looks, and the descriptor is closed only when both have
// let go: a reused descriptor number can never reach another watcher's thread.
class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // False when the system refused a descriptor (too many open files).
    [[nodiscard]] bool valid() const { return fd_ >= 0; }
    // Safe from any thread, any number of times.
    void raise() noexcept;
    // Does not block.
    [[nodiscard]] bool isRaised() const;
    // Readable once raised; for poll(). -1 when not valid.
    [[nodiscard]] int fd() const { return fd_; }

private:
    int fd_ = -1;
};

} // namespace platform
