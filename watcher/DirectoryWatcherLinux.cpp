#include "watcher/DirectoryWatcherLinux.h"

#include "platform/StopSignal.h"
#include "watcher/DirectoryWatcherThreadLinux.h"

IDirectoryWatcherPtr makePlatformDirectoryWatcher(TDirectoryWatcherSettings settings)
{
    return std::make_shared<TDirectoryWatcherLinux>(std::move(settings));
}

TDirectoryWatcherLinux::~TDirectoryWatcherLinux()
{
    if (stopSignal)
        stopSignal->raise();
}

void TDirectoryWatcherLinux::Start()
{
    if (stopSignal)
        return; // started once already: never a second thread
    TDirectoryWatcher::Start();
    // Made before the thread, so a release right after Start is never lost.
    stopSignal = std::make_shared<platform::StopSignal>();
    TDirectoryWatcherThreadLinux::Launch(std::make_unique<TDirectoryWatcherThreadLinux>(settings(), stopSignal));
}
