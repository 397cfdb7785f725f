/*
 * Implements system hot keys as XCB key grabs on every screen's root window. Registration turns a
 * Qt key and modifiers into keycodes and a modifier mask. It grabs each combination with and
 * without CapsLock and NumLock, and undoes all of them if any grab is refused. A native event
 * filter matches presses on the roots against the stored grabs and queues the activated signal.
 * Grabs are kept by id, so unregistering and the destructor release exactly the combinations that
 * were grabbed.
 */
#include "platform/HotKeys.h"

#include "platform/X11Keys_linux.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

constexpr xcb_keysym_t keysymNumLock = 0xff7f;

// Alt is taken as Mod1 and Meta as Mod4, and other Qt modifiers are dropped; for example, Ctrl+Alt
// gives CONTROL | MOD_1.
quint16 modifierMask(Qt::KeyboardModifiers modifiers)
{
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

// The modifiers that say which keys are held, as opposed to the lock states.
constexpr quint16 heldModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// The modifier bit NumLock sets on this keyboard (usually Mod2).
quint16 numLockMask(xcb_connection_t* connection, xcb_key_symbols_t* symbols)
{
    const QList<xcb_keycode_t> numLockCodes = keycodesOf(symbols, keysymNumLock);
    // XCB allocates the reply with malloc, and it is freed with std::free when mapping leaves
    // scope.
    std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr), &std::free);
    if (mapping && !numLockCodes.isEmpty()) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
        const int perModifier = mapping->keycodes_per_modifier;
        // The mapping holds keycodes_per_modifier keycodes for each of the 8 modifiers in order,
        // so the row that holds a NumLock keycode gives the bit. A match in row 4 gives 1 << 4,
        // which is Mod2. With no reply or no NumLock keycode, Mod2 is assumed.
        for (int modifier = 0; modifier < 8; ++modifier)
            for (int i = 0; i < perModifier; ++i)
                if (numLockCodes.contains(codes[modifier * perModifier + i]))
                    return static_cast<quint16>(1u << modifier);
    }
    return XCB_MOD_MASK_2;
}

// Grabs on the root windows of the X11 display Qt is connected to. A press is reported to the root
// window whatever has the focus, also one of this program's windows, and is swallowed here.
class X11HotKeys final : public HotKeys, public QAbstractNativeEventFilter {
public:
    X11HotKeys(xcb_connection_t* connection, QObject* parent) : HotKeys(parent), connection_(connection)
    {
        // Every screen's root is recorded, because a grab covers only the window it is made on.
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_)); it.rem; xcb_screen_next(&it))
            roots_.append(it.data->root);
        // The application must already exist here, since instance() is used unchecked.
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~X11HotKeys() override
    {
        // This object may outlive the application, so the filter is removed only while the
        // application exists.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
        for (const Grab& grab : std::as_const(grabs_))
            ungrab(grab);
        // Ungrab requests are only buffered until this flush sends them.
        xcb_flush(connection_);
    }

    bool registerHotKey(int id, Qt::KeyboardModifiers modifiers, Qt::Key key) override
    {
        // The old grab is dropped first, so a failed re-registration leaves the id with no keys.
        unregisterHotKey(id);
        const xcb_keysym_t keysym = keysymOf(key);
        if (keysym == 0)
            return false;
        const KeySymbols symbols(xcb_key_symbols_alloc(connection_), &xcb_key_symbols_free);
        if (!symbols)
            return false;
        Grab grab;
        grab.modifiers = modifierMask(modifiers);
        grab.keycodes = keycodesOf(symbols.get(), keysym);
        // The NumLock bit is looked up at each registration, so a changed keyboard mapping is
        // picked up then.
        grab.numLock = numLockMask(connection_, symbols.get());
        if (grab.keycodes.isEmpty())
            return false;
        QList<xcb_void_cookie_t> cookies;
        // For example, two roots, one keycode and four lock variants make eight checked grabs. All
        // of them are sent before any is checked.
        forEachGrab(grab, [&](xcb_window_t root, xcb_keycode_t code, quint16 mask) {
            cookies.append(xcb_grab_key_checked(connection_, 0, root, mask, code, XCB_GRAB_MODE_ASYNC,
                                                XCB_GRAB_MODE_ASYNC));
        });
        bool refused = false;
        for (const xcb_void_cookie_t cookie : cookies) {
            if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
                refused = true; // BadAccess: another program holds the combination
                std::free(error);
            }
        }
        if (refused) {
            // Every variant is released, including the ones that succeeded, so a partly taken
            // combination keeps nothing.
            ungrab(grab);
            xcb_flush(connection_);
            return false;
        }
        grabs_.insert(id, grab);
        return true;
    }

    void unregisterHotKey(int id) override
    {
        const auto found = grabs_.constFind(id);
        if (found == grabs_.constEnd())
            return;
        ungrab(*found);
        grabs_.erase(found);
        xcb_flush(connection_);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        // Returning false hands every other event on to Qt unchanged.
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client, and it is masked off so that such
        // presses match as well.
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            return false;
        const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
        // Only presses reported to a root come from these grabs; presses delivered to ordinary
        // windows are left alone.
        if (!roots_.contains(press->event))
            return false;
        // Lock bits are masked off, so any CapsLock or NumLock state matches the same grab; for
        // example, Control|Lock|Mod2 becomes Control.
        const quint16 held = press->state & heldModifiers;
        for (auto it = grabs_.cbegin(); it != grabs_.cend(); ++it) {
            if (it->modifiers != held || !it->keycodes.contains(press->detail))
                continue;
            // Handed on through the event loop: the handler may open windows, which must not happen
            // inside the platform's event dispatch.
            QMetaObject::invokeMethod(
                this, [self = QPointer<X11HotKeys>(this), id = it.key()] {
                    // The QPointer skips the emit if the object was deleted before the queued call
                    // ran.
                    if (self)
                        emit self->activated(id);
                },
                Qt::QueuedConnection);
            // Returning true swallows the press, so no window receives it as well.
            return true;
        }
        return false;
    }

private:
    // One registration. ungrab must reuse the numLock bit stored at grab time to remove exactly
    // the variants that were grabbed.
    struct Grab {
        quint16 modifiers = 0;
        quint16 numLock = XCB_MOD_MASK_2;
        QList<xcb_keycode_t> keycodes;
    };

    template <class Visit>
    void forEachGrab(const Grab& grab, Visit visit) const
    {
        // Four variants: no lock, CapsLock, NumLock, and both.
        const quint16 lockVariants[] = {0, XCB_MOD_MASK_LOCK, grab.numLock,
                                        static_cast<quint16>(XCB_MOD_MASK_LOCK | grab.numLock)};
        for (const xcb_window_t root : roots_)
            for (const xcb_keycode_t code : grab.keycodes)
                for (const quint16 lock : lockVariants)
                    visit(root, code, static_cast<quint16>(grab.modifiers | lock));
    }

    void ungrab(const Grab& grab) const
    {
        forEachGrab(grab, [this](xcb_window_t root, xcb_keycode_t code, quint16 mask) {
            xcb_ungrab_key(connection_, code, root, mask);
        });
    }

    // This is Qt's connection; it is never closed here.
    xcb_connection_t* connection_;
    QList<xcb_window_t> roots_;
    QHash<int, Grab> grabs_;
};

// Where no program can grab keys system-wide (offscreen, Wayland), every registration is refused.
class RefusingHotKeys final : public HotKeys {
public:
    using HotKeys::HotKeys;
    bool registerHotKey(int, Qt::KeyboardModifiers, Qt::Key) override { return false; }
    void unregisterHotKey(int) override {}
};

} // namespace

HotKeys* createSystemHotKeys(QObject* parent)
{
    // Null without an X11 connection, in which case every registration is refused.
    if (xcb_connection_t* connection = qtX11Connection())
        return new X11HotKeys(connection, parent);
    return new RefusingHotKeys(parent);
}

} // namespace platform
