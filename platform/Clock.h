#pragma once
#include <QDateTime>

namespace platform {

// Time and blocking waits, behind one seam so tests neither wait nor depend on the wall clock.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual QDateTime now() const = 0;
    virtual void sleepMs(int ms) = 0;
};

class SystemClock final : public Clock {
public:
    [[nodiscard]] QDateTime now() const override;
    void sleepMs(int ms) override;
};

} // namespace platform
