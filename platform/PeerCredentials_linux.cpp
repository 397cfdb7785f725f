#include "platform/PeerCredentials.h"

#include <QHostAddress>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace platform {

namespace {

using AddressBytes = std::array<unsigned char, 16>;

// An address as the kernel keeps it: IPv4 in the first four bytes (network order), IPv6 whole.
struct KernelAddress {
    int family = AF_UNSPEC;
    AddressBytes bytes{};
};

KernelAddress kernelAddress(const QHostAddress& address)
{
    KernelAddress result;
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4); // also for "::ffff:a.b.c.d"
    if (isV4) {
        result.family = AF_INET;
        const quint32 network = htonl(v4);
        std::memcpy(result.bytes.data(), &network, sizeof network);
    } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        result.family = AF_INET6;
        const Q_IPV6ADDR v6 = address.toIPv6Address();
        std::memcpy(result.bytes.data(), v6.c, 16);
    }
    return result;
}

// The same IPv4 address written the way a dual-stack socket holds it: ::ffff:a.b.c.d.
KernelAddress mapped(const KernelAddress& v4)
{
    KernelAddress result;
    result.family = AF_INET6;
    result.bytes[10] = 0xff;
    result.bytes[11] = 0xff;
    std::memcpy(result.bytes.data() + 12, v4.bytes.data(), 4);
    return result;
}

enum class Lookup { Found, NotFound, Unavailable };

// One netlink socket per thread for the life of the thread: under descriptor pressure the
// lookup must not be the one that fails for want of a descriptor.
class DiagSocket {
public:
    DiagSocket() = default;
    ~DiagSocket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    DiagSocket(const DiagSocket&) = delete;
    DiagSocket& operator=(const DiagSocket&) = delete;
    // The socket, opened again when an earlier attempt found no descriptor free; -1 when none.
    [[nodiscard]] int fd()
    {
        if (fd_ < 0) {
            fd_ = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
            if (fd_ >= 0) {
                const timeval wait{1, 0};
                ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            }
        }
        return fd_;
    }

private:
    int fd_ = -1;
};

// Asks the kernel for the one socket bound to peer:peerPort and connected to local:localPort. An
// exact query: the kernel looks the socket up by its address pair instead of listing the table.
Lookup queryKernel(const KernelAddress& peer, quint16 peerPort, const KernelAddress& local, quint16 localPort,
                   uint& uid)
{
    thread_local DiagSocket socket;
    if (socket.fd() < 0)
        return Lookup::Unavailable;

    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = std::uint8_t(peer.family);
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0u;
    message.request.id.idiag_sport = htons(peerPort);
    message.request.id.idiag_dport = htons(localPort);
    std::memcpy(message.request.id.idiag_src, peer.bytes.data(), 16);
    std::memcpy(message.request.id.idiag_dst, local.bytes.data(), 16);
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    ssize_t sent;
    do {
        sent = ::sendto(socket.fd(), &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel);
    } while (sent < 0 && errno == EINTR);
    if (sent != ssize_t(sizeof message))
        return Lookup::Unavailable;

    alignas(nlmsghdr) char reply[8192];
    ssize_t received;
    do {
        received = ::recv(socket.fd(), reply, sizeof reply, 0);
    } while (received < 0 && errno == EINTR);
    if (received <= 0)
        return Lookup::Unavailable;

    int left = int(received);
    for (auto* header = reinterpret_cast<nlmsghdr*>(reply); NLMSG_OK(header, left); header = NLMSG_NEXT(header, left)) {
        if (header->nlmsg_type == NLMSG_ERROR) {
            const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
            return error->error == -ENOENT ? Lookup::NotFound : Lookup::Unavailable;
        }
        if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY)
            continue;
        const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
        // Without a connected socket the kernel may answer with a listener on that port: not ours.
        // A socket in TIME_WAIT has lost its owner and is reported as root's.
        if (found->idiag_state == TCP_LISTEN || found->idiag_state == TCP_TIME_WAIT
            || ntohs(found->id.idiag_sport) != peerPort
            || ntohs(found->id.idiag_dport) != localPort)
            return Lookup::NotFound;
        uid = found->idiag_uid;
        return Lookup::Found;
    }
    return Lookup::Unavailable;
}

// "AAAAAAAA:PPPP" as /proc/net/tcp prints an IPv4 end, "A{32}:PPPP" as /proc/net/tcp6 does: each
// 32-bit word of the address as the kernel holds it, in hexadecimal, then the port.
QByteArray tableEndpoint(const KernelAddress& address, quint16 port)
{
    QByteArray text;
    const int words = address.family == AF_INET ? 1 : 4;
    char buffer[16];
    for (int i = 0; i < words; ++i) {
        std::uint32_t word;
        std::memcpy(&word, address.bytes.data() + 4 * i, sizeof word);
        std::snprintf(buffer, sizeof buffer, "%08X", unsigned(word));
        text += buffer;
    }
    std::snprintf(buffer, sizeof buffer, ":%04X", unsigned(port));
    return text + buffer;
}

// The owner of the row whose local end is `self` and whose remote end is `other`; rows are only
// compared until that one is found.
std::optional<uint> searchTable(const char* table, const QByteArray& self, const QByteArray& other)
{
    FILE* file = std::fopen(table, "re");
    if (!file)
        return std::nullopt;
    const QByteArray key = ' ' + self + ' ' + other + ' ';
    std::optional<uint> owner;
    char* line = nullptr;
    size_t capacity = 0;
    while (::getline(&line, &capacity, file) > 0) {
        const char* row = std::strstr(line, key.constData());
        if (!row)
            continue;
        // After the two ends: state, tx:rx queues, timer, retransmits, then the owner.
        const char* field = row + key.size();
        for (int skip = 0; skip < 4 && field; ++skip) {
            field = std::strchr(field, ' ');
            while (field && *field == ' ')
                ++field;
        }
        // 0A: a listener; 06: TIME_WAIT, whose owner shows as root.
        const char* state = row + key.size();
        if (field && std::strncmp(state, "0A ", 3) != 0 && std::strncmp(state, "06 ", 3) != 0) {
            char* end = nullptr;
            const unsigned long value = std::strtoul(field, &end, 10);
            if (end != field)
                owner = uint(value);
        }
        break;
    }
    std::free(line);
    std::fclose(file);
    return owner;
}

} // namespace

std::optional<uint> localPeerUidFromTables(const TcpEndpoints& connection)
{
    const KernelAddress peer = kernelAddress(connection.peer);
    const KernelAddress local = kernelAddress(connection.local);
    if (peer.family == AF_UNSPEC || local.family != peer.family)
        return std::nullopt;
    if (peer.family == AF_INET) {
        if (auto owner = searchTable("/proc/net/tcp", tableEndpoint(peer, connection.peerPort),
                                     tableEndpoint(local, connection.localPort)))
            return owner;
        return searchTable("/proc/net/tcp6", tableEndpoint(mapped(peer), connection.peerPort),
                           tableEndpoint(mapped(local), connection.localPort));
    }
    return searchTable("/proc/net/tcp6", tableEndpoint(peer, connection.peerPort),
                       tableEndpoint(local, connection.localPort));
}

std::optional<uint> localPeerUid(const TcpEndpoints& connection)
{
    const KernelAddress peer = kernelAddress(connection.peer);
    const KernelAddress local = kernelAddress(connection.local);
    if (peer.family == AF_UNSPEC || local.family != peer.family)
        return std::nullopt;
    uint uid = 0;
    Lookup result = queryKernel(peer, connection.peerPort, local, connection.localPort, uid);
    if (result == Lookup::NotFound && peer.family == AF_INET)
        result = queryKernel(mapped(peer), connection.peerPort, mapped(local), connection.localPort, uid);
    if (result == Lookup::Found)
        return uid;
    if (result == Lookup::NotFound)
        return std::nullopt;
    return localPeerUidFromTables(connection);
}

std::optional<uint> acceptedPeerUid(qintptr descriptor)
{
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t localSize = sizeof local;
    socklen_t peerSize = sizeof peer;
    if (::getsockname(int(descriptor), reinterpret_cast<sockaddr*>(&local), &localSize) != 0
        || ::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
        return std::nullopt;
    quint16 localPort = 0;
    quint16 peerPort = 0;
    const QHostAddress localAddress(reinterpret_cast<const sockaddr*>(&local));
    const QHostAddress peerAddress(reinterpret_cast<const sockaddr*>(&peer));
    if (local.ss_family == AF_INET && peer.ss_family == AF_INET) {
        localPort = ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
        peerPort = ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
    } else if (local.ss_family == AF_INET6 && peer.ss_family == AF_INET6) {
        localPort = ntohs(reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port);
        peerPort = ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
    } else {
        return std::nullopt;
    }
    return localPeerUid({localAddress, localPort, peerAddress, peerPort});
}

uint currentUid()
{
    return uint(::getuid());
}

} // namespace platform
