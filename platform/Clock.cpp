#include "platform/Clock.h"

#include <QThread>

namespace platform {

namespace {
Clock* installedClock = nullptr;
}

Clock& clock()
{
    static SystemClock system;
    return installedClock ? *installedClock : system;
}

void installClock(Clock* implementation)
{
    installedClock = implementation;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

void SystemClock::sleepMs(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

} // namespace platform
