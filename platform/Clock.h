#pragma once
#include <QDateTime>

namespace platform {

// Time and blocking waits, behind one seam so tests neither wait nor depend on the wall clock.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual QDateTime now() const = 0;
    // Milliseconds from an arbitrary start on a clock that only moves forward: for how long ago
    // something happened, which a change of the system's time must not shift.
    [[nodiscard]] virtual qint64 steadyMs() const = 0;
    virtual void sleepMs(int ms) = 0;
};

// The installed clock (the system clock unless a test installed its own).
[[nodiscard]] Clock& clock();
void installClock(Clock* implementation); // nullptr restores the system clock

class SystemClock final : public Clock {
public:
    [[nodiscard]] QDateTime now() const override;
    [[nodiscard]] qint64 steadyMs() const override;
    void sleepMs(int ms) override;
};

} // namespace platform
