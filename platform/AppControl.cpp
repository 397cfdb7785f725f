/*
 * Keeps a process-wide end request in an atomic flag and, if an application exists, queues a quit.
 */
#include "platform/AppControl.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>

namespace platform {

namespace {
std::atomic_bool terminateFlag{false};
}

void AppControl::requestTerminate()
{
    terminateFlag = true;
    // The zero-delay timer runs quit() from within the event loop.
    if (auto* app = QCoreApplication::instance())
        QTimer::singleShot(0, app, [] { QCoreApplication::quit(); });
}

bool AppControl::terminateRequested()
{
    return terminateFlag;
}

void AppControl::reset()
{
    terminateFlag = false;
}

} // namespace platform
