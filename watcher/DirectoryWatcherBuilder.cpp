/*
 * Collects a watcher's settings through chained setters, each replacing one field of settings_ and
 * returning the builder so calls can follow one another. Build then hands the whole settings to
 * makePlatformDirectoryWatcher. Calling a setter twice keeps only the last value.
 */
#include "watcher/DirectoryWatcherBuilder.h"

IDirectoryWatcherBuilderPtr TDirectoryWatcherBuilder::New()
{
    return std::make_shared<TDirectoryWatcherBuilder>();
}

IDirectoryWatcherBuilder& TDirectoryWatcherBuilder::WatchDirectory(const QString& directory)
{
    settings_.directory = directory;
    return *this;
}

IDirectoryWatcherBuilder& TDirectoryWatcherBuilder::Recursively(bool recursive)
{
    settings_.recursive = recursive;
    return *this;
}

IDirectoryWatcherBuilder& TDirectoryWatcherBuilder::OnChangeTrigger(TDirectoryEventCallback callback)
{
    settings_.callback = std::move(callback);
    return *this;
}

IDirectoryWatcherBuilder& TDirectoryWatcherBuilder::OnOverflow(TDirectoryOverflowCallback notice)
{
    settings_.overflowNotice = std::move(notice);
    return *this;
}

IDirectoryWatcherBuilder& TDirectoryWatcherBuilder::OnUnwatchedFolders(TDirectoryUnwatchedCallback notice)
{
    settings_.unwatchedNotice = std::move(notice);
    return *this;
}

IDirectoryWatcherBuilder& TDirectoryWatcherBuilder::SkipFoldersNamed(const QStringList& names)
{
    settings_.skippedFolderNames = names;
    return *this;
}

IDirectoryWatcherPtr TDirectoryWatcherBuilder::Build()
{
    // makePlatformDirectoryWatcher takes the settings by value, so the built watcher has its own
    // copy, and the builder can be changed or build again without touching it.
    return makePlatformDirectoryWatcher(settings_);
}
