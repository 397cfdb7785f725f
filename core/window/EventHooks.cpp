/*
 * Keeps a table from watched object to event type to handler and serves it from one
 * application-wide filter, installed when an object gets its first handler. Each object's
 * destroyed signal drops its row, so a freed address never matches. clear disconnects those
 * signals before emptying the table.
 */
#include "core/window/EventHooks.h"

#include "core/AppException.h"

#include <QCoreApplication>

EventHooks::~EventHooks()
{
    clear();
}

void EventHooks::on(QObject* watched, QEvent::Type type, std::function<bool(QEvent*)> handler)
{
    if (!handlers_.contains(watched)) {
        QCoreApplication::instance()->installEventFilter(this);
        connect(watched, &QObject::destroyed, this, [this, watched] { handlers_.remove(watched); });
    }
    handlers_[watched].insert(static_cast<int>(type), std::move(handler));
}

void EventHooks::clear()
{
    // The watched objects may outlive the table: their destruction must not reach it.
    for (auto it = handlers_.cbegin(); it != handlers_.cend(); ++it)
        disconnect(it.key(), &QObject::destroyed, this, nullptr);
    handlers_.clear();
}

bool EventHooks::eventFilter(QObject* watched, QEvent* event)
{
    const auto forObject = handlers_.constFind(watched);
    if (forObject != handlers_.constEnd()) {
        const auto handler = forObject->constFind(static_cast<int>(event->type()));
        if (handler != forObject->constEnd()) {
            bool consumed = false;
            const auto call = *handler; // the handler may replace itself while it runs
            guarded([&] { consumed = call(event); });
            if (consumed)
                return true;
        }
    }
    // Events with no handler, or whose handler returned false, go on as the base filter leaves
    // them.
    return QObject::eventFilter(watched, event);
}
