#include "core/MainThreadGate.h"

#include "core/AppException.h"

#include <QCoreApplication>
#include <QTimer>

#include <deque>

namespace {

int waitDepth = 0;
bool drainScheduled = false;

std::deque<std::function<void()>>& deferred()
{
    static std::deque<std::function<void()>> queue;
    return queue;
}

void drain()
{
    drainScheduled = false;
    while (waitDepth == 0 && !deferred().empty()) {
        std::function<void()> work = std::move(deferred().front());
        deferred().pop_front();
        guarded(work);
    }
}

void scheduleDrain()
{
    if (drainScheduled || deferred().empty())
        return;
    drainScheduled = true;
    // Queued, so the deferred work never runs inside the stack frame of the wait that just ended.
    QTimer::singleShot(0, QCoreApplication::instance(), drain);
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
    if (waitDepth == 0)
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
