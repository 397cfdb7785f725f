/*
 * Finds or makes folders only this user can enter. The runtime folder is used only when it passes
 * the lstat check; otherwise a cache subfolder is made with mode 0700 and checked the same way.
 * makeOwnerOnlyFolder creates its target, with its parents when needed, then strips the group's
 * and others' rights through an open descriptor.
 */
#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A real folder (not a link), owned by this user, that nobody else may enter or list.
bool isPrivateFolder(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // 077 masks the group and other bits; a link fails S_ISDIR because lstat does not follow it.
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

bool fail(QString* error, int code)
{
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

} // namespace

QString privateRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime.endsWith(QLatin1Char('/')) ? runtime : runtime + QLatin1Char('/');
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return {};
    const QString folder = cache + QStringLiteral("/duvarezi");
    QDir().mkpath(cache);
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return isPrivateFolder(folder) ? folder + QLatin1Char('/') : QString();
}

bool makeOwnerOnlyFolder(const QString& path, QString* error)
{
    const QString folder = QDir::cleanPath(path);
    const QByteArray name = QFile::encodeName(folder);
    // Only a missing parent (ENOENT) leads to making the parents and trying again; any other
    // failure, such as EEXIST, goes on to the open.
    if (::mkdir(name.constData(), 0700) != 0 && errno == ENOENT) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(name.constData(), 0700);
    }
    // The mode is changed on the folder opened, so that what is checked is what is changed.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fail(error, errno);
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (ok && (info.st_mode & 077) != 0)
        ok = ::fchmod(fd, info.st_mode & 07700) == 0;
    // errno is kept before close can overwrite it.
    const int code = errno;
    ::close(fd);
    return ok || fail(error, code);
}

} // namespace platform
