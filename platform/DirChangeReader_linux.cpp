#include "platform/DirChangeReader.h"

#include "platform/FileIdentity.h"
#include "platform/Inotify_linux.h"
#include "platform/StopSignal.h"

#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Opens, closes and attribute changes are asked for only to tell a file that changed from one that
// was merely opened for writing: they are reported only when its size or last-write time moved.
constexpr std::uint32_t changeMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO
    | IN_OPEN | IN_CLOSE_NOWRITE | IN_ATTRIB | IN_EXCL_UNLINK;
// The root is followed when it is a link; below it links are never followed, so there are no loops.
constexpr std::uint32_t rootMask = changeMask | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t folderMask = changeMask | IN_ONLYDIR | IN_DONT_FOLLOW;

// How long the changes of a burst may gather before they are read.
constexpr int gatherMs = 5;

// How long a rename's second half may lag behind its first at the end of a drain.
constexpr int renamePairingMs = 5;

class SystemWatchOps final : public inotify::WatchOps {
public:
    SystemWatchOps(int fd, QByteArray root) : fd_(fd), root_(std::move(root)) {}

    int addWatch(const QByteArray& folder) override
    {
        const QByteArray path = root_ + folder;
        const int wd = ::inotify_add_watch(fd_, path.constData(), folder.isEmpty() ? rootMask : folderMask);
        if (wd >= 0)
            return wd;
        const int error = errno;
        if (error == ENOSPC)
            return limitReached; // the member is told, with the folders it left out
        if (!warned_ && error != ENOENT && error != ENOTDIR) {
            // Folders that cannot be watched are skipped; one word per watcher is enough.
            warned_ = true;
            qWarning("Directory watcher: cannot watch %s: %s", path.constData(), std::strerror(error));
        }
        return wd;
    }

    void removeWatch(int wd) override { ::inotify_rm_watch(fd_, wd); }

    std::vector<Entry> listFolder(const QByteArray& folder) override
    {
        std::vector<Entry> entries;
        const QByteArray path = root_ + folder;
        DIR* dir = ::opendir(path.constData());
        if (!dir)
            return entries;
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat info;
                isFolder = ::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
            }
            entries.push_back({QByteArray(name), isFolder});
        }
        ::closedir(dir);
        return entries;
    }

    std::optional<inotify::FileStamp> stamp(const QByteArray& path) override
    {
        const std::optional<platform::FileIdentity> identity = platform::nativeFileIdentity(root_ + path);
        if (!identity)
            return std::nullopt;
        return inotify::FileStamp{identity->size, identity->modifiedNs};
    }

private:
    int fd_;
    QByteArray root_;
    bool warned_ = false;
};

UnwatchedFolders unwatchedOf(inotify::DrainTranslator& translator)
{
    const inotify::Unwatched taken = translator.takeUnwatched();
    return UnwatchedFolders{QFile::decodeName(taken.first), taken.count};
}

bool waitReadable(int fd, int timeoutMs)
{
    pollfd entry{fd, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (entry.revents & POLLIN) != 0;
}

} // namespace

bool isExistingFolder(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

struct DirChangeReader::Impl {
    Impl(int descriptor, const QByteArray& root, const DirChangeOptions& options)
        : fd(descriptor), ops(descriptor, root), translator(ops, options)
    {
    }
    ~Impl() { ::close(fd); } // the system drops every watch with the descriptor

    // Reads what is queued now, and no more, so a steady stream of changes cannot keep the reader
    // from returning. False on a read error.
    bool drain(std::vector<inotify::Event>& events)
    {
        nextSince = platform::fileClockNowNs(); // what is queued after this moment is the next drain's
        int queued = 0;
        if (::ioctl(fd, FIONREAD, &queued) < 0)
            return false;
        if (queued <= 0)
            return true;
        buffer.resize(static_cast<std::size_t>(qMax(queued, 65536)));
        std::size_t got = 0;
        while (got < static_cast<std::size_t>(queued)) {
            const ssize_t n = ::read(fd, buffer.data() + got, static_cast<std::size_t>(queued) - got);
            if (n > 0) {
                got += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && errno == EAGAIN) {
                break;
            } else {
                return false;
            }
        }
        std::vector<inotify::Event> more = inotify::parseEvents(buffer.data(), got);
        events.insert(events.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        return true;
    }

    int fd;
    SystemWatchOps ops;
    inotify::DrainTranslator translator;
    std::vector<char> buffer;
    bool stopSeen = false;
    bool gone = false;
    std::int64_t since = 0;     // when the events of the coming drain began to be queued
    std::int64_t nextSince = 0;
};

DirChangeReader::DirChangeReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

DirChangeReader::~DirChangeReader() = default;

std::unique_ptr<DirChangeReader> DirChangeReader::open(const QString& rootWithSep, const DirChangeOptions& options,
                                                       const StopSignal& stop, UnwatchedFolders& unwatched)
{
    unwatched = UnwatchedFolders{};
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return nullptr;
    auto impl = std::make_unique<Impl>(fd, QFile::encodeName(rootWithSep), options);
    impl->since = platform::fileClockNowNs();
    const bool watching = impl->translator.watchTree([&stop] { return stop.isRaised(); });
    unwatched = unwatchedOf(impl->translator);
    if (!watching)
        return nullptr;
    return std::unique_ptr<DirChangeReader>(new DirChangeReader(std::move(impl)));
}

DirChangeReader::Wait DirChangeReader::wait(const StopSignal& stop, Completion& out)
{
    out.records.clear();
    out.overflowed = false;
    out.unwatched = UnwatchedFolders{};
    if (impl_->gone)
        return Wait::Failed;
    if (impl_->stopSeen)
        return Wait::Stopped;
    for (;;) {
        pollfd fds[2] = {{impl_->fd, POLLIN, 0}, {stop.fd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return Wait::Failed;
        }
        bool stopped = (fds[1].revents & POLLIN) != 0;
        if ((fds[0].revents & POLLIN) && !stopped) {
            // Changes come in bursts: letting a burst gather for a moment costs one wake-up
            // instead of one per change. Deliveries come every 50 ms anyway.
            stopped = waitReadable(stop.fd(), gatherMs);
        }
        if (fds[0].revents & POLLIN) {
            // Records first; a stop request that came with them ends the next wait, so a steady
            // stream of changes cannot hold the stop off.
            impl_->stopSeen = stopped;
            std::vector<inotify::Event> events;
            if (!impl_->drain(events))
                return Wait::Failed;
            if (!events.empty() && (events.back().mask & IN_MOVED_FROM) && waitReadable(impl_->fd, renamePairingMs)
                && !impl_->drain(events))
                return Wait::Failed;
            inotify::DrainTranslator::Result result = impl_->translator.translate(events, impl_->since);
            impl_->since = impl_->nextSince;
            out.records = std::move(result.records);
            out.overflowed = result.overflowed;
            out.unwatched = unwatchedOf(impl_->translator);
            impl_->gone = result.rootGone;
            return Wait::Records;
        }
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            return Wait::Failed;
        if (stopped)
            return Wait::Stopped;
    }
}

} // namespace platform
