#include "platform/Inotify_linux.h"

#include <QFile>

#include <cstring>
#include <deque>

namespace platform::inotify {

namespace {
// File times come from a clock that may lag the system's by a tick; a last-write time this much
// older than the start of a drain still counts as within it.
constexpr std::int64_t timestampSlackNs = 50'000'000;
} // namespace

std::vector<Event> parseEvents(const char* data, std::size_t size)
{
    std::vector<Event> events;
    std::size_t offset = 0;
    while (size - offset >= sizeof(inotify_event)) {
        inotify_event header;
        std::memcpy(&header, data + offset, sizeof header);
        const std::size_t nameStart = offset + sizeof header;
        if (header.len > size - nameStart)
            break;
        Event event;
        event.wd = header.wd;
        event.mask = header.mask;
        event.cookie = header.cookie;
        // The name is padded with zero bytes up to `len`.
        const char* name = data + nameStart;
        event.name = QByteArray(name, static_cast<qsizetype>(::strnlen(name, header.len)));
        events.push_back(std::move(event));
        offset = nameStart + header.len;
    }
    return events;
}

void WatchTable::add(int wd, const QByteArray& folder)
{
    // The system hands out the same descriptor again for a folder already watched under another
    // path (renamed without our seeing it): the newer path is the true one.
    removeWd(wd);
    const auto previous = byFolder_.constFind(folder);
    if (previous != byFolder_.constEnd())
        byWd_.erase(previous.value());
    byWd_[wd] = folder;
    byFolder_.insert(folder, wd);
}

void WatchTable::removeWd(int wd)
{
    const auto it = byWd_.find(wd);
    if (it == byWd_.end())
        return;
    const auto folder = byFolder_.constFind(it->second);
    if (folder != byFolder_.constEnd() && folder.value() == wd)
        byFolder_.erase(folder);
    byWd_.erase(it);
}

const QByteArray* WatchTable::folderOf(int wd) const
{
    const auto it = byWd_.find(wd);
    return it == byWd_.end() ? nullptr : &it->second;
}

int WatchTable::wdOf(const QByteArray& folder) const
{
    return byFolder_.value(folder, -1);
}

void WatchTable::renamePrefix(const QByteArray& from, const QByteArray& to)
{
    std::vector<std::pair<int, QByteArray>> moved;
    for (const auto& [wd, folder] : byWd_)
        if (folder.startsWith(from))
            moved.emplace_back(wd, to + folder.mid(from.size()));
    for (const auto& [wd, folder] : moved)
        add(wd, folder);
}

std::vector<int> WatchTable::takeSubtree(const QByteArray& folder)
{
    std::vector<int> taken;
    for (const auto& [wd, path] : byWd_)
        if (path.startsWith(folder))
            taken.push_back(wd);
    for (int wd : taken)
        removeWd(wd);
    return taken;
}

std::vector<int> WatchTable::descriptors() const
{
    std::vector<int> all;
    all.reserve(byWd_.size());
    for (const auto& entry : byWd_)
        all.push_back(entry.first);
    return all;
}

DrainTranslator::DrainTranslator(WatchOps& ops, const DirChangeOptions& options) : ops_(ops), options_(options) {}

bool DrainTranslator::skipped(const QByteArray& name) const
{
    return options_.skippedFolderNames.contains(name);
}

bool DrainTranslator::watchTree(const std::function<bool()>& stopRequested)
{
    watchFolder(QByteArray(), Report::Nothing, nullptr, stopRequested);
    rootWd_ = table_.wdOf(QByteArray());
    return rootWd_ >= 0;
}

void DrainTranslator::watchFolder(const QByteArray& folder, Report report, Result* out,
                                  const std::function<bool()>& stopRequested)
{
    // Breadth first, so a deep tree costs no stack.
    std::deque<QByteArray> pending{folder};
    while (!pending.empty()) {
        if (stopRequested && stopRequested())
            return;
        const QByteArray current = std::move(pending.front());
        pending.pop_front();
        const int wd = ops_.addWatch(current);
        if (wd == WatchOps::limitReached) {
            // Counted with the folders below it, which are walked on for that; the next walk of
            // the tree tries them all again.
            if (unwatched_.count++ == 0)
                unwatched_.first = current;
        } else if (wd < 0) {
            continue;
        } else {
            table_.add(wd, current);
        }
        if (!options_.recursive)
            continue;
        for (const WatchOps::Entry& entry : ops_.listFolder(current)) {
            const QByteArray path = current + entry.name;
            if (report == Report::Contents && out) {
                // Files made between the watch and this scan would otherwise be missed.
                out->records.push_back({static_cast<std::uint32_t>(ChangeAction::Added), QFile::decodeName(path)});
                scannedNow_.insert(path);
            }
            if (entry.isFolder && !skipped(entry.name))
                pending.push_back(path + '/');
        }
    }
}

void DrainTranslator::forget(const QByteArray& folder)
{
    for (int wd : table_.takeSubtree(folder))
        ops_.removeWatch(wd);
    for (auto it = openFiles_.begin(); it != openFiles_.end();)
        it = it.key().startsWith(folder) ? openFiles_.erase(it) : std::next(it);
}

void DrainTranslator::opened(const QByteArray& path)
{
    auto kept = openFiles_.find(path);
    if (kept == openFiles_.end()) {
        const std::optional<FileStamp> now = ops_.stamp(path);
        if (!now)
            return;
        kept = openFiles_.insert(path, OpenFile{*now, 0});
    }
    ++kept->opens;
}

void DrainTranslator::closed(const QByteArray& path)
{
    const auto kept = openFiles_.find(path);
    if (kept != openFiles_.end() && --kept->opens <= 0)
        openFiles_.erase(kept);
}

bool DrainTranslator::lastWriteMoved(const QByteArray& path, std::int64_t sinceNs)
{
    const std::optional<FileStamp> now = ops_.stamp(path);
    if (!now)
        return false; // gone: its removal is the change to report
    const bool withinThisDrain = now->modifiedNs >= sinceNs - timestampSlackNs;
    const auto kept = openFiles_.find(path);
    if (kept == openFiles_.end())
        return withinThisDrain;
    // The stamp kept also shows a change whose time does not tell: a last-write time set back, a
    // write through a memory mapping long before the close. It may have been taken after a change
    // of this drain already, which the time then tells.
    const bool moved = withinThisDrain || !(kept->stamp == *now);
    kept->stamp = *now;
    return moved;
}

void DrainTranslator::refreshStamp(const QByteArray& path)
{
    const auto kept = openFiles_.find(path);
    if (kept == openFiles_.end())
        return;
    if (const std::optional<FileStamp> now = ops_.stamp(path))
        kept->stamp = *now;
}

void DrainTranslator::rewalk(Result& out)
{
    // Folders made while events were being lost were never watched, and renames or moves out may
    // have been missed: build the table anew and drop the watches nothing leads to any more.
    WatchTable previous;
    std::swap(previous, table_);
    watchFolder(QByteArray(), Report::Nothing, nullptr);
    for (int wd : previous.descriptors())
        if (!table_.folderOf(wd))
            ops_.removeWatch(wd);
    rootWd_ = table_.wdOf(QByteArray());
    if (rootWd_ < 0)
        out.rootGone = true;
    scannedBefore_.clear();
    scannedNow_.clear();
    openFiles_.clear(); // their opens and closes may have been lost
}

namespace {

// Where the events still worth reading begin: after the last overflow, if any, since everything
// up to a loss is stale and the changes after it are unknown anyway.
std::optional<std::size_t> afterLastOverflow(const std::vector<Event>& events)
{
    for (std::size_t i = events.size(); i-- > 0;)
        if (events[i].mask & IN_Q_OVERFLOW)
            return i + 1;
    return std::nullopt;
}

// For each event of a rename, the index of the other event of its pair; -1 when unpaired. A rename
// gives a pair of events with one cookie, as a rule next to each other in one drain.
std::vector<std::ptrdiff_t> renamePartners(const std::vector<Event>& events, std::size_t begin)
{
    std::vector<std::ptrdiff_t> partner(events.size(), -1);
    std::unordered_map<std::uint32_t, std::size_t> openMoves;
    for (std::size_t i = begin; i < events.size(); ++i) {
        const Event& e = events[i];
        if (e.mask & IN_MOVED_FROM) {
            openMoves[e.cookie] = i;
        } else if (e.mask & IN_MOVED_TO) {
            const auto from = openMoves.find(e.cookie);
            if (from != openMoves.end()) {
                partner[i] = static_cast<std::ptrdiff_t>(from->second);
                partner[from->second] = static_cast<std::ptrdiff_t>(i);
                openMoves.erase(from);
            }
        }
    }
    return partner;
}

} // namespace

void DrainTranslator::Drain::add(ChangeAction action, const QByteArray& path)
{
    // A write and the close after it are one modification, as the system merges repeats.
    if (action == ChangeAction::Modified) {
        if (!out.records.empty() && path == lastModified
            && out.records.back().action == static_cast<std::uint32_t>(ChangeAction::Modified))
            return;
        lastModified = path;
    }
    out.records.push_back({static_cast<std::uint32_t>(action), QFile::decodeName(path)});
}

const QByteArray* DrainTranslator::Drain::renamedFromOf(std::size_t i) const
{
    if (partner[i] < 0)
        return nullptr;
    const auto from = renamedFrom.find(static_cast<std::size_t>(partner[i]));
    return from != renamedFrom.end() ? &from->second : nullptr;
}

DrainTranslator::Result DrainTranslator::translate(const std::vector<Event>& events, std::int64_t sinceNs)
{
    Drain drain;
    std::size_t begin = 0;
    if (const std::optional<std::size_t> after = afterLastOverflow(events)) {
        begin = *after;
        drain.out.overflowed = true;
        rewalk(drain.out);
        if (drain.out.rootGone)
            return std::move(drain.out);
    }
    drain.partner = renamePartners(events, begin);

    for (std::size_t i = begin; i < events.size(); ++i) {
        const Event& e = events[i];
        if (e.wd == rootWd_ && (e.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED))) {
            drain.out.rootGone = true;
            break;
        }
        if (e.mask & IN_IGNORED) {
            table_.removeWd(e.wd);
            continue;
        }
        const QByteArray* folder = table_.folderOf(e.wd);
        if (!folder || e.name.isEmpty()) {
            // The far side of a folder's rename no longer leads anywhere we watch.
            if ((e.mask & IN_MOVED_TO) && (e.mask & IN_ISDIR))
                if (const QByteArray* from = drain.renamedFromOf(i))
                    forget(*from + '/');
            continue;
        }
        translateEvent(drain, i, e, *folder + e.name, sinceNs);
    }
    scannedBefore_ = std::move(scannedNow_);
    scannedNow_.clear();
    return std::move(drain.out);
}

void DrainTranslator::translateEvent(Drain& drain, std::size_t i, const Event& e, const QByteArray& path,
                                     std::int64_t sinceNs)
{
    const bool isFolder = (e.mask & IN_ISDIR) != 0;
    const bool descend = isFolder && options_.recursive && !skipped(e.name);
    if (e.mask & IN_CREATE) {
        if (scannedBefore_.remove(path))
            return; // the scan of its new parent folder reported it already
        drain.add(ChangeAction::Added, path);
        if (descend)
            watchFolder(path + '/', Report::Contents, &drain.out);
    } else if (e.mask & IN_DELETE) {
        scannedBefore_.remove(path);
        openFiles_.remove(path);
        drain.add(ChangeAction::Removed, path);
    } else if (e.mask & IN_MODIFY) {
        // Written to: the content changed.
        drain.add(ChangeAction::Modified, path);
        refreshStamp(path);
    } else if (e.mask & IN_MOVED_FROM) {
        movedFrom(drain, i, path, isFolder);
    } else if (e.mask & IN_MOVED_TO) {
        movedTo(drain, i, path, isFolder, descend);
    } else if (!isFolder) {
        // A folder opened, closed or given other attributes is no change of a file.
        fileOpenedOrClosed(drain, e.mask, path, sinceNs);
    }
}

void DrainTranslator::movedFrom(Drain& drain, std::size_t i, const QByteArray& path, bool isFolder)
{
    scannedBefore_.remove(path);
    openFiles_.remove(path);
    if (drain.partner[i] >= 0) {
        drain.add(ChangeAction::RenamedOldName, path);
        drain.renamedFrom.emplace(i, path);
    } else {
        // Moved out of the tree: later changes at its new place are none of ours.
        drain.add(ChangeAction::Removed, path);
        if (isFolder && options_.recursive)
            forget(path + '/');
    }
}

void DrainTranslator::movedTo(Drain& drain, std::size_t i, const QByteArray& path, bool isFolder, bool descend)
{
    const QByteArray* from = drain.renamedFromOf(i);
    if (!from) {
        // Moved in: its contents are not news, but from now on they are watched.
        drain.add(ChangeAction::Added, path);
        if (descend)
            watchFolder(path + '/', Report::Nothing, &drain.out);
        return;
    }
    drain.add(ChangeAction::RenamedNewName, path);
    if (!isFolder || !options_.recursive)
        return;
    const QByteArray oldFolder = *from + '/';
    const QByteArray newFolder = path + '/';
    if (!descend)
        forget(oldFolder);
    else if (table_.wdOf(oldFolder) >= 0)
        table_.renamePrefix(oldFolder, newFolder); // the watches follow the folder
    else
        watchFolder(newFolder, Report::Nothing, &drain.out);
}

void DrainTranslator::fileOpenedOrClosed(Drain& drain, std::uint32_t mask, const QByteArray& path, std::int64_t sinceNs)
{
    if (mask & IN_OPEN) {
        opened(path);
    } else if (mask & IN_CLOSE_WRITE) {
        // Closed after being open for writing, which alone changes nothing: a program may open
        // a file read-write only to read it.
        if (lastWriteMoved(path, sinceNs))
            drain.add(ChangeAction::Modified, path);
        closed(path);
    } else if (mask & IN_CLOSE_NOWRITE) {
        closed(path);
    } else if (mask & IN_ATTRIB) {
        // A mode or owner is no change of the file; a moved last-write time (touch) is.
        if (lastWriteMoved(path, sinceNs))
            drain.add(ChangeAction::Modified, path);
    }
}

} // namespace platform::inotify
