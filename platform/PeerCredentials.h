#pragma once
#include <QtGlobal>

#include <optional>

class QHostAddress;

namespace platform {

// One end of a TCP connection on this machine, as the accepting side sees it.
struct TcpEndpoints {
    const QHostAddress& local; // the server's address and port
    quint16 localPort;
    const QHostAddress& peer;  // the connecting socket's address and port
    quint16 peerPort;
};

// The user who owns the connecting socket of a connection made on this machine, found in the
// kernel's socket tables by its address and port; nullopt when no such socket is there (it is
// gone already, or it lives on another machine) or it has no owner any more (TIME_WAIT).
[[nodiscard]] std::optional<uint> localPeerUid(const TcpEndpoints& connection);

// The same, read from the text tables /proc/net/tcp and /proc/net/tcp6 only: the route taken when
// the kernel refuses the direct query. Reading stops at the row of the connection.
[[nodiscard]] std::optional<uint> localPeerUidFromTables(const TcpEndpoints& connection);

// The same for a connection just accepted on `descriptor`, before anything else is made of it:
// its two ends are read from the socket itself.
[[nodiscard]] std::optional<uint> acceptedPeerUid(qintptr descriptor);

// The user this process runs as.
[[nodiscard]] uint currentUid();

} // namespace platform
