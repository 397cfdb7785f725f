#pragma once
#include <QObject>

namespace platform {

// System-wide hot keys. `activated` carries the id given at registration.
class HotKeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // False when the system refuses (another program holds the keys, or no grabs are possible).
    [[nodiscard]] virtual bool registerHotKey(int id, Qt::KeyboardModifiers modifiers, Qt::Key key) = 0;
    virtual void unregisterHotKey(int id) = 0;

signals:
    void activated(int id);
};

// The hot keys of this platform build. Without an X11 display (offscreen, Wayland) every
// registration is refused, which the client treats like a key held by another program.
[[nodiscard]] HotKeys* createSystemHotKeys(QObject* parent);

} // namespace platform
