#include "platform/DirChangeReader.h"

#include "platform/Inotify_linux.h"
#include "platform/StopSignal.h"

#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A file closed after writing, or given other attributes, is reported only when its size or
// last-write time moved. Opens and closes after reading are not asked for: a program reading the
// whole tree (a search, a build) would flood the queue with events that never tell a change.
constexpr std::uint32_t changeMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO
    | IN_ATTRIB | IN_EXCL_UNLINK;
// The root is followed when it is a link; below it links are never followed, so there are no loops.
constexpr std::uint32_t rootMask = changeMask | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t folderMask = changeMask | IN_ONLYDIR | IN_DONT_FOLLOW;

// One read takes up to this much of the system's queue: a storm's queue (16,384 events of 32 bytes
// by default) in two reads.
constexpr std::size_t readBytes = 256 * 1024;

// The reading thread's pause after a read: at most five hundred wake-ups a second.
constexpr std::chrono::milliseconds readPause(2);

// The largest event the system hands out.
constexpr std::size_t maxEventBytes = sizeof(inotify_event) + NAME_MAX + 1;

// How long the changes of a burst may gather before they are translated: one wake-up of the
// translating thread for a burst instead of one per change. The reading thread keeps the system's
// queue empty meanwhile; deliveries come every 50 ms anyway.
constexpr std::chrono::milliseconds gather(10);

// How long a rename's second half may lag behind its first at the end of a drain.
constexpr std::chrono::milliseconds renamePairing(5);

// How the reading thread ended.
enum class Ended { No, Stopped, Failed };

inotify::FileStamp stampOf(const struct stat& info)
{
    return inotify::FileStamp{info.st_size, std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                              S_ISDIR(info.st_mode)};
}

class SystemWatchOps final : public inotify::WatchOps {
public:
    // No descriptor of the watched folder is kept open: it would hold back the system's word that
    // the folder was removed until it is closed.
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
            std::optional<inotify::FileStamp> stamp;
            struct stat info;
            // Links followed, as stamp() does.
            if (!isFolder && ::fstatat(::dirfd(dir), name, &info, 0) == 0)
                stamp = stampOf(info);
            entries.push_back({QByteArray(name), isFolder, stamp});
        }
        ::closedir(dir);
        return entries;
    }

    std::optional<inotify::FileStamp> stamp(const QByteArray& path) override
    {
        // Not platform::fileIdentity: whether the name leads to a folder counts too.
        struct stat info;
        if (::stat((root_ + path).constData(), &info) != 0)
            return std::nullopt;
        return stampOf(info);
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

} // namespace

bool isExistingFolder(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

struct DirChangeReader::Impl {
    Impl(int descriptor, int quit, const QByteArray& root, const DirChangeOptions& options, const StopSignal& stopSignal)
        : fd(descriptor), quitFd(quit), stop(stopSignal), maxHeld(options.maxHeldBytes), ops(descriptor, root),
          translator(ops, options)
    {
    }
    ~Impl()
    {
        if (reading.joinable()) {
            {
                std::lock_guard guard(mutex);
                quitting = true;
            }
            roomMade.notify_all();
            const std::uint64_t one = 1;
            while (::write(quitFd, &one, sizeof one) < 0 && errno == EINTR) {
            }
            reading.join();
        }
        ::close(fd); // the system drops every watch with the descriptor
        ::close(quitFd);
    }

    // The reading thread: takes whatever the system queued the moment it is woken, and does
    // nothing else, so the system's queue stays short however long the records take to hand on.
    void readAll()
    {
        std::vector<char> chunk(readBytes);
        pollfd fds[3] = {{fd, POLLIN, 0}, {stop.fd(), POLLIN, 0}, {quitFd, POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 3, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return end(Ended::Failed);
            }
            if (fds[2].revents & POLLIN)
                return;
            if (fds[0].revents & POLLIN) {
                if (!readQueued(chunk))
                    return end(Ended::Failed);
            } else if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                return end(Ended::Failed);
            }
            // Checked after the read, so a steady stream of changes cannot hold the stop off, and
            // what was read before it is still handed on.
            if (fds[1].revents & POLLIN)
                return end(Ended::Stopped);
            if (fds[0].revents & POLLIN) {
                // A read takes what came since the last one: a change alone wakes this thread,
                // every change of a storm would. A pause after the read lets a storm's changes come
                // in hundreds per wake-up; the system queues 16,384 of them, tens of milliseconds
                // of the fastest storm.
                pollfd ends[2] = {fds[1], fds[2]};
                (void)::poll(ends, 2, int(readPause.count()));
            }
        }
    }

    // Reads what the system has queued; false on a read error. A read that did not fill the chunk
    // took everything: the next look is the wait, not a read that finds nothing.
    bool readQueued(std::vector<char>& chunk)
    {
        for (;;) {
            const ssize_t n = ::read(fd, chunk.data(), chunk.size());
            if (n > 0) {
                if (!hold(chunk.data(), static_cast<std::size_t>(n)))
                    return true; // quitting
                if (static_cast<std::size_t>(n) < chunk.size() - maxEventBytes)
                    return true;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && errno == EAGAIN) {
                return true;
            } else {
                return false;
            }
        }
    }

    // False when the reader is being destroyed meanwhile.
    bool hold(const char* data, std::size_t size)
    {
        bool first;
        {
            std::unique_lock guard(mutex);
            roomMade.wait(guard, [this] { return quitting || held.size() < maxHeld; });
            if (quitting)
                return false;
            first = held.empty();
            held.insert(held.end(), data, data + size);
        }
        if (first)
            arrived.notify_one();
        return true;
    }

    void end(Ended how)
    {
        {
            std::lock_guard guard(mutex);
            ended = how;
        }
        arrived.notify_one();
    }

    // Waits up to `deadline` (none: without end) until bytes are held or the reading ended, and
    // appends what is held to `bytes`. What the reading ended with, if it did.
    Ended take(std::vector<char>& bytes, std::optional<std::chrono::steady_clock::time_point> deadline)
    {
        std::unique_lock guard(mutex);
        const auto ready = [this] { return !held.empty() || ended != Ended::No; };
        if (deadline)
            arrived.wait_until(guard, *deadline, ready);
        else
            arrived.wait(guard, ready);
        if (bytes.empty())
            bytes.swap(held);
        else
            bytes.insert(bytes.end(), held.begin(), held.end());
        held.clear();
        const Ended how = ended;
        guard.unlock();
        roomMade.notify_one();
        return how;
    }

    int fd;
    int quitFd;
    const StopSignal& stop;
    const std::size_t maxHeld;
    SystemWatchOps ops;
    inotify::DrainTranslator translator;
    std::thread reading;

    // Shared by the reading thread and the waiting one.
    std::mutex mutex;
    std::condition_variable arrived;  // bytes held, or the reading ended
    std::condition_variable roomMade; // bytes taken, or quitting
    std::vector<char> held;
    Ended ended = Ended::No;
    bool quitting = false;

    // The waiting thread's own.
    std::vector<char> bytes;
    bool done = false; // Stopped or Failed was reported, or the folder is gone
    Wait last = Wait::Failed;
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
    const int quit = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (quit < 0) {
        ::close(fd);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>(fd, quit, QFile::encodeName(rootWithSep), options, stop);
    const bool watching = impl->translator.watchTree([&stop] { return stop.isRaised(); });
    unwatched = unwatchedOf(impl->translator);
    if (!watching)
        return nullptr;
    try {
        Impl* self = impl.get();
        impl->reading = std::thread([self] { self->readAll(); });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return std::unique_ptr<DirChangeReader>(new DirChangeReader(std::move(impl)));
}

DirChangeReader::Wait DirChangeReader::wait(Completion& out)
{
    out.records.clear();
    out.overflowed = false;
    out.unwatched = UnwatchedFolders{};
    out.notFolders.clear();
    Impl& impl = *impl_;
    if (impl.done)
        return impl.last;
    impl.bytes.clear();
    Ended ended = impl.take(impl.bytes, std::nullopt);
    if (ended == Ended::No) {
        std::this_thread::sleep_for(gather);
        ended = impl.take(impl.bytes, std::chrono::steady_clock::now());
    }
    std::vector<inotify::Event> events = inotify::parseEvents(impl.bytes.data(), impl.bytes.size());
    if (!events.empty() && (events.back().mask & IN_MOVED_FROM) && ended == Ended::No) {
        // The second half of a rename comes at once, as a rule: wait a moment for it, so the pair
        // is one rename and not a removal and an addition.
        const std::size_t before = impl.bytes.size();
        ended = impl.take(impl.bytes, std::chrono::steady_clock::now() + renamePairing);
        std::vector<inotify::Event> more = inotify::parseEvents(impl.bytes.data() + before, impl.bytes.size() - before);
        events.insert(events.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    if (ended != Ended::No) {
        impl.done = true;
        impl.last = ended == Ended::Stopped ? Wait::Stopped : Wait::Failed;
    }
    if (events.empty())
        return ended == Ended::Stopped ? Wait::Stopped : ended == Ended::Failed ? Wait::Failed : Wait::Records;
    inotify::DrainTranslator::Result result = impl.translator.translate(events);
    out.records = std::move(result.records);
    out.overflowed = result.overflowed;
    out.notFolders = std::move(result.notFolders);
    out.unwatched = unwatchedOf(impl.translator);
    if (result.rootGone) {
        impl.done = true;
        impl.last = Wait::Failed;
    }
    return Wait::Records;
}

} // namespace platform
