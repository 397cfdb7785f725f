/*
 * Asks the X server for its whole keyboard bitmap and tests every keycode the key's keysym maps
 * to; any one of them being down counts as down.
 */
#include "platform/KeyState.h"

#include "platform/X11Keys_linux.h"

#include <cstdlib>

namespace platform {

std::optional<bool> isKeyDown(Qt::Key key)
{
    xcb_connection_t* connection = qtX11Connection();
    const xcb_keysym_t keysym = keysymOf(key);
    if (!connection || keysym == 0)
        return std::nullopt;
    const KeySymbols symbols(xcb_key_symbols_alloc(connection), &xcb_key_symbols_free);
    const QList<xcb_keycode_t> codes = symbols ? keycodesOf(symbols.get(), keysym) : QList<xcb_keycode_t>();
    if (codes.isEmpty())
        return std::nullopt;
    std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keymap(
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr), &std::free);
    if (!keymap)
        return std::nullopt;
    for (const xcb_keycode_t code : codes)
        if (keymap->keys[code / 8] & (1u << (code % 8)))
            return true;
    return false;
}

} // namespace platform
