/*
 * Returns the installed clock, else a lazily built system clock reading Qt's wall time, monotonic
 * timer and thread sleep.
 */
#include "platform/Clock.h"

#include <QElapsedTimer>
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

qint64 SystemClock::steadyMs() const
{
    // QElapsedTimer's own clock, the monotonic one.
    QElapsedTimer reading;
    reading.start();
    return reading.msecsSinceReference();
}

void SystemClock::sleepMs(int ms)
{
    // Zero or negative waits return at once.
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

} // namespace platform
