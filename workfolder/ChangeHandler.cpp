#include "core/TForm1.h"

// The directory watcher is not part of this build yet: no changes are watched.
void TForm1::startDirectoryWatcher()
{
    watcherStopped = false;
}

void TForm1::stopDirectoryWatcher()
{
    watcherStopped = true;
}
