/*
 * Compares a descriptor with the soft open-file limit; an unreadable or unlimited limit never
 * counts as near.
 */
#include "platform/DescriptorLimit.h"

#include <sys/resource.h>

namespace platform {

bool nearDescriptorLimit(qintptr descriptor, int reserve)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return false;
    // Limit 1024, reserve 16: descriptor 1008 and above count as near.
    return rlim_t(descriptor) + rlim_t(reserve) >= limit.rlim_cur;
}

} // namespace platform
