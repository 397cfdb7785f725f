#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

// One request as the fake coordination service received it.
struct RecordedRequest {
    int sequence = -1;          // 0 for the first request the service received
    int connection = -1;        // which TCP connection carried it (equal numbers: a reused connection)
    qint64 receivedNs = 0;      // when it was taken in, on std::chrono::steady_clock (for timings)
    QByteArray method;          // "GET", "POST", ...
    QByteArray target;          // the request target exactly as sent, e.g. "/v1/api/checkIfMemberOfRepo/acme/shop"
    QString path;               // the target's path, percent-decoded, without the query
    QByteArray query;           // the raw text after "?", empty when none
    QString endpoint;           // the registered endpoint that matched; empty when none did
    QStringList params;         // the "/"-separated segments after the endpoint, each percent-decoded
    QList<QPair<QByteArray, QByteArray>> headers; // in the order received, names as sent
    QByteArray body;
    bool expected = true;       // false: no route, or the endpoint's script was used up
    QString problem;            // why it was unexpected

    [[nodiscard]] bool isNull() const { return sequence < 0; }
    // Header lookup ignoring the case of the name; a null QString when the header is missing.
    [[nodiscard]] QString header(const QByteArray& name) const;
    [[nodiscard]] bool hasHeader(const QByteArray& name) const;
    [[nodiscard]] int headerCount(const QByteArray& name) const;
    [[nodiscard]] QList<QByteArray> headerNames() const;
    // The headers every client request carries (null when missing).
    [[nodiscard]] QString contentType() const { return header("Content-Type"); }
    [[nodiscard]] QString authorization() const { return header("Authorization"); }
    [[nodiscard]] QString tzoneMinutes() const { return header("tzoneminutes"); }
    [[nodiscard]] QString bodyText() const { return QString::fromUtf8(body); }
    // One line for failure messages: method, target and (shortened) body.
    [[nodiscard]] QString describe() const;
};

// A scripted answer. Plain text with status 200 unless changed; modifiers return a changed copy:
//   FakeReply::text("OK").withCredits("42").delayed(300)
// A delay, a trickle and a truncation combine: the delay comes first.
struct FakeReply {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // sent after the service's own ones; a Content-Type here replaces the default
    int delayMs = 0;        // wait this long before answering
    bool hang = false;      // never answer until releaseHanging() or the service stops
    int missingBytes = 0;   // > 0: Content-Length claims this many bytes more than are sent, then the connection closes
    bool closeConnection = false; // close the connection after this reply ("Connection: close")
    int trickleBytes = 0;   // > 0: the head at once, then the body this many bytes at a time...
    int trickleEveryMs = 0; // ...one piece every this many milliseconds

    [[nodiscard]] static FakeReply text(const QString& body, int status = 200);
    [[nodiscard]] static FakeReply bytes(const QByteArray& body, int status = 200);
    [[nodiscard]] static FakeReply hanging();
    // A redirect; the location may be a path on this service or a full URL of another one. It closes
    // the connection: on a connection kept alive after a redirect, Qt 6.4 now and then sends the
    // redirected request a second time (clear closeConnection to see that).
    [[nodiscard]] static FakeReply redirectTo(const QString& location, int status = 302);

    [[nodiscard]] FakeReply withStatus(int code) const;
    [[nodiscard]] FakeReply withHeader(const QByteArray& name, const QByteArray& value) const;
    [[nodiscard]] FakeReply withCredits(const QString& value) const { return withHeader("X-RUZ-Credits", value.toUtf8()); }
    [[nodiscard]] FakeReply delayed(int ms) const;
    [[nodiscard]] FakeReply truncatedBy(int missing) const;
    // A server that keeps sending, slowly: `bytes` of the body every `everyMs` after the head.
    [[nodiscard]] FakeReply trickled(int bytes, int everyMs) const;
};

namespace fakeservice_detail {
struct Shared;
class ServerThread;
} // namespace fakeservice_detail

// A stand-in for the coordination service: an HTTP/1.1 server on its own thread, bound to
// 127.0.0.1 on a free port, so it answers while the main thread waits in a client call.
//
// Requests are routed by endpoint name below the base path ("/v1/api/"); the longest registered
// endpoint wins, so "checkCredits/createRepo" and "checkCredits" can both be scripted. A request
// takes the first queued reply of its endpoint, else the endpoint's default. A request with no
// route, or whose endpoint has nothing left to answer, is unexpected: it is recorded, answered 404,
// and fails the running test when the service is destroyed unless the test took it with
// takeUnexpectedRequests() (or checked earlier with VERIFY_NO_UNEXPECTED_REQUESTS).
class FakeService {
public:
    explicit FakeService(const QString& basePath = QStringLiteral("/v1/api/"));
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    [[nodiscard]] bool isListening() const;
    [[nodiscard]] quint16 port() const;
    // "http://127.0.0.1:<port>/v1/api/": the value for SystemAPIurl.
    [[nodiscard]] QString baseUrl() const;
    // baseUrl() + endpoint + each parameter as a percent-encoded "/" segment.
    [[nodiscard]] QString url(const QString& endpoint, const QStringList& params = {}) const;

    // Scripting; the endpoint is given without leading or trailing "/".
    void setDefault(const QString& endpoint, const FakeReply& reply);
    void enqueue(const QString& endpoint, const FakeReply& reply);
    void clearScript();

    // Everything received, in order (unexpected requests included). Safe from any thread.
    [[nodiscard]] QList<RecordedRequest> requests() const;
    [[nodiscard]] QList<RecordedRequest> requests(const QString& endpoint) const;
    // The requests from the `from`-th on (of all, in order), to an endpoint: what came since a
    // look of a caller that polls while thousands arrive, without copying every earlier one again.
    [[nodiscard]] QList<RecordedRequest> requestsSince(qsizetype from, const QString& endpoint) const;
    // When each request from the `from`-th on came in (RecordedRequest::receivedNs), cheaply.
    [[nodiscard]] QList<qint64> receivedTimes(qsizetype from = 0) const;
    [[nodiscard]] int requestCount() const;
    [[nodiscard]] int requestCount(const QString& endpoint) const;
    // The last request (of the endpoint, when given); isNull() when there is none.
    [[nodiscard]] RecordedRequest lastRequest(const QString& endpoint = {}) const;
    // Spins the event loop until `count` requests in all have arrived; false on time-out.
    [[nodiscard]] bool waitForRequests(int count, int timeoutMs = 5000) const;
    // Forgets what was received; unexpected requests not yet taken are kept.
    void clearRequests();

    // Requests being held by FakeReply::hanging(); releaseHanging() answers them all now.
    [[nodiscard]] int hangingCount() const;
    void releaseHanging(const FakeReply& reply = FakeReply::text(QString()));

    [[nodiscard]] QList<RecordedRequest> unexpectedRequests() const;
    // Returns the unexpected requests and forgets them: for tests that provoke them on purpose.
    [[nodiscard]] QList<RecordedRequest> takeUnexpectedRequests();
    // A readable list of the unexpected requests; empty when there are none.
    [[nodiscard]] QString unexpectedReport() const;
    // Fails the running test (QTest::qFail at file:line) when there were unexpected requests.
    [[nodiscard]] bool verifyNoUnexpectedRequests(const char* file, int line) const;

private:
    std::shared_ptr<fakeservice_detail::Shared> shared_;
    std::unique_ptr<fakeservice_detail::ServerThread> thread_;
};

// Fails the current test, listing every unexpected request, and returns from the test function.
#define VERIFY_NO_UNEXPECTED_REQUESTS(service) \
    do { \
        if (!(service).verifyNoUnexpectedRequests(__FILE__, __LINE__)) \
            return; \
    } while (false)
