/*
 * Writes a file whole or not at all: a new file with an unguessable name is made beside the
 * target, filled, synced and closed, then renamed over the target. Both public functions share
 * replaceWhole and differ only in the mode given to open, which the umask lowers further. Every
 * failing step unlinks the temporary and turns the saved errno into a message through fail.
 */
#include "platform/SecretFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Always returns false, so callers can return its result directly; with a null error only that
// result reports the failure.
bool fail(QString* error, int code)
{
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

// Creates a new file beside `path` under a name nobody can guess; -1 with errno set.
int createTemporary(const QString& path, QByteArray& name, mode_t mode)
{
    const QFileInfo info(path);
    // Keeping the temporary in the target's own folder lets the final rename stay within one file
    // system; for "/home/a/keys" the stem is "/home/a/.keys.tmp-", followed by a random number in
    // base 36.
    const QString stem = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".tmp-");
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = QFile::encodeName(stem + QString::number(QRandomGenerator::system()->generate64(), 36));
        // O_EXCL with O_NOFOLLOW makes open fail on any existing name or link instead of using it;
        // only EEXIST leads to another name, and any other error returns -1 at once.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    // All 16 random names were taken.
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        // A write interrupted before it stored anything is simply tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets ENOSPC, so the caller always has a reason in errno.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        written += n;
    }
    // A full disk may show itself only when the data is stored.
    return ::fsync(fd) == 0;
}

bool replaceWhole(const QString& path, const QByteArray& bytes, mode_t mode, QString* error)
{
    QByteArray temporary;
    const int fd = createTemporary(path, temporary, mode);
    if (fd < 0)
        return fail(error, errno);
    if (!writeAll(fd, bytes)) {
        // errno is saved first because close and unlink may overwrite it.
        const int code = errno;
        ::close(fd);
        ::unlink(temporary.constData());
        return fail(error, code);
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.constData());
        return fail(error, code);
    }
    // rename() replaces a file or a link at the target itself and never follows the link.
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        const int code = errno;
        ::unlink(temporary.constData());
        return fail(error, code);
    }
    return true;
}

} // namespace

bool writeSecretFile(const QString& path, const QByteArray& bytes, QString* error)
{
    return replaceWhole(path, bytes, 0600, error);
}

bool writeFileWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    return replaceWhole(path, bytes, 0666, error);
}

} // namespace platform
