#pragma once
#include "platform/DirChangeReader.h"
#include "watcher/DirectoryWatcher.h"
#include "watcher/EventTriggerThread.h"

namespace platform {
class StopSignal;
}

// The producer: reads the change records of the watched folder, drops those that name a folder
// that exists when the record is handled, and hands the rest to its own trigger thread. It ends on
// the stop request or when the folder goes, and frees itself. While it waits to hand records over,
// its reader goes on taking the system's changes on a thread of its own, so none are lost for that.
class TDirectoryWatcherThreadLinux {
public:
    TDirectoryWatcherThreadLinux(const TDirectoryWatcherSettings& settings,
                                 std::shared_ptr<platform::StopSignal> stopSignal);
    ~TDirectoryWatcherThreadLinux(); // ends the trigger thread
    TDirectoryWatcherThreadLinux(const TDirectoryWatcherThreadLinux&) = delete;
    TDirectoryWatcherThreadLinux& operator=(const TDirectoryWatcherThreadLinux&) = delete;

    // Runs `thread` on a detached thread of its own, which frees it when the run has ended.
    static void Launch(std::unique_ptr<TDirectoryWatcherThreadLinux> thread);

private:
    void Execute();
    void walkRecords(const platform::DirChangeReader::Completion& completion);
    void tellUnwatched(const platform::UnwatchedFolders& unwatched) const;

    QString directory;
    std::uint32_t lastAction = 0;
    bool recursive = false;
    QByteArrayList skippedFolderNames;
    TDirectoryOverflowCallback overflowNotice;
    TDirectoryUnwatchedCallback unwatchedNotice;
    std::shared_ptr<platform::StopSignal> stopSignal;
    TEventTriggerThread trigger;
};
