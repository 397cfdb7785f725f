#pragma once
#include <QByteArrayList>
#include <QString>

#include <cstddef>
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
    // How much the reader holds of what the system handed out and nobody has taken yet. Past it, the
    // reader lets the system's own queue fill; when that overflows, the tree is walked again.
    std::size_t maxHeldBytes = std::size_t(16) << 20;
};

} // namespace platform
