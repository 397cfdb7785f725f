#include "platform/LocalTimeZone.h"

#include <cstdlib>
#include <ctime>

namespace platform {

void pinLocalTimeZone()
{
    // An empty TZ means UTC to the C library: only a missing one is the machine's default.
    if (std::getenv("TZ") != nullptr)
        return;
    // The leading colon names a zone file; the C library skips reading a TZ it has read before.
    if (::setenv("TZ", ":/etc/localtime", 0) == 0)
        ::tzset();
}

} // namespace platform
