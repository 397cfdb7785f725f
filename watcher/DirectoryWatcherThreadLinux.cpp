#include "watcher/DirectoryWatcherThreadLinux.h"

#include "platform/StopSignal.h"
#include "watcher/WatcherThreads.h"

#include <QFile>

#include <system_error>
#include <thread>

namespace {

TDirectoryEventType eventTypeOfAction(std::uint32_t action)
{
    switch (static_cast<platform::ChangeAction>(action)) {
    case platform::ChangeAction::Added:
    case platform::ChangeAction::RenamedNewName:
        return detAdded;
    case platform::ChangeAction::Removed:
    case platform::ChangeAction::RenamedOldName:
        return detRemoved;
    case platform::ChangeAction::Modified:
        break;
    }
    return detModified;
}

} // namespace

TDirectoryWatcherThreadLinux::TDirectoryWatcherThreadLinux(const TDirectoryWatcherSettings& settings,
                                                           std::shared_ptr<platform::StopSignal> stopSignal)
    : directory(TDirectoryWatcher::withDelimiter(settings.directory))
    , recursive(settings.recursive)
    , overflowNotice(settings.overflowNotice)
    , unwatchedNotice(settings.unwatchedNotice)
    , stopSignal(std::move(stopSignal))
    , trigger(settings.callback)
{
    for (const QString& name : settings.skippedFolderNames)
        skippedFolderNames.append(QFile::encodeName(name));
}

TDirectoryWatcherThreadLinux::~TDirectoryWatcherThreadLinux()
{
    trigger.Terminate();
    trigger.Join();
}

void TDirectoryWatcherThreadLinux::Launch(std::unique_ptr<TDirectoryWatcherThreadLinux> thread)
{
    watcherThreadBegins();
    try {
        std::thread([self = std::move(thread)]() mutable {
            try {
                self->Execute();
            } catch (...) {
                // Nothing may leave a watcher thread: the run just ends.
            }
            self.reset();
            watcherThreadEnds();
        }).detach();
    } catch (const std::system_error&) {
        watcherThreadEnds(); // no thread: as with a folder that cannot be opened, nothing is reported
    }
}

void TDirectoryWatcherThreadLinux::Execute()
{
    trigger.Start();
    if (!stopSignal || !stopSignal->valid())
        return;
    platform::DirChangeOptions options;
    options.recursive = recursive;
    options.skippedFolderNames = skippedFolderNames;
    platform::UnwatchedFolders unwatched;
    const auto reader = platform::DirChangeReader::open(directory, options, *stopSignal, unwatched);
    tellUnwatched(unwatched);
    if (!reader)
        return; // the folder cannot be watched: nothing else is reported
    platform::DirChangeReader::Completion completion;
    while (reader->wait(completion) == platform::DirChangeReader::Wait::Records) {
        if (completion.overflowed && overflowNotice)
            overflowNotice(directory);
        tellUnwatched(completion.unwatched);
        walkRecords(completion);
    }
}

void TDirectoryWatcherThreadLinux::tellUnwatched(const platform::UnwatchedFolders& unwatched) const
{
    if (unwatched.count > 0 && unwatchedNotice)
        unwatchedNotice(directory + unwatched.first, unwatched.count);
}

void TDirectoryWatcherThreadLinux::walkRecords(const platform::DirChangeReader::Completion& completion)
{
    for (const platform::ChangeRecord& record : completion.records) {
        lastAction = record.action;
        const QString path = directory + record.relativePath;
        // Tested when handled, not when it happened: a new folder gives nothing, while a removed
        // folder and the old name of a renamed one arrive as removals. Links are followed. A path
        // the reader has just looked at needs no second look.
        if (!completion.notFolders.contains(record.relativePath) && platform::isExistingFolder(path))
            continue;
        trigger.AddEvent(path, eventTypeOfAction(lastAction));
    }
}
