/*
 * Declares the default builder: whatever the chained IDirectoryWatcherBuilder calls set is
 * gathered in one TDirectoryWatcherSettings value, which Build passes to the platform's watcher.
 */
#pragma once
#include "watcher/DirectoryWatcher.h"

class TDirectoryWatcherBuilder final : public IDirectoryWatcherBuilder {
public:
    // A builder with an empty folder, not recursive, no callback.
    [[nodiscard]] static IDirectoryWatcherBuilderPtr New();

    IDirectoryWatcherBuilder& WatchDirectory(const QString& directory) override;
    IDirectoryWatcherBuilder& Recursively(bool recursive) override;
    IDirectoryWatcherBuilder& OnChangeTrigger(TDirectoryEventCallback callback) override;
    IDirectoryWatcherBuilder& OnOverflow(TDirectoryOverflowCallback notice) override;
    IDirectoryWatcherBuilder& OnUnwatchedFolders(TDirectoryUnwatchedCallback notice) override;
    IDirectoryWatcherBuilder& SkipFoldersNamed(const QStringList& names) override;
    // May be called more than once; each call builds from the settings as they stand.
    [[nodiscard]] IDirectoryWatcherPtr Build() override;

private:
    TDirectoryWatcherSettings settings_;
};
