/*
 * Holds one program-wide TimerIntervals value, made on first use; readers get a reference and the
 * setter overwrites it whole.
 */
#include "core/TimerIntervals.h"

namespace {
TimerIntervals& current()
{
    static TimerIntervals intervals;
    return intervals;
}
} // namespace

const TimerIntervals& timerIntervals()
{
    return current();
}

void setTimerIntervals(const TimerIntervals& intervals)
{
    current() = intervals;
}
