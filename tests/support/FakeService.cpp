/*
 * Runs a scripted HTTP/1.1 server for tests on its own thread, so a test can block in a client
 * call while replies still arrive. FakeService, on the test's thread, writes scripts into Shared
 * and reads the recorded requests back, always under Shared's mutex. On the server thread, Engine
 * accepts sockets and gives each one a Connection, which parses requests, asks Shared::dispatch
 * for a reply and plays it plain, delayed, hanging, trickled or truncated. The constructor waits
 * for the thread to report that it is listening, and the destructor reports unexpected requests
 * before it stops the thread.
 */
#include "tests/support/FakeService.h"

#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>

// ---------------------------------------------------------------------------------------------
// RecordedRequest, FakeReply

QString RecordedRequest::header(const QByteArray& name) const
{
    // Linear scan that returns the first header whose name matches in any case; the default
    // QString() is null, which callers use to tell a missing header from an empty value.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(value);
    return QString();
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    return headerCount(name) > 0;
}

int RecordedRequest::headerCount(const QByteArray& name) const
{
    // Duplicates are counted separately, so two "Accept" lines give 2.
    return int(std::count_if(headers.cbegin(), headers.cend(), [&](const auto& h) {
        return h.first.compare(name, Qt::CaseInsensitive) == 0;
    }));
}

QList<QByteArray> RecordedRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto& h : headers)
        names.append(h.first);
    return names;
}

// Builds e.g. "GET /v1/api/x (no route)"; the body is cut after 200 decoded characters, not bytes.
QString RecordedRequest::describe() const
{
    QString line = QString::fromLatin1(method) + QLatin1Char(' ') + QString::fromUtf8(target);
    if (!body.isEmpty()) {
        QString text = bodyText();
        if (text.size() > 200)
            text = text.left(200) + QStringLiteral("...");
        line += QStringLiteral(" body: ") + text;
    }
    if (!problem.isEmpty())
        line += QStringLiteral(" (") + problem + QLatin1Char(')');
    return line;
}

FakeReply FakeReply::text(const QString& body, int status)
{
    return bytes(body.toUtf8(), status);
}

FakeReply FakeReply::bytes(const QByteArray& body, int status)
{
    FakeReply r;
    r.status = status;
    r.body = body;
    return r;
}

FakeReply FakeReply::hanging()
{
    FakeReply r;
    r.hang = true;
    return r;
}

// The body is empty and the target goes in a Location header; closeConnection makes the reply
// carry "Connection: close".
FakeReply FakeReply::redirectTo(const QString& location, int status)
{
    FakeReply r = bytes(QByteArray(), status).withHeader("Location", location.toUtf8());
    r.closeConnection = true;
    return r;
}

FakeReply FakeReply::withStatus(int code) const
{
    // Each modifier copies *this and changes one field, so chained calls compose and the original
    // stays usable.
    FakeReply r = *this;
    r.status = code;
    return r;
}

FakeReply FakeReply::withHeader(const QByteArray& name, const QByteArray& value) const
{
    FakeReply r = *this;
    r.headers.append({name, value});
    return r;
}

FakeReply FakeReply::delayed(int ms) const
{
    FakeReply r = *this;
    r.delayMs = ms;
    return r;
}

FakeReply FakeReply::truncatedBy(int missing) const
{
    FakeReply r = *this;
    // Clamped to at least 1, so truncatedBy(0) still truncates by one byte.
    r.missingBytes = std::max(1, missing);
    return r;
}

FakeReply FakeReply::trickled(int bytes, int everyMs) const
{
    FakeReply r = *this;
    // Both values are clamped to at least 1; a zero piece size would never advance through the
    // body.
    r.trickleBytes = std::max(1, bytes);
    r.trickleEveryMs = std::max(1, everyMs);
    return r;
}

// ---------------------------------------------------------------------------------------------
// The state both threads see, and the routing.

namespace fakeservice_detail {

// State shared by the test thread and the server thread; every field except the const basePath is
// read and written only while mutex is held.
struct Shared {
    explicit Shared(const QString& base) : basePath(base) {}

    mutable std::mutex mutex; // std rather than Qt locks: thread sanitizers see these
    const QString basePath;
    QHash<QString, QList<FakeReply>> queues; // an endpoint stays routed after its queue ran empty
    QHash<QString, FakeReply> defaults;
    QList<RecordedRequest> requests;
    QList<int> acknowledged; // sequence numbers of unexpected requests the test took
    // Incremented under the lock by both dispatch and recordRefused, so sequence numbers are
    // unique and follow arrival order, refused requests included.
    int nextSequence = 0;
    // Number of connections held by a hanging reply, kept by Connection::setHanging.
    int hanging = 0;

    // Routes and records the request; returns the reply to play.
    FakeReply dispatch(RecordedRequest& request);
    // Records a request that cannot be routed at all (malformed, unsupported framing).
    void recordRefused(RecordedRequest& request, const QString& problem);
};

namespace {

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QString normalisedEndpoint(const QString& endpoint)
{
    // Strips every leading and trailing slash but keeps inner ones: "//a/b/" becomes "a/b".
    QString e = endpoint;
    while (e.startsWith(QLatin1Char('/')))
        e.remove(0, 1);
    while (e.endsWith(QLatin1Char('/')))
        e.chop(1);
    return e;
}

QString decoded(const QByteArray& raw)
{
    return QUrl::fromPercentEncoding(raw);
}

FakeReply notFound(const RecordedRequest& request)
{
    return FakeReply::text(QStringLiteral("Error: the fake service has no reply for ") + request.path, 404);
}

} // namespace

void Shared::recordRefused(RecordedRequest& request, const QString& problem)
{
    // A refused request has no endpoint or params, and its path is the whole decoded target, query
    // included.
    request.path = decoded(request.target);
    request.expected = false;
    request.problem = problem;
    std::lock_guard lock(mutex);
    // Sequence and timestamp are taken under the same lock, so a higher sequence never has an
    // earlier receivedNs.
    request.sequence = nextSequence++;
    request.receivedNs = steadyNs();
    requests.append(request);
}

FakeReply Shared::dispatch(RecordedRequest& request)
{
    // Splits at the first '?': "/v1/api/x?a=1" gives the raw path "/v1/api/x" and query "a=1".
    const qsizetype queryAt = request.target.indexOf('?');
    const QByteArray rawPath = queryAt < 0 ? request.target : request.target.left(queryAt);
    request.query = queryAt < 0 ? QByteArray() : request.target.mid(queryAt + 1);
    request.path = decoded(rawPath);

    // One lock covers routing, taking the queued reply and recording, so the test thread never
    // sees a reply consumed without its request.
    std::lock_guard lock(mutex);
    request.sequence = nextSequence++;
    request.receivedNs = steadyNs();

    FakeReply reply;
    const QByteArray base = basePath.toUtf8();
    // Compares raw bytes before decoding; basePath always ends in '/', so "/v1/apix" does not
    // match "/v1/api/".
    if (!rawPath.startsWith(base)) {
        request.expected = false;
        request.problem = QStringLiteral("outside ") + basePath;
        reply = notFound(request);
    } else {
        const QByteArray rest = rawPath.mid(base.size());
        QStringList segments;
        // Splits the raw text before decoding, so a percent-encoded "%2F" stays inside one
        // segment; "a/b" gives ["a","b"], an empty rest gives none.
        QList<QByteArray> rawSegments = rest.isEmpty() ? QList<QByteArray>() : rest.split('/');
        for (const QByteArray& s : rawSegments)
            segments.append(decoded(s));

        // The longest registered endpoint whose segments begin the path wins.
        QString best;
        qsizetype bestLength = -1;
        auto consider = [&](const QString& endpoint) {
            const QStringList parts = endpoint.split(QLatin1Char('/'));
            // Only a strictly longer endpoint replaces the best, and the size check keeps
            // std::equal below from reading past segments.
            if (parts.size() <= bestLength || parts.size() > segments.size())
                return;
            // With "checkCredits" and "checkCredits/createRepo" registered, the path
            // "checkCredits/createRepo/acme" matches the second with length 2, leaving params
            // ["acme"].
            if (std::equal(parts.cbegin(), parts.cend(), segments.cbegin())) {
                best = endpoint;
                bestLength = parts.size();
            }
        };
        // Both maps are searched, so an endpoint that has only a default is routed too.
        for (auto it = queues.cbegin(); it != queues.cend(); ++it)
            consider(it.key());
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
            consider(it.key());

        if (bestLength < 0) {
            request.expected = false;
            request.problem = QStringLiteral("no route");
            reply = notFound(request);
        } else {
            request.endpoint = best;
            request.params = segments.mid(bestLength);
            // operator[] adds an empty queue for an endpoint known only from defaults; the default
            // branch below still answers it.
            QList<FakeReply>& queue = queues[best];
            if (!queue.isEmpty()) {
                // Queued replies are used once each in FIFO order; the default is never consumed
                // and answers only once the queue is empty.
                reply = queue.takeFirst();
            } else if (defaults.contains(best)) {
                reply = defaults.value(best);
            } else {
                request.expected = false;
                request.problem = QStringLiteral("the script of \"") + best + QStringLiteral("\" is used up");
                reply = notFound(request);
            }
        }
    }
    // Every dispatched request is recorded, routed or not, with its expected flag and problem
    // already set.
    requests.append(request);
    return reply;
}

// ---------------------------------------------------------------------------------------------
// The server, living on its own thread.

namespace {

QByteArray reasonPhrase(int status)
{
    // Only the phrase text depends on this table; any status not listed is sent with the phrase
    // "Status".
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Cap on bytes buffered before the blank line that ends the header section; beyond it the request
// is refused with 431.
constexpr qsizetype maxHeaderBytes = 64 * 1024;

class Engine;

// One client connection: reads requests one after the other (HTTP/1.1 keep-alive) and answers each
// before it reads the next.
class Connection : public QObject {
public:
    Connection(Engine* engine, QTcpSocket* socket, int id);

    void release(const FakeReply& reply);
    [[nodiscard]] bool isHanging() const { return hanging_; }

private:
    void process();
    void respond(const FakeReply& reply);
    void write(const FakeReply& reply);
    // Sends the body from `from` on in pieces, then takes the next request.
    void trickle(const FakeReply& reply, qsizetype from);
    [[nodiscard]] QByteArray head(const FakeReply& reply) const; // status line and headers
    [[nodiscard]] bool closesAfter(const FakeReply& reply) const;
    void finish(const FakeReply& reply);
    void refuse(RecordedRequest request, int status, const QString& problem);
    void setHanging(bool on);

    // The Engine is the parent of this Connection, so it outlives it.
    Engine* engine_;
    QTcpSocket* socket_;
    int id_;
    // Bytes read but not yet consumed; after one request is taken it may already hold the start of
    // the next.
    QByteArray buffer_;
    bool busy_ = false;     // a reply is pending (delayed or hanging)
    bool hanging_ = false;
    // Set per request from its Connection header and version, and by refuse(); closesAfter() reads
    // it.
    bool closeAfter_ = false;
    // Set on disconnect or after finish() closed the socket; it stops parsing and every later
    // write.
    bool closed_ = false;
    bool continued_ = false; // "100 Continue" sent for the request being read
};

// Lives on the server thread and owns the listening socket; Connections are its direct children,
// which is how releaseHanging finds them.
class Engine : public QObject {
public:
    explicit Engine(std::shared_ptr<Shared> shared) : shared_(std::move(shared))
    {
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            // Drains every pending socket at once; each Connection deletes itself later on
            // disconnect.
            while (QTcpSocket* socket = server_.nextPendingConnection())
                new Connection(this, socket, nextConnection_++);
        });
    }

    bool listen() { return server_.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return server_.serverPort(); }
    Shared& shared() { return *shared_; }

    // Runs on the server thread and answers every currently hanging connection with the same
    // reply.
    void releaseHanging(const FakeReply& reply)
    {
        const auto connections = findChildren<Connection*>(Qt::FindDirectChildrenOnly);
        for (Connection* c : connections)
            if (c->isHanging())
                c->release(reply);
    }

private:
    std::shared_ptr<Shared> shared_;
    QTcpServer server_;
    int nextConnection_ = 0;
};

Connection::Connection(Engine* engine, QTcpSocket* socket, int id)
    : QObject(engine), engine_(engine), socket_(socket), id_(id)
{
    // Reparenting makes the socket die with its Connection.
    socket_->setParent(this);
    QObject::connect(socket_, &QTcpSocket::readyRead, this, [this] {
        buffer_ += socket_->readAll();
        process();
    });
    // Dropping the hanging state here keeps hangingCount() right when a client gives up on a held
    // request.
    QObject::connect(socket_, &QTcpSocket::disconnected, this, [this] {
        closed_ = true;
        setHanging(false);
        deleteLater();
    });
    // Data that arrived before readyRead was connected would otherwise wait for more input; a zero
    // timer parses it from the event loop.
    if (socket_->bytesAvailable() > 0)
        QTimer::singleShot(0, this, [this] {
            buffer_ += socket_->readAll();
            process();
        });
}

void Connection::setHanging(bool on)
{
    // Guarding repeats keeps the shared count balanced when both release and disconnect clear the
    // flag.
    if (hanging_ == on)
        return;
    hanging_ = on;
    std::lock_guard lock(engine_->shared().mutex);
    engine_->shared().hanging += on ? 1 : -1;
}

// Records the request with its problem, answers with an error text and closes afterwards; callers
// clear buffer_ first, so any further bytes are dropped.
void Connection::refuse(RecordedRequest request, int status, const QString& problem)
{
    request.connection = id_;
    engine_->shared().recordRefused(request, problem);
    closeAfter_ = true;
    write(FakeReply::text(QStringLiteral("Error: ") + problem, status));
}

void Connection::process()
{
    // Takes as many complete requests from buffer_ as there are, one at a time; it stops while a
    // reply is pending and returns whenever the header or body is still incomplete, resuming on
    // the next readyRead.
    while (!busy_ && !closed_) {
        const qsizetype headerEnd = buffer_.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            if (buffer_.size() > maxHeaderBytes) {
                buffer_.clear();
                refuse(RecordedRequest{}, 431, QStringLiteral("header section too large"));
            }
            return;
        }
        // Split on '\n' only; the trim below removes each line's '\r'.
        const QList<QByteArray> lines = buffer_.left(headerEnd).split('\n');
        RecordedRequest request;
        request.connection = id_;
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        // Needs exactly three space-separated parts and a version starting "HTTP/1.", e.g. "GET
        // /v1/api/x HTTP/1.1".
        if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1.")) {
            buffer_.clear();
            refuse(request, 400, QStringLiteral("malformed request line"));
            return;
        }
        request.method = requestLine.at(0);
        request.target = requestLine.at(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            // Lines without a colon, or with nothing before it, are skipped; a value may contain
            // colons since only the first one splits.
            if (colon > 0)
                request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        // The body length comes only from Content-Length, so any Transfer-Encoding is refused with
        // 501.
        if (request.hasHeader("Transfer-Encoding")) {
            buffer_.clear();
            refuse(request, 501, QStringLiteral("chunked request bodies are not supported"));
            return;
        }
        bool lengthOk = true;
        const QString lengthText = request.header("Content-Length");
        // A missing Content-Length means an empty body; values such as "abc" or "-5" are refused
        // with 400.
        const qsizetype length = lengthText.isNull() ? 0 : lengthText.toLongLong(&lengthOk);
        if (!lengthOk || length < 0) {
            buffer_.clear();
            refuse(request, 400, QStringLiteral("bad Content-Length"));
            return;
        }
        // Header section plus the four bytes of "\r\n\r\n" plus the body: headerEnd 50 and length
        // 10 need 64 bytes.
        const qsizetype total = headerEnd + 4 + length;
        if (buffer_.size() < total) {
            // Clients such as curl wait for this before they send a larger body.
            if (!continued_ && request.header("Expect").compare(QLatin1String("100-continue"), Qt::CaseInsensitive) == 0) {
                continued_ = true;
                socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            return;
        }
        continued_ = false;
        request.body = buffer_.mid(headerEnd + 4, length);
        // Only this request's bytes are removed; the loop then handles whatever follows.
        buffer_.remove(0, total);

        const QString connection = request.header("Connection").toLower();
        const bool http10 = requestLine.at(2) == "HTTP/1.0";
        // Substring checks on the lowered value: "close" anywhere closes, and HTTP/1.0 closes
        // unless "keep-alive" appears.
        closeAfter_ = connection.contains(QLatin1String("close")) || (http10 && !connection.contains(QLatin1String("keep-alive")));

        // When respond writes at once, busy_ stays false and the loop goes on with the next
        // buffered request.
        respond(engine_->shared().dispatch(request));
    }
}

void Connection::respond(const FakeReply& reply)
{
    // Checked first, so a hanging reply holds the connection at once even when it also has a
    // delay.
    if (reply.hang) {
        busy_ = true;
        setHanging(true);
        return;
    }
    if (reply.delayMs > 0) {
        busy_ = true;
        // After the wait it calls respond again with the delay cleared, so a trickle or truncation
        // applies then, and process() handles requests buffered meanwhile.
        QTimer::singleShot(reply.delayMs, this, [this, reply] {
            FakeReply now = reply;
            now.delayMs = 0;
            busy_ = false;
            respond(now);
            process();
        });
        return;
    }
    // The head goes out at once with the full Content-Length and the body follows in timed pieces;
    // busy_ holds parsing until the last piece.
    if (reply.trickleBytes > 0) {
        busy_ = true;
        if (!closed_ && socket_->state() == QAbstractSocket::ConnectedState)
            socket_->write(head(reply));
        trickle(reply, 0);
        return;
    }
    write(reply);
}

void Connection::trickle(const FakeReply& reply, qsizetype from)
{
    // Body of 10 bytes, trickled(4, 50): pieces of 4, 4 and 2 bytes at 50, 100 and 150 ms, then
    // the call with from 12 finishes.
    if (closed_ || socket_->state() != QAbstractSocket::ConnectedState)
        return;
    if (from >= reply.body.size()) {
        busy_ = false;
        finish(reply);
        process();
        return;
    }
    QTimer::singleShot(reply.trickleEveryMs, this, [this, reply, from] {
        if (closed_ || socket_->state() != QAbstractSocket::ConnectedState)
            return;
        socket_->write(reply.body.mid(from, reply.trickleBytes));
        trickle(reply, from + reply.trickleBytes);
    });
}

// Runs on the server thread; clearing hanging and busy first lets respond write, and process()
// then takes any request that arrived while held.
void Connection::release(const FakeReply& reply)
{
    setHanging(false);
    busy_ = false;
    respond(reply);
    process();
}

bool Connection::closesAfter(const FakeReply& reply) const
{
    // A truncated reply always closes, so the client sees the body end short of its
    // Content-Length.
    return closeAfter_ || reply.closeConnection || reply.missingBytes > 0;
}

QByteArray Connection::head(const FakeReply& reply) const
{
    // A reply's own Content-Type suppresses the default one; its other headers follow the built-in
    // ones.
    const bool ownType = std::any_of(reply.headers.cbegin(), reply.headers.cend(), [](const auto& h) {
        return h.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
    });
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!ownType)
        out += "Content-Type: text/plain; charset=utf-8\r\n";
    // Counts the missing bytes too: a 100-byte body truncatedBy(10) announces 110 and sends 100.
    out += "Content-Length: " + QByteArray::number(reply.body.size() + reply.missingBytes) + "\r\n";
    if (closesAfter(reply))
        out += "Connection: close\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    return out;
}

void Connection::write(const FakeReply& reply)
{
    // Nothing is written once the connection is closed or no longer connected.
    if (closed_ || socket_->state() != QAbstractSocket::ConnectedState)
        return;
    socket_->write(head(reply) + reply.body);
    finish(reply);
}

void Connection::finish(const FakeReply& reply)
{
    if (closesAfter(reply)) {
        closed_ = true;
        socket_->disconnectFromHost(); // sends what was written, then closes: a truncated body
    }
}

} // namespace

// run builds the Engine on this thread's stack, so the server and its sockets belong to this
// thread and die when exec() returns.
class ServerThread : public QThread {
public:
    explicit ServerThread(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    std::promise<void> ready;
    bool listening = false;
    quint16 port = 0;
    Engine* engine = nullptr; // set before `ready`; valid until the thread stops

protected:
    void run() override
    {
        Engine server(shared_);
        listening = server.listen();
        port = server.port();
        engine = listening ? &server : nullptr;
        // listening, port and engine are set before the promise is fulfilled, and the constructor
        // reads them only after its future is ready.
        ready.set_value();
        // When listening failed, run returns at once and the thread ends.
        if (listening)
            exec();
    }

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace fakeservice_detail

// ---------------------------------------------------------------------------------------------
// FakeService

using fakeservice_detail::ServerThread;
using fakeservice_detail::Shared;

// A trailing '/' is added when missing: "/v1/api" becomes "/v1/api/", which the prefix match in
// dispatch relies on.
FakeService::FakeService(const QString& basePath)
    : shared_(std::make_shared<Shared>(basePath.endsWith(QLatin1Char('/')) ? basePath : basePath + QLatin1Char('/')))
    , thread_(std::make_unique<ServerThread>(shared_))
{
    thread_->setObjectName(QStringLiteral("FakeService"));
    thread_->start();
    // Blocks until run has tried to listen, so isListening() and port() are valid as soon as the
    // constructor returns.
    thread_->ready.get_future().wait();
    if (!thread_->listening)
        qWarning("FakeService: cannot listen on 127.0.0.1");
}

FakeService::~FakeService()
{
    // The report is built while the server still runs; it fails the test only inside a running
    // test function that has not failed yet, otherwise it is logged.
    const QString report = unexpectedReport();
    if (!report.isEmpty()) {
        if (QTest::runningTest() && QTest::currentTestFunction() && !QTest::currentTestFailed())
            QTest::qFail(qPrintable(report), __FILE__, __LINE__);
        else
            qWarning("%s", qPrintable(report));
    }
    thread_->quit();
    thread_->wait();
}

bool FakeService::isListening() const
{
    return thread_->listening;
}

quint16 FakeService::port() const
{
    return thread_->port;
}

QString FakeService::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(shared_->basePath);
}

QString FakeService::url(const QString& endpoint, const QStringList& params) const
{
    QString result = baseUrl() + fakeservice_detail::normalisedEndpoint(endpoint);
    for (const QString& p : params)
        result += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(p));
    return result;
}

void FakeService::setDefault(const QString& endpoint, const FakeReply& reply)
{
    std::lock_guard lock(shared_->mutex);
    // Replaces any earlier default of the same endpoint.
    shared_->defaults.insert(fakeservice_detail::normalisedEndpoint(endpoint), reply);
}

void FakeService::enqueue(const QString& endpoint, const FakeReply& reply)
{
    std::lock_guard lock(shared_->mutex);
    // Appends to the endpoint's FIFO queue; each reply answers one request.
    shared_->queues[fakeservice_detail::normalisedEndpoint(endpoint)].append(reply);
}

void FakeService::clearScript()
{
    std::lock_guard lock(shared_->mutex);
    // Afterwards every request is answered as "no route"; recorded requests are left alone.
    shared_->queues.clear();
    shared_->defaults.clear();
}

QList<RecordedRequest> FakeService::requests() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->requests;
}

QList<qint64> FakeService::receivedTimes(qsizetype from) const
{
    std::lock_guard lock(shared_->mutex);
    QList<qint64> times;
    // A negative `from` counts as 0; only timestamps are copied.
    for (qsizetype i = qMax<qsizetype>(0, from); i < shared_->requests.size(); ++i)
        times.append(shared_->requests.at(i).receivedNs);
    return times;
}

QList<RecordedRequest> FakeService::requests(const QString& endpoint) const
{
    const QString e = fakeservice_detail::normalisedEndpoint(endpoint);
    QList<RecordedRequest> result;
    std::lock_guard lock(shared_->mutex);
    for (const RecordedRequest& r : shared_->requests)
        if (r.endpoint == e)
            result.append(r);
    return result;
}

QList<RecordedRequest> FakeService::requestsSince(qsizetype from, const QString& endpoint) const
{
    const QString e = fakeservice_detail::normalisedEndpoint(endpoint);
    QList<RecordedRequest> result;
    std::lock_guard lock(shared_->mutex);
    // `from` indexes all requests, not only this endpoint's.
    for (qsizetype i = qMax<qsizetype>(0, from); i < shared_->requests.size(); ++i)
        if (shared_->requests.at(i).endpoint == e)
            result.append(shared_->requests.at(i));
    return result;
}

int FakeService::requestCount() const
{
    std::lock_guard lock(shared_->mutex);
    return int(shared_->requests.size());
}

int FakeService::requestCount(const QString& endpoint) const
{
    const QString e = fakeservice_detail::normalisedEndpoint(endpoint);
    std::lock_guard lock(shared_->mutex);
    return int(std::count_if(shared_->requests.cbegin(), shared_->requests.cend(),
                             [&](const RecordedRequest& r) { return r.endpoint == e; }));
}

RecordedRequest FakeService::lastRequest(const QString& endpoint) const
{
    // An empty endpoint means any request; a default RecordedRequest has sequence -1, so isNull()
    // is true.
    const QList<RecordedRequest> list = endpoint.isEmpty() ? requests() : requests(endpoint);
    return list.isEmpty() ? RecordedRequest{} : list.last();
}

bool FakeService::waitForRequests(int count, int timeoutMs) const
{
    // Counts all requests, unexpected ones too, and takes the lock on every poll while the event
    // loop spins.
    return QTest::qWaitFor([&] { return requestCount() >= count; }, timeoutMs);
}

void FakeService::clearRequests()
{
    // Unexpected requests not yet taken stay, so clearing never hides them.
    std::lock_guard lock(shared_->mutex);
    // Sequence numbers keep counting after a clear; only the list shrinks.
    QList<RecordedRequest> kept;
    for (const RecordedRequest& r : shared_->requests)
        if (!r.expected && !shared_->acknowledged.contains(r.sequence))
            kept.append(r);
    shared_->requests = kept;
    // The acknowledged requests were just dropped, so their numbers are no longer needed.
    shared_->acknowledged.clear();
}

int FakeService::hangingCount() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->hanging;
}

void FakeService::releaseHanging(const FakeReply& reply)
{
    // Only this object stops the thread, so the engine outlives the call.
    fakeservice_detail::Engine* engine = thread_->engine;
    if (!engine)
        return;
    // Runs the release on the server thread, which owns the sockets, and blocks until it is done;
    // calling this from the server thread itself would deadlock.
    QMetaObject::invokeMethod(engine, [engine, reply] { engine->releaseHanging(reply); }, Qt::BlockingQueuedConnection);
}

QList<RecordedRequest> FakeService::unexpectedRequests() const
{
    QList<RecordedRequest> result;
    std::lock_guard lock(shared_->mutex);
    for (const RecordedRequest& r : shared_->requests)
        if (!r.expected && !shared_->acknowledged.contains(r.sequence))
            result.append(r);
    return result;
}

QList<RecordedRequest> FakeService::takeUnexpectedRequests()
{
    // Taken requests stay in requests() but are no longer reported.
    const QList<RecordedRequest> taken = unexpectedRequests();
    std::lock_guard lock(shared_->mutex);
    // Acknowledged by sequence number, which stays unique across clears.
    for (const RecordedRequest& r : taken)
        shared_->acknowledged.append(r.sequence);
    return taken;
}

QString FakeService::unexpectedReport() const
{
    const QList<RecordedRequest> list = unexpectedRequests();
    if (list.isEmpty())
        return QString();
    // E.g. "FakeService received 2 unexpected request(s):" with one describe() line for each.
    QString report = QStringLiteral("FakeService received %1 unexpected request(s):").arg(list.size());
    for (const RecordedRequest& r : list)
        report += QStringLiteral("\n   ") + r.describe();
    return report;
}

bool FakeService::verifyNoUnexpectedRequests(const char* file, int line) const
{
    const QString report = unexpectedReport();
    if (report.isEmpty())
        return true;
    // Returns false after failing so the macro can leave the test function.
    QTest::qFail(qPrintable(report), file, line);
    return false;
}
