/*
 * Chooses between an installed hot-key factory and the system's. The factory is kept in a
 * function-local static, so it exists on first use.
 */
#include "platform/HotKeys.h"

namespace platform {

namespace {
HotKeysFactory& installedFactory()
{
    static HotKeysFactory factory;
    return factory;
}
} // namespace

HotKeys* createHotKeys(QObject* parent)
{
    const HotKeysFactory& factory = installedFactory();
    return factory ? factory(parent) : createSystemHotKeys(parent);
}

HotKeysFactory installHotKeysFactory(HotKeysFactory factory)
{
    return std::exchange(installedFactory(), std::move(factory));
}

} // namespace platform
