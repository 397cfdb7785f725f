#pragma once
// The pure half of the inotify reader: decoding the descriptor's bytes, pairing renames, dropping
// what an overflow made stale, and keeping the watch descriptors in step with folders that are
// made, renamed, moved in and moved out. The system calls are behind WatchOps.
#include "platform/ChangeRecord.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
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

// A file's size and last-write time, as far as telling a change from none goes.
struct FileStamp {
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0; // nanoseconds since 1970, UTC

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The file-system side of the reader.
class WatchOps {
public:
    struct Entry {
        QByteArray name;
        bool isFolder = false; // a real folder, not a link to one
    };
    // What addWatch gives when the system's limit of watches is reached.
    static constexpr int limitReached = -2;

    virtual ~WatchOps() = default;
    // Watches `folder` ("" is the root); -1 when it cannot be watched (gone, not a folder, no
    // access), limitReached when the system allows no more watches.
    virtual int addWatch(const QByteArray& folder) = 0;
    virtual void removeWatch(int wd) = 0;
    virtual std::vector<Entry> listFolder(const QByteArray& folder) = 0;
    // The file's stamp now; nullopt when it is gone.
    virtual std::optional<FileStamp> stamp(const QByteArray& path) = 0;
};

// Folders a walk of the tree left unwatched because the system's limit of watches was reached.
struct Unwatched {
    QByteArray first; // below the root, ending with "/"
    int count = 0;

    friend bool operator==(const Unwatched&, const Unwatched&) = default;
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
    // `sinceNs`: when the events of this drain began to be queued (the previous drain's read, or
    // the start of the watch). A file closed after writing or given other attributes counts as
    // modified only when its last-write time is not older than that, or its size or last-write time
    // moved from the stamp kept since it was opened; a write always counts. 0 makes every time count.
    [[nodiscard]] Result translate(const std::vector<Event>& events, std::int64_t sinceNs = 0);

    // The folders the walks since the last call left unwatched at the system's limit; then forgotten.
    [[nodiscard]] Unwatched takeUnwatched() { return std::exchange(unwatched_, Unwatched{}); }

    [[nodiscard]] const WatchTable& table() const { return table_; }
    // The files open now of which a stamp is kept.
    [[nodiscard]] std::size_t openFilesKept() const { return openFiles_.size(); }

private:
    enum class Report { Nothing, Contents };
    // A file open for as long as it is: its stamp when it was opened or last looked at.
    struct OpenFile {
        FileStamp stamp;
        int opens = 0;
    };
    // What one drain has found so far.
    struct Drain {
        Result out;
        std::vector<std::ptrdiff_t> partner;                  // the other event of a rename's pair
        std::unordered_map<std::size_t, QByteArray> renamedFrom; // paired IN_MOVED_FROM -> its path
        QByteArray lastModified;
        void add(ChangeAction action, const QByteArray& path);
        // The old path of the rename whose new name event `i` gives; null when it was not paired.
        [[nodiscard]] const QByteArray* renamedFromOf(std::size_t i) const;
    };
    void translateEvent(Drain& drain, std::size_t i, const Event& e, const QByteArray& path, std::int64_t sinceNs);
    void movedFrom(Drain& drain, std::size_t i, const QByteArray& path, bool isFolder);
    void movedTo(Drain& drain, std::size_t i, const QByteArray& path, bool isFolder, bool descend);
    void fileOpenedOrClosed(Drain& drain, std::uint32_t mask, const QByteArray& path, std::int64_t sinceNs);
    void watchFolder(const QByteArray& folder, Report report, Result* out,
                     const std::function<bool()>& stopRequested = {});
    void rewalk(Result& out);
    void forget(const QByteArray& folder);
    [[nodiscard]] bool skipped(const QByteArray& name) const;
    void opened(const QByteArray& path);
    void closed(const QByteArray& path);
    // Whether the file's last-write time lies within this drain's time, or its size or last-write
    // time differ from the stamp kept since it was opened. Keeps the new stamp of an open file.
    [[nodiscard]] bool lastWriteMoved(const QByteArray& path, std::int64_t sinceNs);
    void refreshStamp(const QByteArray& path);

    WatchOps& ops_;
    DirChangeOptions options_;
    WatchTable table_;
    int rootWd_ = -1;
    // Entries the scan of a new folder reported. Their own creation events may still arrive in
    // the next drain (made between the watch and the scan) and are then not reported twice.
    QSet<QByteArray> scannedBefore_;
    QSet<QByteArray> scannedNow_;
    QHash<QByteArray, OpenFile> openFiles_;
    Unwatched unwatched_;
};

} // namespace platform::inotify
