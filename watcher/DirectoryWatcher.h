#pragma once
#include "watcher/DirectoryWatcherAPI.h"

// The values a builder hands to the watcher it builds, and the watcher to its thread.
struct TDirectoryWatcherSettings {
    QString directory;
    bool recursive = false;
    TDirectoryEventCallback callback;
    TDirectoryOverflowCallback overflowNotice;
    TDirectoryUnwatchedCallback unwatchedNotice;
    QStringList skippedFolderNames;
};

// The platform-neutral part of a watcher: it keeps the folder with a trailing delimiter and checks
// it. The platform's watcher starts and stops the thread.
class TDirectoryWatcher : public IDirectoryWatcher {
public:
    explicit TDirectoryWatcher(TDirectoryWatcherSettings settings);

    void Start() override;
    [[nodiscard]] QString GetDirectory() const override { return settings_.directory; }
    [[nodiscard]] bool GetRecursive() const override { return settings_.recursive; }

    // "/" is appended unless the text is empty or already ends with "/" or "\".
    [[nodiscard]] static QString withDelimiter(const QString& folder);

protected:
    [[nodiscard]] const TDirectoryWatcherSettings& settings() const { return settings_; }

private:
    TDirectoryWatcherSettings settings_;
};

// Made by the platform's watcher unit, which CMake picks.
[[nodiscard]] IDirectoryWatcherPtr makePlatformDirectoryWatcher(TDirectoryWatcherSettings settings);
