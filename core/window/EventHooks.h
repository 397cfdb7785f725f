#pragma once
#include <QEvent>
#include <QHash>
#include <QObject>

#include <functional>

// Handlers of events of particular objects: the main window and its pages hand each control's
// events that Qt offers no signal for (a right-button release, a key before the control acts on
// it) to their handlers. One filter on the whole application sees them, before the objects'
// own filters (a filter on the object as well would hand each event that goes on to the object to
// its handler a second time).
class EventHooks final : public QObject {
public:
    using QObject::QObject;
    ~EventHooks() override;

    // Runs `handler` (inside the exception guard) when `watched` receives an event of `type`; the
    // handler returns true to stop the event there. A later handler of the same kind replaces it.
    void on(QObject* watched, QEvent::Type type, std::function<bool(QEvent*)> handler);
    // Forgets every handler: objects that go after this point reach none.
    void clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHash<QObject*, QHash<int, std::function<bool(QEvent*)>>> handlers_;
};
