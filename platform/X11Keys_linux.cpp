/*
 * Turns Qt keys into X11 key symbols by their offset within each consecutive range, lists the key
 * codes that produce a symbol on the current map, and fetches Qt's own X11 connection.
 */
#include "platform/X11Keys_linux.h"

#include <QGuiApplication>

#include <cstdlib>

namespace platform {

namespace {

constexpr xcb_keysym_t keysymF1 = 0xffbe;

} // namespace

xcb_keysym_t keysymOf(Qt::Key key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return keysymF1 + static_cast<xcb_keysym_t>(key - Qt::Key_F1);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'a' + static_cast<xcb_keysym_t>(key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + static_cast<xcb_keysym_t>(key - Qt::Key_0);
    return 0;
}

QList<xcb_keycode_t> keycodesOf(xcb_key_symbols_t* symbols, xcb_keysym_t keysym)
{
    QList<xcb_keycode_t> codes;
    // The array ends at XCB_NO_SYMBOL and belongs to the caller, hence the std::free once it has
    // been copied.
    xcb_keycode_t* found = xcb_key_symbols_get_keycode(symbols, keysym);
    if (!found)
        return codes;
    for (xcb_keycode_t* code = found; *code != XCB_NO_SYMBOL; ++code)
        codes.append(*code);
    std::free(found);
    return codes;
}

xcb_connection_t* qtX11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace platform
