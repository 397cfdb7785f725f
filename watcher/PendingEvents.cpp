/*
 * Keeps pending events as a vector of per-path entries plus a hash from path to entry index.
 * takeFirst advances head_ instead of erasing, so the indices held in the hash stay valid.
 */
#include "watcher/PendingEvents.h"

void reduceModifications(std::vector<TDirectoryEventType>& events)
{
    bool lastKept = false;
    // Walks backward, so the first modification met is the last one, and that one stays. erase
    // returns the next element, and the decrement that follows skips past it. For example, M, A, M
    // becomes A, M.
    for (auto it = events.end(); it != events.begin();) {
        --it;
        if (*it != detModified)
            continue;
        if (!lastKept)
            lastKept = true;
        else
            it = events.erase(it);
    }
}

void PendingEvents::add(const QString& path, TDirectoryEventType type)
{
    const auto found = index_.constFind(path);
    if (found != index_.constEnd()) {
        entries_[found.value()].second.push_back(type);
        return;
    }
    index_.insert(path, entries_.size());
    entries_.push_back({path, {type}});
}

PendingEvents::Entry PendingEvents::takeFirst()
{
    Entry entry = std::move(entries_[head_++]);
    index_.remove(entry.first);
    // Once drained, the vector is cleared and head_ reset, so storage does not grow from period to
    // period.
    if (empty()) {
        entries_.clear();
        head_ = 0;
    }
    return entry;
}
