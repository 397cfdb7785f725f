#pragma once

namespace platform {

// Lets the C library read the machine's time zone once instead of at every local-time
// conversion: with no zone named in the environment it checks the default zone file again each
// time, and a window that compares file times converts thousands of times a second. When the
// environment names no zone, the machine's default file is named; a zone named there is left as
// it is. A change of the machine's zone then takes effect at the next start. Call it before any
// thread is started: the environment is not safe to change while another thread reads it.
void pinLocalTimeZone();

} // namespace platform
