#include "workfolder/WatcherInbox.h"

#include "core/AppException.h"
#include "core/MainThreadGate.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>

#include <exception>

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>

// The part the watcher threads reach. It outlives the inbox when a callback does.
struct WatcherInbox::Shared {
    std::mutex mutex;
    std::deque<Item> queue;
    quint64 current = 0;            // the generation taken now; 0: none
    WatcherInbox* inbox = nullptr;  // cleared when the inbox goes
    bool arrivalPosted = false;

    void push(quint64 generation, Item item)
    {
        std::lock_guard guard(mutex);
        if (generation != current || !inbox)
            return;
        queue.push_back(std::move(item));
        if (arrivalPosted)
            return;
        arrivalPosted = true;
        // Under the lock, so the inbox cannot go between the check above and the post.
        QMetaObject::invokeMethod(
            inbox,
            [target = inbox] {
                {
                    std::lock_guard arrived(target->shared_->mutex);
                    target->shared_->arrivalPosted = false;
                }
                target->scheduleTurn();
            },
            Qt::QueuedConnection);
    }

    std::optional<Item> take()
    {
        std::lock_guard guard(mutex);
        if (queue.empty())
            return std::nullopt;
        Item item = std::move(queue.front());
        queue.pop_front();
        return item;
    }

    bool hasQueued()
    {
        std::lock_guard guard(mutex);
        return !queue.empty();
    }

    int size()
    {
        std::lock_guard guard(mutex);
        return int(queue.size());
    }
};

WatcherInbox::WatcherInbox(Handler handler, QObject* parent)
    : QObject(parent), shared_(std::make_shared<Shared>()), handler_(std::move(handler))
{
    shared_->inbox = this;
    turnTimer_.setSingleShot(true);
    turnTimer_.setInterval(0);
    connect(&turnTimer_, &QTimer::timeout, this, &WatcherInbox::runTurn);
}

WatcherInbox::~WatcherInbox()
{
    std::lock_guard guard(shared_->mutex);
    shared_->inbox = nullptr;
    shared_->current = 0;
    shared_->queue.clear();
}

quint64 WatcherInbox::open()
{
    std::lock_guard guard(shared_->mutex);
    shared_->current = ++lastGeneration_;
    shared_->queue.clear(); // only a released watcher's events can be queued now
    return shared_->current;
}

void WatcherInbox::close()
{
    std::lock_guard guard(shared_->mutex);
    shared_->current = 0;
    shared_->queue.clear();
}

TDirectoryEventCallback WatcherInbox::eventCallback(quint64 generation) const
{
    return [shared = shared_, generation](const QString& path, TDirectoryEventType type) {
        shared->push(generation, Item{Item::Kind::Change, path, type});
    };
}

TDirectoryOverflowCallback WatcherInbox::overflowCallback(quint64 generation) const
{
    return [shared = shared_, generation](const QString& directory) {
        shared->push(generation, Item{Item::Kind::Overflow, directory, detModified});
    };
}

TDirectoryUnwatchedCallback WatcherInbox::unwatchedCallback(quint64 generation) const
{
    return [shared = shared_, generation](const QString& firstFolder, int count) {
        shared->push(generation, Item{Item::Kind::Unwatched, firstFolder, detModified, count});
    };
}

int WatcherInbox::queued() const
{
    return shared_->size();
}

namespace {

QString describeFailure(const WatcherInbox::Item& item, const QString& reason)
{
    return QStringLiteral("The file event for ") + item.path + QStringLiteral(" could not be handled: ") + reason;
}

} // namespace

void WatcherInbox::scheduleTurn()
{
    // One turn waits at a time, in the timer or behind a synchronous wait; the turn in progress
    // schedules the next when it has ended.
    if (turnPending_ || inTurn_)
        return;
    turnPending_ = true;
    turnTimer_.start();
}

void WatcherInbox::runTurn()
{
    // A synchronous wait in progress holds the turn until it ends.
    MainThreadGate::run([inbox = QPointer<WatcherInbox>(this)] {
        if (inbox)
            inbox->handleOne();
    });
}

void WatcherInbox::handleOne()
{
    turnPending_ = false;
    ++depth_;
    maxDepth_ = std::max(maxDepth_, depth_);
    const auto leave = qScopeGuard([this] { --depth_; });
    // Never inside another turn, also not from a dialog's loop or the input pass of the turn in
    // progress; that one schedules the next when it has ended.
    if (inTurn_)
        return;
    const std::optional<Item> item = shared_->take();
    if (!item)
        return;
    inTurn_ = true;
    const auto ended = qScopeGuard([this] {
        inTurn_ = false;
        if (shared_->hasQueued())
            scheduleTurn();
    });
    if (failureReport_) {
        try {
            handler_(*item);
        } catch (const std::exception& error) {
            failureReport_(describeFailure(*item, QString::fromUtf8(error.what())));
        } catch (...) {
            failureReport_(describeFailure(*item, QStringLiteral("unknown error")));
        }
    } else {
        guarded([&] { handler_(*item); });
    }
    // What the member did meanwhile (a click, a key) is taken before the next event. The event
    // loop alone would not: the local loops of an event's service requests exclude user input, and
    // the loop can go on to the next turn before it takes input again. Taking it is still part of
    // this turn, so nothing it runs can start the next one; timers wait for the event loop. Input
    // is taken so at least every inputPassMs, not after every event; the clock starts before the
    // pass, so that what the pass runs finds it fresh.
    if (!shared_->hasQueued() || (sinceInputPass_.isValid() && sinceInputPass_.elapsed() < inputPassMs))
        return;
    sinceInputPass_.start();
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
}
