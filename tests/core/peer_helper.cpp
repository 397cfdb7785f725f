// The hostile side of the local server's tests, as a process of its own (plain POSIX, no Qt):
//
//   peer_helper as <uid> <gid> <port> <request file>
//       becomes that user (when it is not already), connects to 127.0.0.1:<port>, sends the file's
//       bytes and prints everything the server sends back until it closes (at most 10 s).
//   peer_helper trickle <port> <count> <interval ms> <duration ms>
//       opens <count> connections at once and sends each one byte of a never-ending request head
//       every <interval ms>, for <duration ms>; then prints
//       "opened=N closed=N overdue=N" - connections made, connections the server closed, and
//       connections still open at the end that were made more than 3 s before it.
//   peer_helper crowd <uid> <gid> <port> <count>
//       becomes that user and holds <count> slow connections: each sends one byte of a request
//       head every 100 ms, and one the server closes is opened again at once. Prints "ready" once
//       <count> connections were made and the storm has gone on for a second (long enough for a
//       server to have seen it at its full rate), runs until its standard input ends (at most
//       120 s), then prints "connections=N" - connections made in all.
#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int fail(const char* what)
{
    std::fprintf(stderr, "peer_helper: %s: %s\n", what, std::strerror(errno));
    return 2;
}

bool becomeUser(uid_t uid, gid_t gid)
{
    return ::getuid() == uid || (::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0);
}

// Room for every connection of a storm, whatever limit this process was given.
void raiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

int runAs(uid_t uid, gid_t gid, int port, const char* requestFile)
{
    std::string request;
    if (FILE* file = std::fopen(requestFile, "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            request.append(buffer, n);
        std::fclose(file);
    } else {
        return fail("request file");
    }
    if (!becomeUser(uid, gid))
        return fail("dropping to the other user");
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fail("connect");
    size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break; // the server may answer and close before taking everything
        sent += size_t(n);
    }
    const auto end = Clock::now() + std::chrono::seconds(10);
    char buffer[4096];
    while (Clock::now() < end) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 100) <= 0)
            continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        std::fwrite(buffer, 1, size_t(n), stdout);
    }
    ::close(fd);
    return 0;
}

int trickle(int port, int count, int intervalMs, int durationMs)
{
    raiseDescriptorLimit();
    const std::string head = "GET /getvalue HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nX-Slow: ";
    struct Connection {
        int fd = -1;
        bool connected = false;
        bool closed = false;
        size_t sent = 0;
        Clock::time_point since;
    };
    std::vector<Connection> connections(static_cast<size_t>(count));
    const sockaddr_in address = loopback(port);
    for (Connection& c : connections) {
        c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (c.fd < 0)
            return fail("socket");
        ::connect(c.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    const auto start = Clock::now();
    const auto end = start + std::chrono::milliseconds(durationMs);
    auto nextByte = start;
    std::vector<pollfd> entries(connections.size());
    while (Clock::now() < end) {
        for (size_t i = 0; i < connections.size(); ++i) {
            const Connection& c = connections[i];
            entries[i] = {c.closed ? -1 : c.fd, short(c.connected ? POLLIN : (POLLOUT | POLLIN)), 0};
        }
        ::poll(entries.data(), entries.size(), 20);
        const auto now = Clock::now();
        for (size_t i = 0; i < connections.size(); ++i) {
            Connection& c = connections[i];
            if (c.closed)
                continue;
            if (!c.connected && (entries[i].revents & POLLOUT)) {
                int error = 0;
                socklen_t size = sizeof error;
                ::getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &size);
                if (error == 0) {
                    c.connected = true;
                    c.since = now;
                } else {
                    c.closed = true; // refused: counted as never opened
                    continue;
                }
            }
            if (c.connected && (entries[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buffer[512];
                const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
                if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)))
                    c.closed = true;
            }
        }
        if (now >= nextByte) {
            nextByte = now + std::chrono::milliseconds(intervalMs);
            for (Connection& c : connections) {
                if (!c.connected || c.closed)
                    continue;
                const char byte = c.sent < head.size() ? head[c.sent] : 'a';
                if (::send(c.fd, &byte, 1, MSG_NOSIGNAL) == 1)
                    ++c.sent;
                else if (errno != EAGAIN && errno != EWOULDBLOCK)
                    c.closed = true;
            }
        }
    }
    const auto finish = Clock::now();
    int opened = 0;
    int closed = 0;
    int overdue = 0;
    for (const Connection& c : connections) {
        if (c.connected) {
            ++opened;
            if (c.closed)
                ++closed;
            else if (finish - c.since > std::chrono::seconds(3))
                ++overdue;
        }
        ::close(c.fd);
    }
    std::printf("opened=%d closed=%d overdue=%d\n", opened, closed, overdue);
    return 0;
}

int crowd(uid_t uid, gid_t gid, int port, int count)
{
    raiseDescriptorLimit(); // while still allowed to raise the hard limit
    if (!becomeUser(uid, gid))
        return fail("dropping to the other user");
    const std::string head = "GET /getvalue HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nX-Slow: ";
    const sockaddr_in address = loopback(port);
    struct Connection {
        int fd = -1;
        bool connected = false;
        size_t sent = 0;
    };
    long made = 0;
    const auto open = [&](Connection& c) {
        c = Connection{};
        c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (c.fd >= 0)
            ::connect(c.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    };
    std::vector<Connection> connections(static_cast<size_t>(count));
    for (Connection& c : connections)
        open(c);
    // The last entry watches standard input: its end ends the storm.
    std::vector<pollfd> entries(connections.size() + 1);
    bool ready = false;
    const auto start = Clock::now();
    auto nextByte = start;
    bool inputOpen = true;
    while (inputOpen && Clock::now() - start < std::chrono::seconds(120)) {
        for (size_t i = 0; i < connections.size(); ++i) {
            const Connection& c = connections[i];
            entries[i] = {c.fd, short(c.connected ? POLLIN : POLLOUT), 0};
        }
        entries.back() = {STDIN_FILENO, POLLIN, 0};
        ::poll(entries.data(), entries.size(), 20);
        if (entries.back().revents & (POLLIN | POLLHUP)) {
            char buffer[64];
            inputOpen = ::read(STDIN_FILENO, buffer, sizeof buffer) > 0;
        }
        for (size_t i = 0; i < connections.size(); ++i) {
            Connection& c = connections[i];
            bool closed = c.fd < 0;
            if (!closed && !c.connected && (entries[i].revents & (POLLOUT | POLLERR | POLLHUP))) {
                int error = 0;
                socklen_t size = sizeof error;
                ::getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &size);
                c.connected = error == 0;
                closed = error != 0;
                made += c.connected ? 1 : 0;
            } else if (!closed && c.connected && (entries[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buffer[512];
                const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
                closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
            }
            if (closed) {
                ::close(c.fd);
                open(c);
            }
        }
        if (!ready && made >= count && Clock::now() - start >= std::chrono::seconds(1)) {
            ready = true;
            std::printf("ready\n");
            std::fflush(stdout);
        }
        const auto now = Clock::now();
        if (now >= nextByte) {
            nextByte = now + std::chrono::milliseconds(100);
            for (Connection& c : connections) {
                if (!c.connected)
                    continue;
                const char byte = c.sent < head.size() ? head[c.sent] : 'a';
                if (::send(c.fd, &byte, 1, MSG_NOSIGNAL) == 1)
                    ++c.sent;
            }
        }
    }
    for (const Connection& c : connections)
        ::close(c.fd);
    std::printf("connections=%ld\n", made);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 6 && std::strcmp(argv[1], "as") == 0)
        return runAs(uid_t(std::atoi(argv[2])), gid_t(std::atoi(argv[3])), std::atoi(argv[4]), argv[5]);
    if (argc == 6 && std::strcmp(argv[1], "trickle") == 0)
        return trickle(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    if (argc == 6 && std::strcmp(argv[1], "crowd") == 0)
        return crowd(uid_t(std::atoi(argv[2])), gid_t(std::atoi(argv[3])), std::atoi(argv[4]), std::atoi(argv[5]));
    std::fprintf(stderr, "usage: peer_helper as UID GID PORT FILE | trickle PORT COUNT INTERVAL_MS DURATION_MS"
                         " | crowd UID GID PORT COUNT\n");
    return 1;
}
