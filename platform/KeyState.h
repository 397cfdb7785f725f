#pragma once
#include <Qt>

#include <optional>

namespace platform {

// Whether the key is down now, as the keyboard tells it, whatever window has the focus. The key
// events a program gets do not say it reliably: under X11 a held key arrives as pairs of release
// and press, which Qt marks as repeats only when both are already queued. nullopt where the
// platform cannot tell (offscreen, Wayland), and for keys it does not know.
[[nodiscard]] std::optional<bool> isKeyDown(Qt::Key key);

} // namespace platform
