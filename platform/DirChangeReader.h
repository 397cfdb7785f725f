#pragma once
#include "platform/ChangeRecord.h"

#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace platform {

class StopSignal;

// Folders left unwatched because the system's limit of watches was reached.
struct UnwatchedFolders {
    QString first; // the first of them, below the watched folder, ending with "/" ("" is the watched folder)
    int count = 0;
};

// True when an existing folder has this path now; links are followed.
[[nodiscard]] bool isExistingFolder(const QString& path);

// Reads the change records of one folder (and of every folder below it when recursive) from the
// system, as one completion after another. A thread of its own takes what the system queues as soon
// as it comes, so a caller busy with the records, or held up by whoever gets them, loses nothing.
// Its waits are used by one thread.
class DirChangeReader {
public:
    enum class Wait {
        Records, // `out` holds one completion; it may be empty
        Stopped, // the stop signal is raised
        Failed,  // the watched folder is gone (removed, moved, unmounted) or reading failed
    };
    struct Completion {
        std::vector<ChangeRecord> records;
        // The system dropped changes: the tree was walked again, and the records are what differs
        // from the files known before (added, removed, last-write time or size moved).
        bool overflowed = false;
        // Folders that this completion's walks (new folders, a walk after a loss) could not watch.
        UnwatchedFolders unwatched;
        // Paths of records that were looked at as the records were made and named no folder then:
        // a test whether a record names a folder can skip them.
        QSet<QString> notFolders;
    };

    // Null when the folder cannot be watched. `rootWithSep` ends with "/". `stop` must outlive the
    // reader. The set-up walk gives up early (and the waits then report Stopped) when `stop` is
    // raised meanwhile. `unwatched` receives the folders the set-up walk could not watch, the
    // watched folder itself included.
    [[nodiscard]] static std::unique_ptr<DirChangeReader> open(const QString& rootWithSep,
                                                               const DirChangeOptions& options,
                                                               const StopSignal& stop, UnwatchedFolders& unwatched);
    ~DirChangeReader();
    DirChangeReader(const DirChangeReader&) = delete;
    DirChangeReader& operator=(const DirChangeReader&) = delete;

    // Blocks without a time-out until records arrive or the stop signal is raised. Records read
    // before the stop request are returned first; the next wait then reports Stopped.
    [[nodiscard]] Wait wait(Completion& out);

private:
    struct Impl;
    explicit DirChangeReader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
