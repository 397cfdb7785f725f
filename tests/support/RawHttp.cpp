#include "tests/support/RawHttp.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTest>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

// Splits at the first blank line; header lines are split on '\n' and trimmed, which also removes
// the '\r' at the end of each. A malformed part stops parsing with error set, leaving later fields
// at their defaults while raw is always filled.
RawResponse parse(const QByteArray& raw)
{
    RawResponse response;
    response.raw = raw;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0) {
        // For example, "HTTP/1.1 200 OK\r\nA: b" has no blank line and gives this error for 21
        // bytes.
        response.error = QStringLiteral("no complete header block in %1 bytes").arg(raw.size());
        return response;
    }
    const QList<QByteArray> lines = raw.left(end).split('\n');
    response.statusLine = lines.first().trimmed();
    const QList<QByteArray> parts = response.statusLine.split(' ');
    // "HTTP/1.1 200 OK" splits into three parts, and parts[1] is the code; a code that is not a
    // number gives status 0 through toInt.
    if (parts.size() < 2 || !parts[0].startsWith("HTTP/1.")) {
        response.error = QStringLiteral("bad status line: ") + QString::fromLatin1(response.statusLine);
        return response;
    }
    response.status = parts[1].toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // colon <= 0 rejects lines without a colon and lines that begin with one, whose name would
        // be empty.
        if (colon <= 0) {
            response.error = QStringLiteral("bad header line: ") + QString::fromLatin1(line);
            return response;
        }
        // The value is trimmed of surrounding whitespace; duplicate names are kept in order, and
        // headerCount relies on that.
        response.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    // The body is everything after the four-byte separator, whatever Content-Length says.
    response.body = raw.mid(end + 4);
    return response;
}

// A full queue of connections drops a new one's opening; the kernel sends it again a second later,
// however fast the machine is.
int connectRetries(const QTcpSocket& socket)
{
    // tcpi_total_retrans counts the segments resent over the connection's life; read right after
    // connecting, it can only count resent openings.
    tcp_info info{};
    socklen_t size = sizeof info;
    // -1 when the option cannot be read, which the response reports as unknown.
    if (::getsockopt(int(socket.socketDescriptor()), IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return -1;
    return int(info.tcpi_total_retrans);
}

} // namespace

std::optional<QByteArray> RawResponse::header(const QByteArray& name) const
{
    // Linear scan that returns the first match in the order sent; only headerCount sees later
    // duplicates.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

int RawResponse::headerCount(const QByteArray& name) const
{
    int count = 0;
    for (const auto& entry : headers)
        count += entry.first.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return count;
}

RawResponse RawHttp::exchange(quint16 port, const QByteArray& request, int timeoutMs)
{
    QTcpSocket socket;
    QDeadlineTimer deadline(timeoutMs);
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    // Every wait takes what is left of one deadline, so a slow connect leaves less time for
    // reading.
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        RawResponse failed;
        failed.error = QStringLiteral("cannot connect: ") + socket.errorString();
        return failed;
    }
    // Read before writing, so only the connection's opening can have been sent again.
    const int retries = connectRetries(socket);
    socket.write(request);
    while (socket.bytesToWrite() > 0 && !deadline.hasExpired())
        socket.waitForBytesWritten(int(qMax<qint64>(deadline.remainingTime(), 1)));
    QByteArray raw;
    // Loops until the peer closes, which takes the socket out of ConnectedState, or until the
    // deadline passes; readAll after each wait collects what arrived.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1)));
        raw += socket.readAll();
    }
    // Collects bytes that arrived together with the close.
    raw += socket.readAll();
    RawResponse response = parse(raw);
    response.connectRetries = retries;
    // Only a well-formed reply gets this error, so a parse error wins; a server that keeps the
    // connection open fails only after the whole timeout.
    if (response.ok() && socket.state() == QAbstractSocket::ConnectedState)
        response.error = QStringLiteral("the server did not close the connection");
    return response;
}

std::future<RawResponse> RawHttp::start(quint16 port, const QByteArray& request, int timeoutMs)
{
    // The request and its parameters are captured by value because the thread can outlive the
    // caller's arguments; launch::async forces a new thread.
    return std::async(std::launch::async, [port, request, timeoutMs] { return exchange(port, request, timeoutMs); });
}

QByteArray RawHttp::request(const QByteArray& method, const QByteArray& target, quint16 port,
                            const QList<QByteArray>& headerLines, const QByteArray& body, bool forceLength)
{
    QByteArray out = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    for (const QByteArray& line : headerLines)
        out += line + "\r\n";
    // forceLength lets a test send "Content-Length: 0" with an empty body.
    if (!body.isEmpty() || forceLength)
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return out + "\r\n" + body;
}

RawResponse RawHttp::wait(std::future<RawResponse>& pending, int timeoutMs)
{
    // qWaitFor processes events between checks, which lets a server on this thread answer;
    // wait_for with zero seconds only tests whether the future is ready.
    const bool ready = QTest::qWaitFor(
        [&] { return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, timeoutMs);
    // On a timeout the future is left pending with the caller.
    if (!ready) {
        RawResponse late;
        late.error = QStringLiteral("no response within %1 ms").arg(timeoutMs);
        return late;
    }
    return pending.get();
}
