#include "core/LocalHttpServer.h"

#include "core/Translations.h"
#include "platform/Clock.h"

#include <BuildInfo.h>

#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

std::optional<quint16> portOverride;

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
    explicit ConnectionState(QObject* parent) : QObject(parent) {}
    QByteArray head;            // the bytes up to the end of the header block, while it is incomplete
    bool headComplete = false;
    qint64 bodyBytes = 0;
    bool rejected = false;      // a reply was sent early; what still comes is read and dropped
    QTimer idle;
};

// Content-Length of a header block, -1 when there is none or it is not a number.
qint64 declaredLength(const QByteArray& head)
{
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qint64 length = line.mid(colon + 1).trimmed().toLongLong(&ok);
            return ok ? length : -1;
        }
    }
    return -1;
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
    if (!listener->listen(QHostAddress::LocalHost, port)) {
        error_ = listener->errorString();
        delete listener;
        return false;
    }
    policy_.setPort(listener->serverPort());
    bind(listener);
    listener_ = listener;
    return true;
}

void LocalHttpServer::stop()
{
    posted_.clear();
    handoffs_.clear();
    // The open connections are children of the listener and go with it.
    delete listener_.data();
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
    const QDateTime now = platform::clock().now();
    for (auto it = handoffs_.begin(); it != handoffs_.end();)
        it = it->expires <= now ? handoffs_.erase(it) : std::next(it);
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    const QString nonce = QString::fromLatin1(bytes.toHex());
    handoffs_.insert(nonce, {target, now.addSecs(handoffLifetimeSeconds)});
    return baseUrl() + QStringLiteral("/handoff/") + nonce;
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
    auto* state = new ConnectionState(socket);
    state->idle.setSingleShot(true);
    state->idle.setInterval(idleTimeoutMs_);
    connect(&state->idle, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    state->idle.start();

    // Connected before the HTTP layer's own handler, so this sees each chunk before it is read.
    connect(socket, &QTcpSocket::readyRead, state, [this, socket, state] {
        state->idle.start();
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
            const qsizetype end = state->head.indexOf("\r\n\r\n");
            if (end < 0) {
                if (state->head.size() > maxHeaderBytes)
                    reject(431);
                return;
            }
            if (end > maxHeaderBytes) {
                reject(431);
                return;
            }
            state->headComplete = true;
            state->bodyBytes = state->head.size() - (end + 4);
            if (declaredLength(state->head.left(end)) > maxBodyBytes) {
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

    connect(socket, &QTcpSocket::disconnected, this, [this] {
        QMetaObject::invokeMethod(this, [this] { emit connectionEnded(); }, Qt::QueuedConnection);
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
    // reply went out and drop what the client still sends until it closes (or the idle time ends).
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
