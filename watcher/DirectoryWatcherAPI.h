#pragma once
// What the rest of the client sees of the directory watcher.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

// A rename is never an event of its own: it arrives as the removal of the old path and the
// addition of the new one.
enum TDirectoryEventType : int { detAdded = 0, detRemoved = 1, detModified = 2 };

// Called on the watcher's trigger thread with the full path (the watched folder followed by the
// entry's path below it) and the event. It must return promptly: the watcher waits meanwhile.
using TDirectoryEventCallback = std::function<void(const QString& path, TDirectoryEventType type)>;

// Called on the watcher's own thread when the system dropped change notifications (too many
// changes at once) below `directory`: the watcher walked the tree again, and the files added,
// removed and modified since are reported as events (in the place of the lost ones).
using TDirectoryOverflowCallback = std::function<void(const QString& directory)>;

// Called on the watcher's own thread when the system's limit of watches left folders unwatched:
// `count` folders, the first of them `firstFolder` (a full path ending with "/"); changes in them are
// not reported. Each walk of the tree (at the start, after lost changes) tries every folder again.
using TDirectoryUnwatchedCallback = std::function<void(const QString& firstFolder, int count)>;

// The watcher sits below the client's own libraries, so its failure is a standard error kind; the
// application-wide handler reports it like any other.
class EDirectoryWatcher : public std::runtime_error {
public:
    explicit EDirectoryWatcher(const QString& message) : std::runtime_error(message.toStdString()) {}
    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }
};

// Releasing the last reference to a started watcher sends the stop request to its thread and
// returns at once.
class IDirectoryWatcher {
public:
    virtual ~IDirectoryWatcher() = default;
    // Checks the folder and starts watching; throws EDirectoryWatcher when the folder is empty or
    // not an existing folder. Called at most once; a second call starts nothing.
    virtual void Start() = 0;
    // The folder, with its trailing delimiter.
    [[nodiscard]] virtual QString GetDirectory() const = 0;
    [[nodiscard]] virtual bool GetRecursive() const = 0;
};
using IDirectoryWatcherPtr = std::shared_ptr<IDirectoryWatcher>;

class IDirectoryWatcherBuilder {
public:
    virtual ~IDirectoryWatcherBuilder() = default;
    virtual IDirectoryWatcherBuilder& WatchDirectory(const QString& directory) = 0;
    virtual IDirectoryWatcherBuilder& Recursively(bool recursive) = 0;
    virtual IDirectoryWatcherBuilder& OnChangeTrigger(TDirectoryEventCallback callback) = 0;
    // Optional: told when the system dropped changes and the tree was walked again. Without it the
    // walk goes untold (its records come all the same).
    virtual IDirectoryWatcherBuilder& OnOverflow(TDirectoryOverflowCallback notice) = 0;
    // Optional: told when folders could not be watched for the system's limit. Without it they go
    // unreported.
    virtual IDirectoryWatcherBuilder& OnUnwatchedFolders(TDirectoryUnwatchedCallback notice) = 0;
    // Optional: folders with one of these exact names are left out of a recursive watch, with
    // everything below them. By default everything is watched.
    virtual IDirectoryWatcherBuilder& SkipFoldersNamed(const QStringList& names) = 0;
    // A new, independent watcher, neither checked nor started.
    [[nodiscard]] virtual IDirectoryWatcherPtr Build() = 0;
};
using IDirectoryWatcherBuilderPtr = std::shared_ptr<IDirectoryWatcherBuilder>;
