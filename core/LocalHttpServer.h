#pragma once
#include "core/LocalServerPolicy.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QString>

#include <deque>
#include <optional>

class QTcpServer;

// The HTTP server on 127.0.0.1 through which the service's web application hands values back to
// the client, on the main thread. Routes (exact path, query ignored): OPTIONS anything -> 204;
// "/getvalue" -> the newest value not yet processed; POST "/setValue" -> queues the body; a
// one-time "/handoff/<nonce>" page that sends the app-mode browser on to the dashboard; anything
// else -> a short information page. Each connection is closed after its reply, and its end is
// reported with connectionEnded(), after which the owner processes the queued values in order.
class LocalHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    static constexpr quint16 productionPort = 9919;
    static constexpr qint64 maxBodyBytes = 64 * 1024;
    static constexpr qint64 maxHeaderBytes = 16 * 1024;
    static constexpr int handoffLifetimeSeconds = 60;

    // The port the client binds: 9919, unless overridden (tests use 0: any free port).
    [[nodiscard]] static quint16 configuredPort();
    static void setPortOverride(std::optional<quint16> port);
    [[nodiscard]] static std::optional<quint16> currentPortOverride();

    explicit LocalHttpServer(QObject* parent = nullptr);
    ~LocalHttpServer() override;

    // Binds 127.0.0.1:port (0: a free port); false with errorString() when that fails.
    [[nodiscard]] bool start(quint16 port);
    // Closes the listening socket and every open connection; queued values and hand-offs are dropped.
    void stop();
    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] quint16 port() const; // 0 when not running
    [[nodiscard]] QString errorString() const { return error_; }
    // "http://127.0.0.1:<port>"
    [[nodiscard]] QString baseUrl() const;

    // The service's own site addresses; requests carrying an Origin must come from one of them.
    void setAllowedSites(const QStringList& siteUrls) { policy_.setAllowedSites(siteUrls); }
    [[nodiscard]] const LocalServerPolicy& policy() const { return policy_; }
    // A connection that sends nothing for this long is closed.
    void setIdleTimeoutMs(int ms) { idleTimeoutMs_ = ms; }

    // Keeps `target` for one GET of the returned local address within handoffLifetimeSeconds (by
    // platform::clock()); the page there replaces itself with `target`. Empty when not running.
    [[nodiscard]] QString registerHandoff(const QString& target);

    // The posted values not yet processed, oldest first.
    [[nodiscard]] std::optional<QString> takePostedValue();
    [[nodiscard]] QString newestPostedValue() const;
    [[nodiscard]] qsizetype postedValueCount() const { return qsizetype(posted_.size()); }

signals:
    // A connection ended (queued: emitted from the event loop, never inside a request).
    void connectionEnded();

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    friend class LocalTcpServer;
    struct Handoff {
        QString target;
        QDateTime expires;
    };
    struct Reply {
        int status = 200;
        QByteArray contentType; // none when empty
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool hasBody = true;
    };

    void watchConnection(QTcpSocket* socket);
    void rejectEarly(QTcpSocket* socket, int status);
    [[nodiscard]] Reply route(const QHttpServerRequest& request);
    [[nodiscard]] Reply handoffPage(const QString& nonce);
    [[nodiscard]] Reply infoPage() const;
    void send(QTcpSocket* socket, const Reply& reply, const QByteArray& origin, bool privateNetwork, bool head);

    LocalServerPolicy policy_;
    QPointer<QTcpServer> listener_;
    QString error_;
    int idleTimeoutMs_ = 10000;
    std::deque<QString> posted_;
    QHash<QString, Handoff> handoffs_;
};
