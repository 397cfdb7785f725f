#pragma once
// The pure half of the inotify reader: decoding the descriptor's bytes, pairing renames, walking the
// tree again after an overflow, keeping the watch descriptors in step with folders that are made,
// renamed, moved in and moved out, and the stamp of every file watched. The system calls are
// behind WatchOps.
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
    bool folder = false;         // the name leads to a folder (links followed)

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The file-system side of the reader.
class WatchOps {
public:
    struct Entry {
        QByteArray name;
        bool isFolder = false; // a real folder, not a link to one
        std::optional<FileStamp> stamp; // files only; nullopt when it could not be looked at
    };
    // What addWatch gives when the system's limit of watches is reached.
    static constexpr int limitReached = -2;

    virtual ~WatchOps() = default;
    // Watches `folder` ("" is the root); -1 when it cannot be watched (gone, not a folder, no
    // access), limitReached when the system allows no more watches.
    virtual int addWatch(const QByteArray& folder) = 0;
    virtual void removeWatch(int wd) = 0;
    virtual std::vector<Entry> listFolder(const QByteArray& folder) = 0;
    // The stamp of the file or folder at `path` now; nullopt when it is gone.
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
        // Paths of records that named no folder when the drain was over, as far as it tells: files
        // looked at then, and files removed or moved away and not made again within it.
        QSet<QString> notFolders;
    };
    // A file written counts as modified; one closed after writing or given other attributes only
    // when its size or last-write time differ from the stamp kept since its last change, so every
    // real change counts once. A drain that holds an overflow is not used: the tree is walked
    // again and what differs from the files known before is reported instead.
    [[nodiscard]] Result translate(const std::vector<Event>& events);

    // The folders the walks since the last call left unwatched at the system's limit; then forgotten.
    [[nodiscard]] Unwatched takeUnwatched() { return std::exchange(unwatched_, Unwatched{}); }

    [[nodiscard]] const WatchTable& table() const { return table_; }
    // How many files of the watched folders are known with their stamps.
    [[nodiscard]] std::size_t filesKnown() const;

private:
    enum class Report { Nothing, Contents };
    // A file of a watched folder as last seen.
    struct Known {
        std::optional<FileStamp> stamp; // nullopt: it could not be looked at
        bool restamp = false;          // changed in this drain: looked at again when it is over
    };
    using FolderFiles = QHash<QByteArray, Known>; // by name
    // What one drain has found so far.
    struct Drain {
        Result out;
        std::vector<std::ptrdiff_t> partner;                  // the other event of a rename's pair
        std::unordered_map<std::size_t, QByteArray> renamedFrom; // paired IN_MOVED_FROM -> its path
        std::unordered_map<std::size_t, Known> renamedKnown;     // paired IN_MOVED_FROM -> its file
        std::vector<std::pair<int, QByteArray>> restamps;       // folder and name, to look at when over
        QSet<QByteArray> filesGone;                             // removed or moved away, not made again
        QByteArray lastModified;
        void add(ChangeAction action, const QByteArray& path);
        // The old path of the rename whose new name event `i` gives; null when it was not paired.
        [[nodiscard]] const QByteArray* renamedFromOf(std::size_t i) const;
    };
    void translateEvent(Drain& drain, std::size_t i, const Event& e, const QByteArray& path);
    void movedFrom(Drain& drain, std::size_t i, const Event& e, const QByteArray& path, bool isFolder);
    void movedTo(Drain& drain, std::size_t i, const Event& e, const QByteArray& path, bool isFolder, bool descend);
    void closedOrAttributes(Drain& drain, const Event& e, const QByteArray& path);
    void watchFolder(const QByteArray& folder, Report report, Result* out,
                     const std::function<bool()>& stopRequested = {});
    void rewalk(Result& out);
    void reportDifferences(const WatchTable& before, const std::unordered_map<int, FolderFiles>& filesBefore,
                           Result& out);
    void forget(const QByteArray& folder);
    [[nodiscard]] bool skipped(const QByteArray& name) const;
    // Marks the file as changed in this drain; its stamp is taken when the drain is over.
    void markChanged(Drain& drain, int wd, const QByteArray& name);
    void restampChanged(Drain& drain);

    WatchOps& ops_;
    DirChangeOptions options_;
    WatchTable table_;
    int rootWd_ = -1;
    // Entries a scan of a new folder or a walk after an overflow reported. Their own creation
    // events may still arrive in the next drain and are then not reported twice.
    QSet<QByteArray> scannedBefore_;
    QSet<QByteArray> scannedNow_;
    // The files of each watched folder, by its watch descriptor: a renamed folder keeps them.
    std::unordered_map<int, FolderFiles> files_;
    Unwatched unwatched_;
};

} // namespace platform::inotify
