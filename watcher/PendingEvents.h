#pragma once
#include "watcher/DirectoryWatcherAPI.h"

#include <QHash>

#include <utility>
#include <vector>

// Drops every modification of one path's list but the last, which keeps its place; additions and
// removals all stay, in their order.
void reduceModifications(std::vector<TDirectoryEventType>& events);

// The events of one period: per path (exact text, case included) in arrival order, and the paths
// in the order they were first seen. Not thread-safe; the trigger thread guards it.
class PendingEvents {
public:
    using Entry = std::pair<QString, std::vector<TDirectoryEventType>>;

    void add(const QString& path, TDirectoryEventType type);
    [[nodiscard]] bool empty() const { return head_ == entries_.size(); }
    // Removes and returns the path seen first among those pending, with its events as they came.
    [[nodiscard]] Entry takeFirst();

private:
    std::vector<Entry> entries_;
    std::size_t head_ = 0;
    QHash<QString, std::size_t> index_; // a period of a busy tree holds thousands of paths
};
