#pragma once
// What the X11 parts of the platform share about keys: Qt's keys as X11 key symbols, and the key
// codes that produce a symbol on the current keyboard map.
#include <QList>
#include <Qt>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <memory>

namespace platform {

using KeySymbols = std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)>;

// The X11 key symbol of a Qt key; 0 for keys this client does not use (letters, digits and the
// function keys are known).
[[nodiscard]] xcb_keysym_t keysymOf(Qt::Key key);

// The key codes that produce the symbol on the current keyboard map.
[[nodiscard]] QList<xcb_keycode_t> keycodesOf(xcb_key_symbols_t* symbols, xcb_keysym_t keysym);

// The X11 connection Qt uses; null without one (offscreen, Wayland).
[[nodiscard]] xcb_connection_t* qtX11Connection();

} // namespace platform
