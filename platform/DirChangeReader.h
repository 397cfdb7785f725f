#pragma once
#include "platform/ChangeRecord.h"

#include <QString>

#include <cstdint>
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
// system, as one completion after another. Used by one thread.
class DirChangeReader {
public:
    enum class Wait {
        Records, // `out` holds one completion; it may be empty (changes were lost, see overflowed)
        Stopped, // the stop signal is raised
        Failed,  // the watched folder is gone (removed, moved, unmounted) or reading failed
    };
    struct Completion {
        std::vector<ChangeRecord> records;
        // The system dropped changes: everything of this completion up to the loss was dropped
        // too, so nothing stale is reported.
        bool overflowed = false;
        // Folders that this completion's walks (new folders, a walk after a loss) could not watch.
        UnwatchedFolders unwatched;
    };

    // Null when the folder cannot be watched. `rootWithSep` ends with "/". The set-up walk gives up
    // early (and the first wait then reports Stopped) when `stop` is raised meanwhile. `unwatched`
    // receives the folders the set-up walk could not watch, the watched folder itself included.
    [[nodiscard]] static std::unique_ptr<DirChangeReader> open(const QString& rootWithSep,
                                                               const DirChangeOptions& options,
                                                               const StopSignal& stop, UnwatchedFolders& unwatched);
    ~DirChangeReader();
    DirChangeReader(const DirChangeReader&) = delete;
    DirChangeReader& operator=(const DirChangeReader&) = delete;

    // Blocks without a time-out until records arrive or `stop` is raised. Records ready together
    // with the stop request are returned first; the next wait then reports Stopped.
    [[nodiscard]] Wait wait(const StopSignal& stop, Completion& out);

private:
    struct Impl;
    explicit DirChangeReader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
