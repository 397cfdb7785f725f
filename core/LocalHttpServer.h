#pragma once
#include "core/HandoffFile.h"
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
//
// Other users of the machine can reach 127.0.0.1 too: a connection whose socket belongs to another
// user is looked up first, when it is accepted, and gets 403 and is closed at once; it never counts
// against the cap below, so no other user can crowd the member out. Slow or many clients of the
// member's own cannot wear the client down: at most maxConnections are open at once (more are
// closed at once), a request must arrive whole within the request time of its connection's start,
// however it trickles in, and when descriptors run short (or an accept fails) accepting pauses
// briefly instead of spinning.
class LocalHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    static constexpr quint16 productionPort = 9919;
    static constexpr qint64 maxBodyBytes = 64 * 1024;
    static constexpr qint64 maxHeaderBytes = 16 * 1024;
    static constexpr int handoffLifetimeSeconds = 60;
    static constexpr int defaultMaxConnections = 64;
    static constexpr int acceptPauseMs = 250;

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
    // A connection whose request has not arrived whole this long after it was accepted is closed,
    // also while it keeps sending.
    void setRequestTimeoutMs(int ms) { requestTimeoutMs_ = ms; }
    void setMaxConnections(int count) { maxConnections_ = count; }
    [[nodiscard]] int openConnections() const { return openConnections_; }

    // Keeps `target` for one GET of the returned local address within handoffLifetimeSeconds (by
    // platform::clock()); the page there replaces itself with `target`. Empty when not running.
    [[nodiscard]] QString registerHandoff(const QString& target);
    // The same hand-off behind a page in a file of the member's own (mode 0600, in a folder only
    // the member can enter) that forwards to the local address, so that the address - which anyone
    // fetching it first could use - never shows on a command line. Gives the file's path; none when
    // the server is not running, or the file (or a private folder for it) that could not be
    // written and why. The file is removed when the hand-off is used, when it expires and when the
    // server stops.
    [[nodiscard]] HandoffFile registerHandoffFile(const QString& target);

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
        QString file; // the forwarding page, when there is one
    };
    struct Reply {
        int status = 200;
        QByteArray contentType; // none when empty
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool hasBody = true;
    };

    [[nodiscard]] bool acceptsMore() const { return openConnections_ < maxConnections_; }
    void watchConnection(QTcpSocket* socket);
    void rejectEarly(QTcpSocket* socket, int status);
    void pauseAccepting();
    void dropExpiredHandoffs();
    static void forget(const Handoff& handoff);
    [[nodiscard]] Reply route(const QHttpServerRequest& request);
    [[nodiscard]] Reply handoffPage(const QString& nonce);
    [[nodiscard]] Reply infoPage() const;
    void send(QTcpSocket* socket, const Reply& reply, const QByteArray& origin, bool privateNetwork, bool head);

    LocalServerPolicy policy_;
    QPointer<QTcpServer> listener_;
    QString error_;
    int requestTimeoutMs_ = 10000;
    int maxConnections_ = defaultMaxConnections;
    int openConnections_ = 0;
    bool acceptPaused_ = false;
    std::deque<QString> posted_;
    QHash<QString, Handoff> handoffs_;
};
