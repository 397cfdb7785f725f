#include "platform/HotKeys.h"

namespace platform {

namespace {

// Global grabs are not wired on Linux yet: every registration is refused, as under offscreen or
// Wayland, where no program can grab keys system-wide.
class RefusingHotKeys final : public HotKeys {
public:
    using HotKeys::HotKeys;
    bool registerHotKey(int, Qt::KeyboardModifiers, Qt::Key) override { return false; }
    void unregisterHotKey(int) override {}
};

} // namespace

HotKeys* createSystemHotKeys(QObject* parent)
{
    return new RefusingHotKeys(parent);
}

} // namespace platform
