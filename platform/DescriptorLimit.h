#pragma once
#include <QtGlobal>

namespace platform {

// True when `descriptor` is among the last `reserve` descriptors this process may have open (the
// system hands out the lowest free number first, so a high number means few are left). A server
// that keeps taking connections then would leave none for the rest of the program.
[[nodiscard]] bool nearDescriptorLimit(qintptr descriptor, int reserve);

} // namespace platform
