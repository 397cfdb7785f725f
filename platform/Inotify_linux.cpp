#include "platform/Inotify_linux.h"

#include <QFile>
#include <QMap>

#include <algorithm>
#include <cstring>
#include <deque>

namespace platform::inotify {

std::vector<Event> parseEvents(const char* data, std::size_t size)
{
    std::vector<Event> events;
    events.reserve(size / (sizeof(inotify_event) + 16)); // a short name each, as a rule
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

std::size_t DrainTranslator::filesKnown() const
{
    std::size_t count = 0;
    for (const auto& folder : files_)
        count += static_cast<std::size_t>(folder.second.size());
    return count;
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
        FolderFiles* files = nullptr;
        if (wd == WatchOps::limitReached) {
            // Counted with the folders below it, which are walked on for that; the next walk of
            // the tree tries them all again.
            if (unwatched_.count++ == 0)
                unwatched_.first = current;
        } else if (wd < 0) {
            continue;
        } else {
            table_.add(wd, current);
            files = &files_[wd];
            files->clear();
        }
        for (WatchOps::Entry& entry : ops_.listFolder(current)) {
            const QByteArray path = current + entry.name;
            if (entry.isFolder) {
                if (!options_.recursive)
                    continue;
                if (!skipped(entry.name))
                    pending.push_back(path + '/');
            } else if (files) {
                files->insert(entry.name, Known{entry.stamp, false});
            }
            if (report == Report::Contents && out) {
                // Files made between the watch and this scan would otherwise be missed.
                out->records.push_back({static_cast<std::uint32_t>(ChangeAction::Added), QFile::decodeName(path)});
                scannedNow_.insert(path);
            }
        }
    }
}

void DrainTranslator::forget(const QByteArray& folder)
{
    for (int wd : table_.takeSubtree(folder)) {
        ops_.removeWatch(wd);
        files_.erase(wd);
    }
}

void DrainTranslator::markChanged(Drain& drain, int wd, const QByteArray& name)
{
    Known& known = files_[wd][name];
    if (!known.restamp) {
        known.restamp = true;
        drain.restamps.emplace_back(wd, name);
    }
}

void DrainTranslator::restampChanged(Drain& drain)
{
    // Once per changed file and drain, however many events it had.
    for (const auto& [wd, name] : drain.restamps) {
        const auto folder = files_.find(wd);
        const QByteArray* path = table_.folderOf(wd);
        if (folder == files_.end() || !path)
            continue;
        const auto known = folder->second.find(name);
        if (known == folder->second.end() || !known->restamp)
            continue;
        known->restamp = false;
        known->stamp = ops_.stamp(*path + name);
        if (known->stamp && !known->stamp->folder)
            drain.out.notFolders.insert(QFile::decodeName(*path + name));
    }
}

void DrainTranslator::rewalk(Result& out)
{
    // Folders made while events were being lost were never watched, and renames or moves out may
    // have been missed: build the table anew, drop the watches nothing leads to any more, and
    // report what differs from the files known before.
    WatchTable before;
    std::swap(before, table_);
    std::unordered_map<int, FolderFiles> filesBefore;
    std::swap(filesBefore, files_);
    scannedBefore_.clear();
    scannedNow_.clear();
    watchFolder(QByteArray(), Report::Nothing, nullptr);
    for (int wd : before.descriptors())
        if (!table_.folderOf(wd))
            ops_.removeWatch(wd);
    rootWd_ = table_.wdOf(QByteArray());
    if (rootWd_ < 0) {
        out.rootGone = true;
        return;
    }
    reportDifferences(before, filesBefore, out);
}

void DrainTranslator::reportDifferences(const WatchTable& before,
                                        const std::unordered_map<int, FolderFiles>& filesBefore, Result& out)
{
    const auto record = [&out](ChangeAction action, const QByteArray& path) {
        out.records.push_back({static_cast<std::uint32_t>(action), QFile::decodeName(path)});
    };
    static const FolderFiles none;
    const auto filesOf = [](const std::unordered_map<int, FolderFiles>& all, int wd) -> const FolderFiles& {
        const auto it = all.find(wd);
        return it == all.end() ? none : it->second;
    };
    // Folders by path, in a fixed order, so the records come in one.
    QMap<QByteArray, int> oldFolders;
    for (int wd : before.descriptors())
        oldFolders.insert(*before.folderOf(wd), wd);
    QMap<QByteArray, int> newFolders;
    for (int wd : table_.descriptors())
        newFolders.insert(*table_.folderOf(wd), wd);

    // Deepest first, so a folder's removal follows those of its contents.
    for (auto old = oldFolders.cend(); old != oldFolders.cbegin();) {
        --old;
        if (newFolders.contains(old.key()))
            continue;
        const QByteArray folderPath = old.key().chopped(1);
        // Left unwatched at the limit, or no longer there. A renamed folder is gone under its
        // old name: its files are removed there and added under the new one.
        if (const std::optional<FileStamp> now = ops_.stamp(folderPath); now && now->folder)
            continue;
        const FolderFiles& was = filesOf(filesBefore, old.value());
        for (auto file = was.cbegin(); file != was.cend(); ++file)
            record(ChangeAction::Removed, old.key() + file.key());
        record(ChangeAction::Removed, folderPath);
    }
    for (auto now = newFolders.cbegin(); now != newFolders.cend(); ++now) {
        const auto old = oldFolders.constFind(now.key());
        const FolderFiles& was = old == oldFolders.cend() ? none : filesOf(filesBefore, old.value());
        const FolderFiles& is = filesOf(files_, now.value());
        if (old == oldFolders.cend() && !now.key().isEmpty()) {
            record(ChangeAction::Added, now.key().chopped(1));
            scannedNow_.insert(now.key().chopped(1));
        }
        for (auto file = was.cbegin(); file != was.cend(); ++file)
            if (!is.contains(file.key()))
                record(ChangeAction::Removed, now.key() + file.key());
        for (auto file = is.cbegin(); file != is.cend(); ++file) {
            const auto previous = was.constFind(file.key());
            const QByteArray path = now.key() + file.key();
            if (previous == was.cend()) {
                record(ChangeAction::Added, path);
                scannedNow_.insert(path);
            } else if (!previous->stamp || !file->stamp || *previous->stamp != *file->stamp) {
                record(ChangeAction::Modified, path);
            }
        }
    }
}

namespace {

// For each event of a rename, the index of the other event of its pair; -1 when unpaired. A rename
// gives a pair of events with one cookie, as a rule next to each other in one drain.
std::vector<std::ptrdiff_t> renamePartners(const std::vector<Event>& events)
{
    std::vector<std::ptrdiff_t> partner(events.size(), -1);
    std::unordered_map<std::uint32_t, std::size_t> openMoves;
    for (std::size_t i = 0; i < events.size(); ++i) {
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

bool holdsOverflow(const std::vector<Event>& events)
{
    return std::any_of(events.begin(), events.end(), [](const Event& e) { return (e.mask & IN_Q_OVERFLOW) != 0; });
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

DrainTranslator::Result DrainTranslator::translate(const std::vector<Event>& events)
{
    Drain drain;
    if (holdsOverflow(events)) {
        // Everything read with the loss was queued before the walk below and shows in it; using
        // those events as well would report their changes twice.
        drain.out.overflowed = true;
        rewalk(drain.out);
        scannedBefore_ = std::move(scannedNow_);
        scannedNow_.clear();
        return std::move(drain.out);
    }
    drain.partner = renamePartners(events);

    for (std::size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        if (e.wd == rootWd_ && (e.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED))) {
            drain.out.rootGone = true;
            break;
        }
        if (e.mask & IN_IGNORED) {
            table_.removeWd(e.wd);
            files_.erase(e.wd);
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
        translateEvent(drain, i, e, *folder + e.name);
    }
    restampChanged(drain);
    for (const QByteArray& path : std::as_const(drain.filesGone))
        drain.out.notFolders.insert(QFile::decodeName(path));
    scannedBefore_ = std::move(scannedNow_);
    scannedNow_.clear();
    return std::move(drain.out);
}

void DrainTranslator::translateEvent(Drain& drain, std::size_t i, const Event& e, const QByteArray& path)
{
    const bool isFolder = (e.mask & IN_ISDIR) != 0;
    const bool descend = isFolder && options_.recursive && !skipped(e.name);
    if (e.mask & (IN_CREATE | IN_MOVED_TO))
        drain.filesGone.remove(path);
    if (e.mask & IN_CREATE) {
        if (scannedBefore_.remove(path))
            return; // the scan of its new parent folder reported it already
        drain.add(ChangeAction::Added, path);
        if (!isFolder)
            markChanged(drain, e.wd, e.name);
        if (descend)
            watchFolder(path + '/', Report::Contents, &drain.out);
    } else if (e.mask & IN_DELETE) {
        scannedBefore_.remove(path);
        files_[e.wd].remove(e.name);
        if (!isFolder)
            drain.filesGone.insert(path);
        drain.add(ChangeAction::Removed, path);
    } else if (e.mask & IN_MODIFY) {
        // Written to: the content changed.
        drain.add(ChangeAction::Modified, path);
        markChanged(drain, e.wd, e.name);
    } else if (e.mask & IN_MOVED_FROM) {
        movedFrom(drain, i, e, path, isFolder);
    } else if (e.mask & IN_MOVED_TO) {
        movedTo(drain, i, e, path, isFolder, descend);
    } else if (!isFolder) {
        // A folder given other attributes is no change of a file.
        closedOrAttributes(drain, e, path);
    }
}

void DrainTranslator::movedFrom(Drain& drain, std::size_t i, const Event& e, const QByteArray& path, bool isFolder)
{
    scannedBefore_.remove(path);
    std::optional<Known> known;
    if (!isFolder) {
        FolderFiles& files = files_[e.wd];
        const auto it = files.find(e.name);
        if (it != files.end()) {
            known = *it;
            files.erase(it);
        }
    }
    if (drain.partner[i] >= 0) {
        drain.add(ChangeAction::RenamedOldName, path);
        drain.renamedFrom.emplace(i, path);
        if (known && !known->restamp)
            drain.renamedKnown.emplace(i, *known); // a rename changes nothing in the file
    } else {
        // Moved out of the tree: later changes at its new place are none of ours.
        if (!isFolder)
            drain.filesGone.insert(path);
        drain.add(ChangeAction::Removed, path);
        if (isFolder && options_.recursive)
            forget(path + '/');
    }
}

void DrainTranslator::movedTo(Drain& drain, std::size_t i, const Event& e, const QByteArray& path, bool isFolder,
                              bool descend)
{
    const QByteArray* from = drain.renamedFromOf(i);
    if (!isFolder) {
        const auto known = from ? drain.renamedKnown.find(static_cast<std::size_t>(drain.partner[i]))
                                : drain.renamedKnown.end();
        if (known != drain.renamedKnown.end())
            files_[e.wd].insert(e.name, known->second);
        else
            markChanged(drain, e.wd, e.name);
    }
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

void DrainTranslator::closedOrAttributes(Drain& drain, const Event& e, const QByteArray& path)
{
    // Closed after being open for writing, which alone changes nothing (a program may open a file
    // read-write only to read it), or given another mode or owner, which is no change of the file
    // either. Only a size or last-write time that moved is: a write through a memory mapping, a
    // touch, a last-write time set back.
    if (!(e.mask & (IN_CLOSE_WRITE | IN_ATTRIB)))
        return;
    FolderFiles& files = files_[e.wd];
    const auto known = files.find(e.name);
    if (known != files.end() && known->restamp)
        return; // made or written in this drain, and reported so: looked at when it is over
    const std::optional<FileStamp> now = ops_.stamp(path);
    if (!now)
        return; // gone: its removal is the change to report
    if (known == files.end()) {
        // Not seen before, which a complete record of the folder rules out: tell it rather than miss it.
        files.insert(e.name, Known{now, false});
        drain.add(ChangeAction::Modified, path);
        return;
    }
    const bool moved = !known->stamp || !(*known->stamp == *now);
    known->stamp = now;
    if (moved)
        drain.add(ChangeAction::Modified, path);
}

} // namespace platform::inotify
