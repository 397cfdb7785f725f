/*
 * Builds a FileIdentity from stat, which follows links, so device, node and size belong to the
 * target; both file times and the realtime clock become one nanosecond count.
 */
#include "platform/FileIdentity.h"

#include <QFile>

#include <sys/stat.h>
#include <time.h>

namespace platform {

namespace {

std::int64_t nanoseconds(const timespec& time)
{
    // Seconds are widened to 64 bits before scaling: for example, 3 s and 250 ns give 3000000250.
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

std::optional<FileIdentity> fileIdentity(const QString& path)
{
    return nativeFileIdentity(QFile::encodeName(path));
}

std::optional<FileIdentity> nativeFileIdentity(const QByteArray& path)
{
    struct stat status {};
    if (path.isEmpty() || ::stat(path.constData(), &status) != 0)
        return std::nullopt;
    FileIdentity identity;
    identity.device = status.st_dev;
    identity.node = status.st_ino;
    identity.size = status.st_size;
    identity.modifiedNs = nanoseconds(status.st_mtim);
    identity.changedNs = nanoseconds(status.st_ctim);
    return identity;
}

std::int64_t fileClockNowNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

} // namespace platform
