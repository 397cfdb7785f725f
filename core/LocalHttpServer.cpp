#include "core/LocalHttpServer.h"

#include "core/RequestHead.h"
#include "core/Translations.h"
#include "platform/Clock.h"
#include "platform/DescriptorLimit.h"
#include "platform/PeerCredentials.h"
#include "platform/PrivateFolder.h"
#include "platform/SecretFile.h"

#include <BuildInfo.h>

#include <QFile>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

std::optional<quint16> portOverride;

// Descriptors kept free for the rest of the program while connections come in.
constexpr int descriptorReserve = 16;
constexpr int listenBacklog = 1024;

const QByteArray allowMethods = "GET,POST,PATCH,DELETE,OPTIONS";

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    default: return "Error";
    }
}

// A header of the request, nullopt when it was not sent (an empty one is still sent).
std::optional<QByteArray> header(const QHttpServerRequest& request, const QByteArray& name)
{
    for (const auto& [key, value] : request.headers())
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

// What the connection has shown of itself before the request is complete, so that an oversized
// request is turned away before it is held in memory.
class ConnectionState : public QObject {
public:
    // Counts itself in `open` while its connection lives (it goes with the connection's socket).
    ConnectionState(QObject* parent, int& open) : QObject(parent), open_(open) { ++open_; }
    ~ConnectionState() override
    {
        if (open_ > 0)
            --open_;
    }
    ConnectionState(const ConnectionState&) = delete;
    ConnectionState& operator=(const ConnectionState&) = delete;
    QByteArray head;            // the bytes up to the end of the header block, while it is incomplete
    bool headComplete = false;
    qint64 bodyBytes = 0;
    bool rejected = false;      // a reply was sent early; what still comes is read and dropped
    QTimer deadline;            // started when the connection is accepted, never re-armed

private:
    int& open_;
};

// The connecting socket belongs to the user this client runs as.
bool sameUser(qintptr descriptor)
{
    const std::optional<uint> owner = platform::acceptedPeerUid(descriptor);
    return owner && *owner == platform::currentUid();
}

// Answers another user's connection with 403 and closes it within this call, so that it holds
// nothing of the server's while its peer lingers. What it sent so far is read away first: a close
// with unread input is a reset, which the peer may see before the reply.
void refuseForeign(qintptr descriptor)
{
    static const QByteArray reply = "HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n"
                                    "Connection: close\r\n\r\nForbidden";
    const int fd = int(descriptor);
    (void)::send(fd, reply.constData(), size_t(reply.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
    char sink[4096];
    for (qint64 drained = 0; drained < LocalHttpServer::maxHeaderBytes;) {
        const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
        if (n <= 0)
            break;
        drained += n;
    }
    ::close(fd);
}

// A JavaScript string literal that cannot end the script element it stands in.
QByteArray scriptString(const QString& text)
{
    QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    json = json.mid(1, json.size() - 2);
    json.replace("<", "\\u003c").replace(">", "\\u003e").replace("&", "\\u0026");
    json.replace("\xE2\x80\xA8", "\\u2028").replace("\xE2\x80\xA9", "\\u2029");
    return json;
}

} // namespace

// Hands every accepted connection to the owner to be watched before the HTTP layer reads from it.
class LocalTcpServer : public QTcpServer {
public:
    explicit LocalTcpServer(LocalHttpServer* owner) : owner_(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // The owner first: another user's connections never count against the cap, so however
        // many they open, the member's own still find room.
        if (!sameUser(descriptor)) {
            refuseForeign(descriptor);
            return;
        }
        // Over the cap nothing is read: the connection is closed at once.
        if (!owner_->acceptsMore()) {
            ::close(int(descriptor));
            return;
        }
        // Close to running out of descriptors: stop taking connections for a while, before the
        // accept itself fails (Qt may then report the failure as passing and poll it for ever).
        if (owner_->acceptPaused_ || platform::nearDescriptorLimit(descriptor, descriptorReserve)) {
            ::close(int(descriptor));
            owner_->pauseAccepting();
            return;
        }
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            ::close(int(descriptor));
            return;
        }
        owner_->watchConnection(socket);
        addPendingConnection(socket);
    }

private:
    LocalHttpServer* owner_;
};

quint16 LocalHttpServer::configuredPort()
{
    return portOverride.value_or(productionPort);
}

void LocalHttpServer::setPortOverride(std::optional<quint16> port)
{
    portOverride = port;
}

std::optional<quint16> LocalHttpServer::currentPortOverride()
{
    return portOverride;
}

LocalHttpServer::LocalHttpServer(QObject* parent) : QAbstractHttpServer(parent) {}

LocalHttpServer::~LocalHttpServer()
{
    stop();
}

bool LocalHttpServer::start(quint16 port)
{
    stop();
    error_.clear();
    auto* listener = new LocalTcpServer(this);
    // A storm of connections waits in the kernel's queue and is closed from there at once, instead
    // of half-open connections the kernel keeps retrying.
    listener->setListenBacklogSize(listenBacklog);
    if (!listener->listen(QHostAddress::LocalHost, port)) {
        error_ = listener->errorString();
        delete listener;
        return false;
    }
    policy_.setPort(listener->serverPort());
    bind(listener);
    connect(listener, &QTcpServer::acceptError, this, &LocalHttpServer::pauseAccepting);
    listener_ = listener;
    return true;
}

void LocalHttpServer::stop()
{
    posted_.clear();
    for (const Handoff& handoff : std::as_const(handoffs_))
        forget(handoff);
    handoffs_.clear();
    // The open connections are children of the listener and go with it.
    delete listener_.data();
    openConnections_ = 0;
    acceptPaused_ = false;
}

void LocalHttpServer::pauseAccepting()
{
    // Out of descriptors a pending connection stays pending and would be reported again at once:
    // wait for connections to end instead of spinning.
    if (!listener_ || acceptPaused_)
        return;
    acceptPaused_ = true;
    listener_->pauseAccepting();
    QTimer::singleShot(acceptPauseMs, listener_.data(), [this, listener = listener_] {
        acceptPaused_ = false;
        if (listener)
            listener->resumeAccepting();
    });
}

bool LocalHttpServer::isRunning() const
{
    return listener_ && listener_->isListening();
}

quint16 LocalHttpServer::port() const
{
    return isRunning() ? listener_->serverPort() : 0;
}

QString LocalHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port());
}

QString LocalHttpServer::registerHandoff(const QString& target)
{
    if (!isRunning())
        return {};
    dropExpiredHandoffs();
    const QDateTime now = platform::clock().now();
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    const QString nonce = QString::fromLatin1(bytes.toHex());
    handoffs_.insert(nonce, {target, now.addSecs(handoffLifetimeSeconds), {}});
    return baseUrl() + QStringLiteral("/handoff/") + nonce;
}

HandoffFile LocalHttpServer::registerHandoffFile(const QString& target)
{
    const QString address = registerHandoff(target);
    if (address.isEmpty())
        return {};
    const QString nonce = address.section(QLatin1Char('/'), -1);
    const QString folder = platform::privateRuntimeFolder();
    if (folder.isEmpty()) {
        handoffs_.remove(nonce);
        // The cache folder is where a private folder was asked for last.
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        return {QString(), cache + QStringLiteral("/duvarezi/"), QStringLiteral("no folder only you can enter could be made")};
    }
    QByteArray name(12, Qt::Uninitialized);
    QRandomGenerator::system()->generate(name.begin(), name.end());
    const QString file = folder + QStringLiteral("duvarezi-open-") + QString::fromLatin1(name.toHex()) + QStringLiteral(".html");
    const QByteArray page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"referrer\" content=\"no-referrer\">"
                            "<meta http-equiv=\"refresh\" content=\"0; url=" + address.toHtmlEscaped().toUtf8()
                            + "\"><title>Opening</title></head><body><script>location.replace(" + scriptString(address)
                            + ");</script></body></html>";
    QString error;
    if (!platform::writeSecretFile(file, page, &error)) {
        handoffs_.remove(nonce);
        return {QString(), file, error};
    }
    handoffs_[nonce].file = file;
    // An unused hand-off's file must not outlive its lifetime by much.
    QTimer::singleShot(handoffLifetimeSeconds * 1000 + 500, this, &LocalHttpServer::dropExpiredHandoffs);
    return {file, QString(), QString()};
}

void LocalHttpServer::dropExpiredHandoffs()
{
    const QDateTime now = platform::clock().now();
    for (auto it = handoffs_.begin(); it != handoffs_.end();) {
        if (it->expires <= now) {
            forget(*it);
            it = handoffs_.erase(it);
        } else {
            ++it;
        }
    }
}

void LocalHttpServer::forget(const Handoff& handoff)
{
    if (!handoff.file.isEmpty())
        QFile::remove(handoff.file);
}

std::optional<QString> LocalHttpServer::takePostedValue()
{
    if (posted_.empty())
        return std::nullopt;
    QString value = std::move(posted_.front());
    posted_.pop_front();
    return value;
}

QString LocalHttpServer::newestPostedValue() const
{
    return posted_.empty() ? QString() : posted_.back();
}

void LocalHttpServer::watchConnection(QTcpSocket* socket)
{
    auto* state = new ConnectionState(socket, openConnections_);
    state->deadline.setSingleShot(true);
    state->deadline.setInterval(requestTimeoutMs_);
    connect(&state->deadline, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    state->deadline.start();

    connect(socket, &QTcpSocket::disconnected, this,
            [this] { QMetaObject::invokeMethod(this, [this] { emit connectionEnded(); }, Qt::QueuedConnection); });

    // Connected before the HTTP layer's own handler, so this sees each chunk before it is read.
    connect(socket, &QTcpSocket::readyRead, state, [this, socket, state] {
        const auto reject = [&](int status) {
            state->rejected = true;
            rejectEarly(socket, status);
        };
        if (state->rejected) {
            socket->readAll();
            return;
        }
        const QByteArray fresh = socket->peek(socket->bytesAvailable());
        if (!state->headComplete) {
            state->head += fresh;
            const qsizetype length = RequestHead::blockLength(state->head);
            if (length < 0) {
                reject(400);
                return;
            }
            if (length == 0) {
                if (state->head.size() > maxHeaderBytes)
                    reject(431);
                return;
            }
            if (length - 4 > maxHeaderBytes) {
                reject(431);
                return;
            }
            state->headComplete = true;
            state->bodyBytes = state->head.size() - length;
            const RequestHead head = RequestHead::read(state->head.left(length - 4), policy_);
            if (!head.wellFormed) {
                reject(400);
                return;
            }
            if (head.contentLength > maxBodyBytes) {
                reject(413);
                return;
            }
            state->head.clear();
        } else {
            state->bodyBytes += fresh.size();
        }
        if (state->bodyBytes > maxBodyBytes)
            reject(413);
    });
}

void LocalHttpServer::rejectEarly(QTcpSocket* socket, int status)
{
    // The HTTP layer must not go on reading this request.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    if (socket->isTransactionStarted())
        socket->commitTransaction();
    socket->readAll();
    send(socket, {status, "text/plain", reasonPhrase(status), {}, true}, {}, false, false);
    // Closing with unread input would reset the connection and lose the reply: half-close after the
    // reply went out and drop what the client still sends until it closes (or its time is up).
    connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
        if (socket->bytesToWrite() == 0 && socket->state() == QAbstractSocket::ConnectedState)
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    });
}

bool LocalHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return true;
    const bool head = request.method() == QHttpServerRequest::Method::Head;
    const std::optional<QByteArray> origin = header(request, "Origin");
    if (!policy_.hostAllowed(header(request, "Host").value_or(QByteArray()))
        || (origin && !policy_.originAllowed(*origin))) {
        send(socket, {403, "text/plain", "Forbidden", {}, true}, {}, false, head);
    } else {
        const bool privateNetwork = request.method() == QHttpServerRequest::Method::Options
                                    && header(request, "Access-Control-Request-Private-Network")
                                               .value_or(QByteArray())
                                               .trimmed()
                                               .compare("true", Qt::CaseInsensitive)
                                           == 0;
        send(socket, route(request), origin.value_or(QByteArray()).trimmed(), privateNetwork, head);
    }
    socket->disconnectFromHost();
    return true;
}

void LocalHttpServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket)
{
    // handleRequest() answers every request; should that change, nothing is left hanging.
    socket->disconnectFromHost();
}

LocalHttpServer::Reply LocalHttpServer::route(const QHttpServerRequest& request)
{
    const auto method = request.method();
    const QString path = request.url().path();
    if (method == QHttpServerRequest::Method::Options)
        return {204, "text/plain", {}, {}, false};
    if (path == QLatin1String("/getvalue"))
        return {200, "text/plain", newestPostedValue().toUtf8(), {}, true};
    if (path == QLatin1String("/setValue")) {
        if (method != QHttpServerRequest::Method::Post)
            return {200, {}, {}, {}, false};
        const QByteArray body = request.body();
        if (body.isEmpty())
            return {200, "text/plain", "No POST data provided.", {}, true};
        posted_.push_back(QString::fromUtf8(body));
        return {200, "text/plain", "Value set via POST: \n\n" + body, {}, true};
    }
    static const QLatin1String handoffPrefix("/handoff/");
    if (path.startsWith(handoffPrefix)) {
        if (method != QHttpServerRequest::Method::Get)
            return {404, "text/plain", reasonPhrase(404), {}, true};
        return handoffPage(path.mid(handoffPrefix.size()));
    }
    return infoPage();
}

LocalHttpServer::Reply LocalHttpServer::handoffPage(const QString& nonce)
{
    // Once only: the page carries the member's password.
    const std::optional<Handoff> handoff = handoffs_.contains(nonce) ? std::optional(handoffs_.take(nonce)) : std::nullopt;
    if (handoff)
        forget(*handoff);
    if (!handoff || handoff->expires <= platform::clock().now())
        return {404, "text/plain", reasonPhrase(404), {}, true};
    const QByteArray page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Opening</title></head><body>"
                            "<script>location.replace("
                            + scriptString(handoff->target) + ");</script></body></html>";
    return {200,
            "text/html; charset=utf-8",
            page,
            {{"Cache-Control", "no-store"}, {"Referrer-Policy", "no-referrer"}},
            true};
}

LocalHttpServer::Reply LocalHttpServer::infoPage() const
{
    const QByteArray target = QByteArray(buildinfo::defaultHelpSite) + "localserver/";
    const QByteArray page = "<html><head><meta http-equiv=\"refresh\" content=\"10; url = " + target
                            + "\"><style>body{font-family:arial;}</style></head><body><div style=\"width:50%;"
                              "margin:auto;text-align:center\"><b>"
                            + ::tr(QStringLiteral("msg401")).toUtf8() + "</b></div></body></html>";
    return {200, "text/html; charset=utf-8", page, {}, true};
}

void LocalHttpServer::send(QTcpSocket* socket, const Reply& reply, const QByteArray& origin, bool privateNetwork,
                           bool head)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        out += "Content-Type: " + reply.contentType + "\r\n";
    if (reply.status != 204)
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    // Only the service's own pages may read a reply; others got 403 before coming here.
    if (!origin.isEmpty())
        out += "Access-Control-Allow-Origin: " + origin + "\r\n";
    out += "Vary: Origin\r\n";
    out += "Access-Control-Allow-Methods: " + allowMethods + "\r\n";
    out += "Access-Control-Allow-Headers: Content-Type\r\n";
    if (privateNetwork)
        out += "Access-Control-Allow-Private-Network: true\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (reply.hasBody && !head)
        out += reply.body;
    socket->write(out);
}
