#pragma once
#include "core/JsonBody.h"
#include "core/Session.h"
#include "core/Settings.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QDateTime;
class QNetworkAccessManager;

// UTC minus local time in whole minutes (negative east of Greenwich), now and at `localNow`.
[[nodiscard]] int getTimeZoneMinutes();
[[nodiscard]] int timeZoneMinutes(const QDateTime& localNow);

// A request URL: `base` + `endpoint`, then "/" and each segment, percent-encoded except for the
// characters a path segment may hold as they are (letters, digits, "-._~!$&'()*+,;=:@"), so plain
// identifiers and "," lists stay as they are while "/", "?", "#", "%" and blanks cannot split the URL.
[[nodiscard]] QString apiUrl(const QString& base, const QString& endpoint, const QStringList& segments = {});

// True when the text parses as JSON; otherwise shows "msg015" and returns false.
[[nodiscard]] bool isValidJson(const QString& text);

// What the service client needs of the main window.
class ServiceHost {
public:
    virtual ~ServiceHost() = default;
    virtual void log(const QString& entry) = 0;          // one log entry (may hold line breaks)
    virtual void beep() = 0;                             // the short warning tone
    virtual void setCredits(const QString& caption) = 0; // the credit balance label
    [[nodiscard]] virtual QString tzoneMinutes() const = 0;
    [[nodiscard]] virtual const SettingsValues& settings() const = 0;
    [[nodiscard]] virtual const Session& session() const = 0;
    [[nodiscard]] virtual QString identity() const = 0; // the identity field's text as it stands
};

// How a request went.
enum class RequestFailure {
    None,        // a reply the caller gets
    HttpLayer,   // an unwanted status, a broken or timed-out reply, a redirect loop
    Other,       // no connection: name resolution, refused, TLS, connect time-out
};

// Sorts a finished reply. A GET succeeds only with status 200; a POST with any status received
// whole. `requestSent` tells a read time-out (HTTP layer) from a connect time-out (other).
[[nodiscard]] RequestFailure classifyReply(bool isPost, int status, QNetworkReply::NetworkError error,
                                           bool requestSent);

// One exchange as the network layer saw it.
struct ServiceReply {
    RequestFailure failure = RequestFailure::None;
    int status = 0;     // the final status; 0 when none was received
    QByteArray body;    // the reply body (empty on failure)
    QString errorText;  // the network layer's message on failure
    QString credits;    // the trimmed "X-RUZ-Credits" header of the final reply
};

// How ServiceClient::send makes its request. The service's own requests take the defaults; a page or
// an image of a web site is asked for as a browser would, without the service's headers.
struct SendOptions {
    bool followRedirects = true; // false: a redirect is the final reply (a failure for a GET)
    bool serviceHeaders = true;  // "Content-Type", "tzoneminutes" and the token
};

// Every request to the coordination service (and the usage events) goes through here. Calls are
// synchronous for the caller: the request runs on the main thread while a local event loop waits
// without user input, with the main-thread gate holding back timed and handed-over work. Every
// request, redirects included, has one deadline, the time-out from its start: a server that keeps
// sending a byte now and then cannot hold the caller longer. Headers:
// "Content-Type: application/json", on POST "tzoneminutes", and "Authorization" with the token as
// it is when one is given; the token is not sent on to another origin by a redirect. Failures are
// logged (and, for the HTTP layer, shown with "msg016"); the result is then empty.
class ServiceClient {
    struct Exchange;
    class RequestGroup;

public:
    static constexpr int defaultTimeoutMs = 15000; // a whole request, from its start to its last byte
    static constexpr int maxRedirects = 10;

    ServiceClient();
    ~ServiceClient();
    ServiceClient(const ServiceClient&) = delete;
    ServiceClient& operator=(const ServiceClient&) = delete;

    // The main window, or nullptr: then entries go to the debug output and nothing else is touched.
    void setHost(ServiceHost* host) { host_ = host; }
    [[nodiscard]] ServiceHost& host() const;
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }
    [[nodiscard]] int timeoutMs() const { return timeoutMs_; }

    // The reply text on status 200; empty otherwise.
    QString getJson(const QString& url, const QString& token);
    // The reply text whatever the status; empty when the request failed.
    QString postJson(const QString& url, const JsonBody& body, const QString& token);
    // A POST of a ready JSON text: every LF becomes the two characters "\n" and every CR goes, and
    // `body` keeps the rewritten text; a text that is not JSON is refused ("msg015", a beep, a log
    // line) and nothing is sent.
    QString postJsonText(const QString& url, QString& body, const QString& token);

    // A POST that nobody waits for: it returns at once, and the reply is logged (and, for the HTTP
    // layer, shown) as postJson's would be, once no synchronous wait is in progress; then `done`
    // runs. Main thread only; the program may end before the reply comes.
    void postJsonLater(const QString& url, const JsonBody& body, const QString& token, std::function<void()> done);

    // The exchange alone, following redirects, without logging or showing anything.
    [[nodiscard]] ServiceReply send(const QByteArray& method, const QString& url, const QByteArray& body,
                                    const QString& token, const SendOptions& options = {});
    // The same without waiting: `done` gets the outcome on the main thread.
    void sendAsync(const QByteArray& method, const QString& url, const QByteArray& body, const QString& token,
                   std::function<void(const ServiceReply&)> done);

    // GETs sent together now and waited for when their replies are needed, under one deadline: the
    // time-out from the first. What has not come whole by then fails as a time-out does.
    class Pending {
    public:
        ~Pending();
        Pending(const Pending&) = delete;
        Pending& operator=(const Pending&) = delete;

        // More GETs under the same deadline; the index of the first of them among the outcomes.
        qsizetype add(const QStringList& urls);
        // Waits as every synchronous call does; the outcomes in the order the addresses were given.
        [[nodiscard]] QList<ServiceReply> wait();

    private:
        friend class ServiceClient;
        Pending(ServiceClient& client, const QString& token, const SendOptions& options);

        QString token_;
        SendOptions options_;
        std::unique_ptr<RequestGroup> group_;
        qsizetype nextLane_ = 0;
    };
    [[nodiscard]] std::unique_ptr<Pending> startAll(const QStringList& urls, const QString& token, const SendOptions& options = {});
    // startAll, waited for at once.
    [[nodiscard]] QList<ServiceReply> getAll(const QStringList& urls, const QString& token, const SendOptions& options = {});

private:
    // Qt's network layer runs all the connections of one manager on one thread, which the many
    // small replies of a page's images keep busy: requests sent together share a few managers.
    static constexpr int managerCount = 4;
    QNetworkAccessManager& manager(int lane = 0);
    [[nodiscard]] static Exchange exchange(const QByteArray& method, const QString& url, const QByteArray& body,
                                           const QString& token, const SendOptions& options);
    // Sends the exchange's next request.
    [[nodiscard]] QNetworkReply* startHop(const Exchange& x);
    // The outcome of a finished request, or nothing when it redirects (`x` then points at the next).
    [[nodiscard]] std::optional<ServiceReply> afterHop(Exchange& x, QNetworkReply& reply, bool requestSent);
    // Line breaks escaped and carriage returns dropped; false (told) when the text is not JSON.
    [[nodiscard]] bool preparePostBody(QString& body);
    // The reply text, with a failure logged and shown as every POST's.
    QString postOutcome(const QString& url, const ServiceReply& reply);

    ServiceHost* host_ = nullptr;
    int timeoutMs_ = defaultTimeoutMs;
    std::array<QPointer<QNetworkAccessManager>, managerCount> managers_;
};

// The program's client.
[[nodiscard]] ServiceClient& serviceClient();

// The program's client's calls (see ServiceClient).
QString httpGetJson(const QString& url, const QString& token);
QString httpPostJson(const QString& url, const JsonBody& body, const QString& token);

// A page or an image of a web site through the program's client, with its time-out and without the
// service's headers or a token: the body on status 200, nullopt otherwise. Nothing is logged.
[[nodiscard]] std::optional<QByteArray> fetchWebResource(const QString& url, bool followRedirects);
// The same for several addresses, started now under one deadline for all and waited for later.
[[nodiscard]] std::unique_ptr<ServiceClient::Pending> startWebResources(const QStringList& urls, bool followRedirects);
// The body of a web resource's reply on status 200; nullopt otherwise.
[[nodiscard]] std::optional<QByteArray> webBody(const ServiceReply& reply);

// A log entry through the program's client's host.
void serviceLog(const QString& entry);
