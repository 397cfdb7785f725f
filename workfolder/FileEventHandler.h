#pragma once
#include "watcher/DirectoryWatcherAPI.h"

#include <QString>

class WorkContext;

// The word an event is logged, recorded and reported with: "ADDED", "REMOVED" or "MODIFIED".
[[nodiscard]] QString eventWord(TDirectoryEventType type);

// What the client does with one change of a file below the data folder: warns when another member
// is engaged in the file, shows the file's folder in the Work page, and unless the change is one
// never reported (Git's own files, a repository of another organisation, an ignored name, a folder
// another synchronisation tool keeps, a file in no repository), marks the repository modified,
// logs the change, reports it to the service as the member's engagement and records it among the
// repository's events.
class FileEventHandler {
public:
    explicit FileEventHandler(WorkContext& context) : context_(context) {}

    // One event, with the full path of the changed file as the watcher delivered it.
    void handle(const QString& path, TDirectoryEventType type);

private:
    void showFolderOf(const QString& path);

    WorkContext& context_;
};
