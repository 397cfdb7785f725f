#pragma once
#include <QByteArrayList>
#include <QString>

#include <cstdint>

namespace platform {

// What happened to an entry. The values are those of the change records the watcher's mapping
// table was written for, so the table stays the same on every system.
enum class ChangeAction : std::uint32_t {
    Added = 1,
    Removed = 2,
    Modified = 3,
    RenamedOldName = 4,
    RenamedNewName = 5,
};

// One change: the action and the entry's path relative to the watched folder ("/" between levels,
// no leading "/").
struct ChangeRecord {
    std::uint32_t action = 0;
    QString relativePath;

    friend bool operator==(const ChangeRecord&, const ChangeRecord&) = default;
};

struct DirChangeOptions {
    bool recursive = false;
    // Folders with one of these exact names are neither watched nor scanned (recursive watches only).
    QByteArrayList skippedFolderNames;
};

} // namespace platform
