#pragma once

// How long the main window's timers wait. The client keeps these values; tests that wait on a
// timer shorten it here before the window is made.
struct TimerIntervals {
    int typeAheadMs = 1000;    // the tree's type-ahead text empties this long after its first key
    int fileViewRetryMs = 500; // an empty list is read again this long after a folder change
    int helpPollMs = 500;      // how often the help timer looks for requests of the web application
    int delayedPushMs = 500;   // the push of a clone's default files waits for the clone's end
    int batchStatusMs = 1000;  // how often the bottom bar renews a running Git script's time
    // A program run for its output holds the member's input while it runs: one that has not ended
    // this long after its start is stopped, so a hanging script cannot hold the window for ever.
    int capturedRunMs = 300000;
};

[[nodiscard]] const TimerIntervals& timerIntervals();
void setTimerIntervals(const TimerIntervals& intervals);
