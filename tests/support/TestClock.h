#pragma once
#include "platform/Clock.h"

#include <QList>

// A clock for tests: `current` is what now() answers (the wall clock while it is null); sleeps
// return at once and are recorded. Install it with platform::installClock.
class TestClock final : public platform::Clock {
public:
    QDateTime now() const override { return current.isNull() ? QDateTime::currentDateTime() : current; }
    void sleepMs(int ms) override { sleeps.append(ms); }

    QDateTime current;
    QList<int> sleeps;
};
