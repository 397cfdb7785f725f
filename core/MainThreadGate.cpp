#include "core/MainThreadGate.h"

#include "core/AppException.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <deque>
#include <utility>

namespace {

int waitDepth = 0;
bool drainPosted = false;
// The event loop level at which the deferred work running now began; -1: none runs.
int runningLevel = -1;

std::deque<std::function<void()>>& deferred()
{
    static std::deque<std::function<void()>> queue;
    return queue;
}

int loopLevel()
{
    return QCoreApplication::instance()->thread()->loopLevel();
}

void scheduleDrain();

// One piece of deferred work per turn of the event loop.
void drainOne()
{
    drainPosted = false;
    if (waitDepth > 0 || deferred().empty())
        return; // the end of the wait posts it again
    // Work that takes events in its own frame (the input taken between two watcher events) would
    // run the next piece there, and that one the next inside itself: a backlog of thousands nested
    // until the stack ran out. There the next piece waits until the running one has returned. A
    // loop the running work starts (a message box, a wait for a batch's end, whose completion comes
    // through here) is an event loop of its own and takes the next piece, so it is posted again.
    if (runningLevel >= 0 && loopLevel() <= runningLevel) {
        scheduleDrain();
        return;
    }
    std::function<void()> work = std::move(deferred().front());
    deferred().pop_front();
    const int outer = std::exchange(runningLevel, loopLevel());
    guarded(work);
    runningLevel = outer;
    scheduleDrain();
}

void scheduleDrain()
{
    if (drainPosted || waitDepth > 0 || deferred().empty())
        return;
    drainPosted = true;
    // Queued, so the deferred work never runs inside the stack frame of the wait that just ended.
    QTimer::singleShot(0, QCoreApplication::instance(), drainOne);
}

} // namespace

bool MainThreadGate::busy()
{
    return waitDepth > 0;
}

void MainThreadGate::run(std::function<void()> work)
{
    if (waitDepth == 0 && deferred().empty()) {
        guarded(work);
        return;
    }
    deferred().push_back(std::move(work));
    scheduleDrain();
}

MainThreadGate::Wait::Wait()
{
    ++waitDepth;
}

MainThreadGate::Wait::~Wait()
{
    if (--waitDepth == 0)
        scheduleDrain();
}
