#pragma once
#include <QString>

// The file of the member's own that forwards the app-mode browser to the local one-time hand-off
// address, or what kept it from being written.
struct HandoffFile {
    QString path;       // the forwarding file; empty when there is none
    QString failedPath; // the file (or the folder for it) that could not be written; empty when the
                        // local server does not run, so that nothing was tried
    QString reason;     // why it could not be written
};
