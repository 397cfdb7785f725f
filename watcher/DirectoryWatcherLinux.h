#pragma once
#include "watcher/DirectoryWatcher.h"

namespace platform {
class StopSignal;
}

// The watcher on Linux: Start starts a watcher thread, releasing the watcher sends that thread
// its stop request and returns at once.
class TDirectoryWatcherLinux final : public TDirectoryWatcher {
public:
    using TDirectoryWatcher::TDirectoryWatcher;
    ~TDirectoryWatcherLinux() override;

    void Start() override;

private:
    // Shared with the thread; null while not started.
    std::shared_ptr<platform::StopSignal> stopSignal;
};
