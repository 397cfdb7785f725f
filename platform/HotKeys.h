#pragma once
#include <QObject>

#include <functional>

namespace platform {

// System-wide hot keys. `activated` carries the id given at registration; it arrives on the main
// thread from the event loop, never from inside a registration.
class HotKeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // False when the system refuses (another program holds the keys, or no grabs are possible).
    // Registering an id again replaces its keys.
    [[nodiscard]] virtual bool registerHotKey(int id, Qt::KeyboardModifiers modifiers, Qt::Key key) = 0;
    virtual void unregisterHotKey(int id) = 0;

signals:
    void activated(int id);
};

// The hot keys of this platform build: key grabs on the X11 root window, taken with and without
// CapsLock and NumLock so that the lock keys do not disable them. Without an X11 display
// (offscreen, Wayland) every registration is refused, which the client treats like a key held by
// another program.
[[nodiscard]] HotKeys* createSystemHotKeys(QObject* parent);

// What the client asks for: the installed factory's hot keys, else the system's.
using HotKeysFactory = std::function<HotKeys*(QObject* parent)>;
[[nodiscard]] HotKeys* createHotKeys(QObject* parent);
// Tests install their own; an empty factory restores the system's. Returns the one before.
HotKeysFactory installHotKeysFactory(HotKeysFactory factory);

} // namespace platform
