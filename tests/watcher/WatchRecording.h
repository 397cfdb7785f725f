#pragma once
// Helpers for the watcher tests: a thread-safe record of deliveries and sentinel files that close
// a scenario without any fixed wait.
#include "watcher/DirectoryWatcherAPI.h"
#include "watcher/WatcherThreads.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTest>

#include <atomic>
#include <functional>
#include <utility>
#include <vector>

class WatchRecording {
public:
    explicit WatchRecording(QString root) : root_(std::move(root)) {}
    // A released watcher may still deliver for a moment: its threads must be gone before the
    // record they write to. Declare the watchers after the recording.
    ~WatchRecording() { (void)waitUntilWatcherThreadsEnd(std::chrono::seconds(10)); }
    WatchRecording(const WatchRecording&) = delete;
    WatchRecording& operator=(const WatchRecording&) = delete;

    // Records every delivery; `hook` (optional) runs first, on the trigger thread.
    TDirectoryEventCallback callback(std::function<void(const QString&, TDirectoryEventType)> hook = {})
    {
        return [this, hook](const QString& path, TDirectoryEventType type) {
            if (hook)
                hook(path, type);
            QMutexLocker locker(&mutex_);
            events_.emplace_back(path, type);
        };
    }

    // "A a.txt", "R sub/b", "M c": deliveries below the root, sentinels left out. A path outside
    // the root is kept whole, so a comparison shows it.
    QStringList lines()
    {
        QMutexLocker locker(&mutex_);
        QStringList result;
        for (const auto& [path, type] : events_) {
            if (path.contains(QLatin1String("sentinel-")))
                continue;
            const QString relative = path.startsWith(root_) ? path.mid(root_.size()) : path;
            result << QLatin1String(type == detAdded ? "A " : type == detRemoved ? "R " : "M ") + relative;
        }
        return result;
    }

    int count(const QString& line)
    {
        QMutexLocker locker(&mutex_);
        int n = 0;
        for (const auto& [path, type] : events_)
            if (QLatin1String(type == detAdded ? "A " : type == detRemoved ? "R " : "M ") + path.mid(root_.size())
                == line)
                ++n;
        return n;
    }

    bool delivered(const QString& path, TDirectoryEventType type)
    {
        QMutexLocker locker(&mutex_);
        for (const auto& event : events_)
            if (event.first == path && event.second == type)
                return true;
        return false;
    }

    // Makes a sentinel file in `folder` (below the root; "" for the root itself) and returns its
    // full path. The queue is ordered, so once its addition arrives everything before it has too.
    QString sentinel(const QString& folder = QString())
    {
        // Unique across recordings: two watchers on one folder see each other's sentinels.
        static std::atomic<int> sentinels = 0;
        const QString path = root_ + folder + QStringLiteral("sentinel-") + QString::number(++sentinels);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.close();
        return path;
    }

    // Waits for a sentinel's addition. A watcher sets its watches up on its own thread after
    // Start, so a sentinel made before that is missed: a new one follows every quarter second.
    [[nodiscard]] bool waitForSentinel(const QString& folder = QString(), int timeoutMs = 10000)
    {
        QStringList made{sentinel(folder)};
        QElapsedTimer sinceLast;
        sinceLast.start();
        return QTest::qWaitFor(
            [&] {
                for (const QString& path : made)
                    if (delivered(path, detAdded))
                        return true;
                if (sinceLast.elapsed() > 250) {
                    made << sentinel(folder);
                    sinceLast.restart();
                }
                return false;
            },
            timeoutMs);
    }

    // Removes the sentinels made in `folder`, so the tree is as it was.
    void removeSentinels(const QString& folder)
    {
        QDir dir(root_ + folder);
        for (const QString& name : dir.entryList({QStringLiteral("sentinel-*")}, QDir::Files))
            dir.remove(name);
    }

    QString root() const { return root_; }

private:
    QString root_;
    QMutex mutex_;
    std::vector<std::pair<QString, TDirectoryEventType>> events_;
};

// Writes `content` to `path`, making parent folders.
inline bool writeFile(const QString& path, const QByteArray& content = QByteArray("text"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}
