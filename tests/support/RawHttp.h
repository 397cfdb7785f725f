#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <future>
#include <optional>

// What a server sent back on one connection, read until the server closed it.
struct RawResponse {
    QString error;            // empty when a well-formed reply arrived and the server closed
    int status = 0;
    QByteArray statusLine;
    QList<QPair<QByteArray, QByteArray>> headers; // in the order sent
    QByteArray body;          // everything after the header block
    QByteArray raw;
    int connectRetries = -1;  // how often the connection's opening was sent again (a dropped SYN); -1: unknown

    [[nodiscard]] bool ok() const { return error.isEmpty(); }
    // A header's value ignoring the case of its name; nullopt when it was not sent.
    [[nodiscard]] std::optional<QByteArray> header(const QByteArray& name) const;
    [[nodiscard]] int headerCount(const QByteArray& name) const;
};

// Plain HTTP over 127.0.0.1, byte for byte, for tests of servers that run on the test's own
// thread: the exchange runs on a thread of its own while the caller keeps the event loop going.
class RawHttp {
public:
    // Sends `request` exactly as given and reads until the server closes the connection.
    [[nodiscard]] static RawResponse exchange(quint16 port, const QByteArray& request, int timeoutMs = 5000);

    // The same, started in the background; the caller spins the event loop until it is ready.
    [[nodiscard]] static std::future<RawResponse> start(quint16 port, const QByteArray& request, int timeoutMs = 5000);

    // A request with "Host: 127.0.0.1:<port>", the extra header lines (each "Name: value"), and
    // Content-Length when there is a body (or when `forceLength`).
    [[nodiscard]] static QByteArray request(const QByteArray& method, const QByteArray& target, quint16 port,
                                            const QList<QByteArray>& headerLines = {}, const QByteArray& body = {},
                                            bool forceLength = false);

    // Waits for a background exchange while the event loop runs; the response, or one whose error
    // says that it timed out.
    [[nodiscard]] static RawResponse wait(std::future<RawResponse>& pending, int timeoutMs = 10000);
};
