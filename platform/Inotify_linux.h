#pragma once
// The pure half of the inotify reader: decoding the descriptor's bytes, pairing renames, dropping
// what an overflow made stale, and keeping the watch descriptors in step with folders that are
// made, renamed, moved in and moved out. The system calls are behind WatchOps.
#include "platform/DirChangeReader.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include <sys/inotify.h>

namespace platform::inotify {

struct Event {
    int wd = -1;
    std::uint32_t mask = 0;
    std::uint32_t cookie = 0;
    QByteArray name;
};

// Splits bytes read from an inotify descriptor into events. A record that runs past the end (a
// truncated tail) is not used, nor anything after it.
[[nodiscard]] std::vector<Event> parseEvents(const char* data, std::size_t size);

// Watch descriptor <-> folder below the root: "" for the root, otherwise "a/b/".
class WatchTable {
public:
    void add(int wd, const QByteArray& folder);
    void removeWd(int wd);
    [[nodiscard]] const QByteArray* folderOf(int wd) const;
    [[nodiscard]] int wdOf(const QByteArray& folder) const; // -1 when not watched
    // A folder renamed inside the tree: every folder at or below `from` moves below `to`.
    void renamePrefix(const QByteArray& from, const QByteArray& to);
    // Forgets `folder` and everything below it; returns their descriptors.
    [[nodiscard]] std::vector<int> takeSubtree(const QByteArray& folder);
    [[nodiscard]] std::vector<int> descriptors() const;
    [[nodiscard]] std::size_t size() const { return byWd_.size(); }

private:
    std::unordered_map<int, QByteArray> byWd_;
    QHash<QByteArray, int> byFolder_;
};

// The file-system side of the reader.
class WatchOps {
public:
    struct Entry {
        QByteArray name;
        bool isFolder = false; // a real folder, not a link to one
    };
    virtual ~WatchOps() = default;
    // Watches `folder` ("" is the root); -1 when it cannot be watched.
    virtual int addWatch(const QByteArray& folder) = 0;
    virtual void removeWatch(int wd) = 0;
    virtual std::vector<Entry> listFolder(const QByteArray& folder) = 0;
};

// Turns the events of one drain into change records and keeps the watches in step.
class DrainTranslator {
public:
    DrainTranslator(WatchOps& ops, const DirChangeOptions& options);

    // Watches the root and, when recursive, every folder below it. False when the root cannot be
    // watched. Stops early when `stopRequested` answers true.
    [[nodiscard]] bool watchTree(const std::function<bool()>& stopRequested = {});

    struct Result {
        std::vector<ChangeRecord> records;
        bool overflowed = false;
        bool rootGone = false; // the watched folder itself was removed, moved or unmounted
    };
    [[nodiscard]] Result translate(const std::vector<Event>& events);

    [[nodiscard]] const WatchTable& table() const { return table_; }

private:
    enum class Report { Nothing, Contents };
    void watchFolder(const QByteArray& folder, Report report, Result* out,
                     const std::function<bool()>& stopRequested = {});
    void rewalk(Result& out);
    void forget(const QByteArray& folder);
    [[nodiscard]] bool skipped(const QByteArray& name) const;

    WatchOps& ops_;
    DirChangeOptions options_;
    WatchTable table_;
    int rootWd_ = -1;
    // Entries the scan of a new folder reported. Their own creation events may still arrive in
    // the next drain (made between the watch and the scan) and are then not reported twice.
    QSet<QByteArray> scannedBefore_;
    QSet<QByteArray> scannedNow_;
};

} // namespace platform::inotify
