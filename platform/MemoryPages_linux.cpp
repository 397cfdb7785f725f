#include "platform/MemoryPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it, and the pages fault in as ever
#endif

namespace platform {

void backWithMemory(const void* begin, std::size_t length)
{
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    if (page == 0 || length == 0)
        return;
    const auto first = reinterpret_cast<std::uintptr_t>(begin);
    const auto start = (first + page - 1) & ~(page - 1);
    const auto end = (first + length) & ~(page - 1);
    // Populating for writing leaves what pages already hold as it is.
    if (end > start)
        (void)::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

} // namespace platform
