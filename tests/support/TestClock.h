#pragma once
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <QTimerEvent>

#include <optional>

// A clock for tests: `current` is what now() answers (the wall clock while it is null), `steady`
// what steadyMs() answers (the system's steady clock while empty): a test that sets it decides
// alone how much time has passed for what the code times with it. Sleeps return at once and are
// recorded. Install it with platform::installClock.
class TestClock final : public platform::Clock {
public:
    QDateTime now() const override { return current.isNull() ? QDateTime::currentDateTime() : current; }
    qint64 steadyMs() const override
    {
        if (steady)
            return *steady;
        QElapsedTimer reading;
        reading.start();
        return reading.msecsSinceReference();
    }
    void sleepMs(int ms) override { sleeps.append(ms); }

    QDateTime current;
    std::optional<qint64> steady;
    QList<int> sleeps;
};

// Lets a running timer expire now, as the event loop does once its interval is over; false when it
// was not running. Tests give the window's timers intervals that no test outlasts (TimerIntervals)
// and let them expire here: what a test sees before then does not depend on the machine's speed.
[[nodiscard]] inline bool expireTimer(QTimer& timer)
{
    if (!timer.isActive())
        return false;
    QTimerEvent expiry(timer.timerId());
    QCoreApplication::sendEvent(&timer, &expiry);
    return true;
}
