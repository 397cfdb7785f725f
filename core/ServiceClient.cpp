#include "core/ServiceClient.h"

#include "core/AppException.h"
#include "core/AppNetworkManager.h"
#include "core/Dialogs.h"
#include "core/MainThreadGate.h"
#include "core/Translations.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <optional>

int timeZoneMinutes(const QDateTime& localNow)
{
    return int(std::lround(-localNow.offsetFromUtc() / 60.0));
}

int getTimeZoneMinutes()
{
    return timeZoneMinutes(QDateTime::currentDateTime());
}

QString apiUrl(const QString& base, const QString& endpoint, const QStringList& segments)
{
    QString url = base + endpoint;
    for (const QString& segment : segments)
        url += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segment, "!$&'()*+,;=:@"));
    return url;
}

namespace {

// Qt's parser takes an unknown escape such as "\d" for the letter itself: strings are checked here too.
bool stringsAreStrict(const QString& text)
{
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!inString) {
            inString = c == QLatin1Char('"');
            continue;
        }
        if (c == QLatin1Char('"')) {
            inString = false;
        } else if (c.unicode() < 0x20) {
            return false;
        } else if (c == QLatin1Char('\\')) {
            if (++i >= text.size())
                return false;
            const QChar e = text.at(i);
            if (e == QLatin1Char('u')) {
                if (i + 4 >= text.size())
                    return false;
                for (int k = 1; k <= 4; ++k)
                    if (!std::isxdigit(static_cast<unsigned char>(text.at(i + k).toLatin1())))
                        return false;
                i += 4;
            } else if (!QStringView(u"\"\\/bfnrt").contains(e)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool isValidJson(const QString& text)
{
    QJsonParseError error;
    QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && stringsAreStrict(text))
        return true;
    showMsg(::tr(QStringLiteral("msg015")));
    return false;
}

namespace {

// Used until the main window installs itself: entries go to the debug output.
class DebugHost final : public ServiceHost {
public:
    void log(const QString& entry) override { qWarning("%s", qUtf8Printable(entry)); }
    void beep() override {}
    void setCredits(const QString&) override {}
    QString tzoneMinutes() const override { return QString::number(getTimeZoneMinutes()); }
    const SettingsValues& settings() const override { return settings_; }
    const Session& session() const override { return session_; }
    QString identity() const override { return {}; }

private:
    SettingsValues settings_;
    Session session_;
};

bool isStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
           || error == QNetworkReply::ProtocolInvalidOperationError
           || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Scheme, host and port: a redirect that changes any of them leaves the service.
bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const auto port = [](const QUrl& u) { return u.port(u.scheme() == QLatin1String("https") ? 443 : 80); };
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

ServiceReply httpLayerFailure(int status, const QString& text)
{
    ServiceReply r;
    r.failure = RequestFailure::HttpLayer;
    r.status = status;
    r.errorText = text;
    return r;
}

} // namespace

RequestFailure classifyReply(bool isPost, int status, QNetworkReply::NetworkError error, bool requestSent)
{
    if (status > 0 && (error == QNetworkReply::NoError || isStatusError(error))) {
        if (isPost)
            return RequestFailure::None;
        return status == 200 && error == QNetworkReply::NoError ? RequestFailure::None : RequestFailure::HttpLayer;
    }
    switch (error) {
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return RequestFailure::HttpLayer;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::OperationCanceledError: // the transfer time-out
        return requestSent ? RequestFailure::HttpLayer : RequestFailure::Other;
    default:
        return RequestFailure::Other;
    }
}

ServiceClient::ServiceClient() = default;

ServiceClient::~ServiceClient()
{
    for (const QPointer<QNetworkAccessManager>& manager : managers_)
        delete manager.data();
}

ServiceHost& ServiceClient::host() const
{
    static DebugHost fallback;
    return host_ ? *host_ : fallback;
}

QNetworkAccessManager& ServiceClient::manager(int lane)
{
    QPointer<QNetworkAccessManager>& manager = managers_.at(lane);
    // Owned by the application object as well, so a client outliving it leaves nothing behind.
    if (!manager)
        manager = newAppNetworkManager();
    return *manager;
}

// One exchange with the redirects it follows: where it started, where it goes now, and what it sends.
struct ServiceClient::Exchange {
    QString url;
    QUrl start;
    QUrl current;
    QByteArray method;
    QByteArray verb;
    QByteArray payload;
    QString token;
    SendOptions options;
    bool withToken = false;
    int hop = 0;
    int lane = 0; // which of the managers sends it
};

ServiceClient::Exchange ServiceClient::exchange(const QByteArray& method, const QString& url, const QByteArray& body,
                                                const QString& token, const SendOptions& options)
{
    Exchange x;
    x.url = url;
    x.start = QUrl(url);
    x.current = x.start;
    x.method = method;
    x.verb = method;
    x.payload = body;
    x.token = token;
    x.options = options;
    x.withToken = options.serviceHeaders && !token.isEmpty();
    return x;
}

QNetworkReply* ServiceClient::startHop(const Exchange& x)
{
    QNetworkRequest request(x.current);
    if (x.options.serviceHeaders)
        request.setRawHeader("Content-Type", "application/json");
    if (x.options.serviceHeaders && x.verb == "POST")
        request.setRawHeader("tzoneminutes", host().tzoneMinutes().toUtf8());
    if (x.withToken)
        request.setRawHeader("Authorization", x.token.toUtf8());
    // Redirects are followed here, so the token can be held back from another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // No transfer time-out: it starts again with every byte. The request group's deadline bounds it.
    QNetworkAccessManager& lane = manager(x.lane);
    return x.verb == "GET" ? lane.get(request) : lane.sendCustomRequest(request, x.verb, x.payload);
}

std::optional<ServiceReply> ServiceClient::afterHop(Exchange& x, QNetworkReply& reply, bool requestSent)
{
    const QVariant statusValue = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusValue.isValid() ? statusValue.toInt() : 0;
    const QNetworkReply::NetworkError error = reply.error();
    const QByteArray location = reply.rawHeader("Location");

    if (x.options.followRedirects && isRedirect(status) && !location.isEmpty()
        && (error == QNetworkReply::NoError || isStatusError(error))) {
        if (x.hop == maxRedirects)
            return httpLayerFailure(status, QStringLiteral("Too many redirects: ") + x.url);
        const QUrl next = x.current.resolved(QUrl::fromEncoded(location));
        if (next.scheme() != QLatin1String("http") && next.scheme() != QLatin1String("https"))
            return httpLayerFailure(status, QStringLiteral("Redirect to an unsupported address: ") + next.toString());
        if (x.current.scheme() == QLatin1String("https") && next.scheme() == QLatin1String("http"))
            return httpLayerFailure(status, QStringLiteral("Insecure redirect: ") + next.toString());
        if (!sameOrigin(x.start, next))
            x.withToken = false;
        // As browsers do: 303 always, and 301/302 after a POST, continue as a GET without body.
        if (status == 303 || ((status == 301 || status == 302) && x.verb == "POST")) {
            x.verb = "GET";
            x.payload.clear();
        }
        x.current = next;
        ++x.hop;
        return std::nullopt;
    }

    ServiceReply result;
    result.status = status;
    result.failure = classifyReply(x.method == "POST", status, error, requestSent);
    if (result.failure == RequestFailure::None) {
        result.body = reply.readAll();
        result.credits = QString::fromUtf8(reply.rawHeader("X-RUZ-Credits")).trimmed();
    } else if (error == QNetworkReply::NoError) {
        result.errorText = QStringLiteral("The server answered with status %1").arg(status);
    } else {
        result.errorText = reply.errorString();
    }
    return result;
}

// Exchanges that run at the same time under one deadline, counted from their start whatever
// arrives meanwhile. At the deadline what has not come whole is aborted, as Qt's transfer time-out
// aborts a reply, so it fails with the same error and is judged as that time-out always was.
class ServiceClient::RequestGroup : public QObject {
public:
    RequestGroup(ServiceClient& client, QObject* parent = nullptr);
    ~RequestGroup() override;
    RequestGroup(const RequestGroup&) = delete;
    RequestGroup& operator=(const RequestGroup&) = delete;

    // Sends the exchanges; the first starts the deadline. Returns the index of the first outcome.
    qsizetype add(QList<Exchange> exchanges);
    // Runs once every exchange added so far has its outcome.
    void whenAllDone(std::function<void()> allDone) { allDone_ = std::move(allDone); }
    [[nodiscard]] bool finished() const { return open_ == 0; }
    [[nodiscard]] const QList<ServiceReply>& replies() const { return replies_; }
    // Waits without user input, the main-thread gate closed, until finished().
    void wait();
    // Gives up on what is still open (the program is ending, or nobody waits); `allDone` does not run.
    void cancel();

private:
    struct Item {
        Exchange x;
        QPointer<QNetworkReply> reply; // the hop in flight
        bool requestSent = false; // by any hop: the service has had the request
        bool done = false;
    };
    void startHop(qsizetype i);
    void hopFinished(qsizetype i, QNetworkReply* reply);
    void expire();

    ServiceClient& client_;
    QList<Item> items_;
    QList<ServiceReply> replies_;
    QList<QPointer<QNetworkReply>> sent_; // every hop's reply, deleted with the group
    qsizetype open_ = 0;
    QDeadlineTimer due_;
    QTimer deadline_;
    std::function<void()> allDone_;
};

ServiceClient::RequestGroup::RequestGroup(ServiceClient& client, QObject* parent) : QObject(parent), client_(client)
{
    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::PreciseTimer);
    connect(&deadline_, &QTimer::timeout, this, [this] { guarded([this] { expire(); }); });
}

ServiceClient::RequestGroup::~RequestGroup()
{
    for (const QPointer<QNetworkReply>& reply : std::as_const(sent_)) {
        if (!reply)
            continue;
        reply->disconnect(this);
        delete reply.data();
    }
}

qsizetype ServiceClient::RequestGroup::add(QList<Exchange> exchanges)
{
    if (items_.isEmpty())
        due_ = QDeadlineTimer(client_.timeoutMs_, Qt::PreciseTimer);
    const qsizetype first = items_.size();
    for (Exchange& x : exchanges)
        items_.append(Item{std::move(x), {}, false, false});
    replies_.resize(items_.size());
    open_ += exchanges.size();
    if (open_ > 0 && !deadline_.isActive())
        deadline_.start(int(std::max<qint64>(0, due_.remainingTime())));
    for (qsizetype i = first; i < items_.size(); ++i)
        startHop(i);
    return first;
}

void ServiceClient::RequestGroup::wait()
{
    if (finished())
        return;
    QEventLoop loop;
    whenAllDone([&loop] { loop.quit(); });
    {
        const MainThreadGate::Wait gate;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    allDone_ = nullptr;
    // The application is ending (its quit ends every event loop): the requests are dropped.
    if (!finished())
        cancel();
}

void ServiceClient::RequestGroup::startHop(qsizetype i)
{
    QNetworkReply* reply = client_.startHop(items_[i].x);
    sent_.append(reply);
    items_[i].reply = reply;
    connect(reply, &QNetworkReply::requestSent, this, [this, i, reply] {
        if (items_[i].reply == reply)
            items_[i].requestSent = true;
    });
    connect(reply, &QNetworkReply::finished, this, [this, i, reply] { guarded([&] { hopFinished(i, reply); }); });
    // Qt starts a request from the event loop; started now, it is under way while the caller works.
    QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    // A reply may be over before its signal could be connected.
    if (reply->isFinished())
        hopFinished(i, reply);
}

void ServiceClient::RequestGroup::hopFinished(qsizetype i, QNetworkReply* reply)
{
    Item& item = items_[i];
    if (item.done || item.reply != reply)
        return;
    std::optional<ServiceReply> outcome = client_.afterHop(item.x, *reply, item.requestSent);
    if (!outcome) {
        // A redirect came from a server that had the request: a deadline that cuts the next hop
        // short, before or after that hop's own request went out, is the exchange's read time-out.
        item.requestSent = true;
        reply->deleteLater();
        startHop(i);
        return;
    }
    item.done = true;
    replies_[i] = std::move(*outcome);
    // Freed while the others are still awaited rather than all at the end.
    reply->deleteLater();
    if (--open_ > 0)
        return;
    deadline_.stop();
    if (allDone_)
        allDone_();
}

void ServiceClient::RequestGroup::expire()
{
    // Copies of the pointers: an abort finishes its reply at once, and what that runs may start no hop.
    QList<QPair<qsizetype, QPointer<QNetworkReply>>> open;
    for (qsizetype i = 0; i < items_.size(); ++i)
        if (!items_[i].done)
            open.append({i, items_[i].reply});
    for (const auto& [i, reply] : std::as_const(open)) {
        if (!reply || items_[i].done)
            continue;
        reply->abort();
        hopFinished(i, reply);
    }
}

void ServiceClient::RequestGroup::cancel()
{
    for (qsizetype i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        if (item.done)
            continue;
        item.done = true;
        replies_[i].failure = RequestFailure::Other;
        replies_[i].errorText = QStringLiteral("The request was cancelled because the program is ending: ") + item.x.url;
        if (item.reply)
            item.reply->abort();
    }
    open_ = 0;
    deadline_.stop();
}

ServiceClient::Pending::Pending(ServiceClient& client, const QString& token, const SendOptions& options)
    : token_(token), options_(options), group_(std::make_unique<RequestGroup>(client))
{
}

ServiceClient::Pending::~Pending()
{
    // Freeing hundreds of replies can wait until the caller is done with what they brought.
    if (!group_->finished())
        group_->cancel();
    group_.release()->deleteLater();
}

qsizetype ServiceClient::Pending::add(const QStringList& urls)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    QList<Exchange> exchanges;
    exchanges.reserve(urls.size());
    for (const QString& url : urls) {
        exchanges.append(exchange("GET", url, QByteArray(), token_, options_));
        exchanges.last().lane = int(nextLane_++ % managerCount);
    }
    return group_->add(std::move(exchanges));
}

QList<ServiceReply> ServiceClient::Pending::wait()
{
    group_->wait();
    return group_->replies();
}

ServiceReply ServiceClient::send(const QByteArray& method, const QString& url, const QByteArray& body,
                                 const QString& token, const SendOptions& options)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    RequestGroup group(*this);
    (void)group.add({exchange(method, url, body, token, options)});
    group.wait();
    return group.replies().constFirst();
}

std::unique_ptr<ServiceClient::Pending> ServiceClient::startAll(const QStringList& urls, const QString& token,
                                                                const SendOptions& options)
{
    auto pending = std::unique_ptr<Pending>(new Pending(*this, token, options));
    (void)pending->add(urls);
    return pending;
}

QList<ServiceReply> ServiceClient::getAll(const QStringList& urls, const QString& token, const SendOptions& options)
{
    return startAll(urls, token, options)->wait();
}

void ServiceClient::sendAsync(const QByteArray& method, const QString& url, const QByteArray& body,
                              const QString& token, std::function<void(const ServiceReply&)> done)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    // A child of the network manager: it goes with the manager when the program ends before the reply.
    auto* group = new RequestGroup(*this, &manager());
    group->whenAllDone([group, done = std::move(done)] {
        const ServiceReply reply = group->replies().constFirst();
        group->deleteLater();
        done(reply);
    });
    (void)group->add({exchange(method, url, body, token, SendOptions{})});
}

QString ServiceClient::getJson(const QString& url, const QString& token)
{
    const ServiceReply reply = send("GET", url, QByteArray(), token);
    switch (reply.failure) {
    case RequestFailure::None:
        if (!reply.credits.isEmpty())
            host().setCredits(reply.credits);
        return QString::fromUtf8(reply.body);
    case RequestFailure::HttpLayer:
        host().log(url + QLatin1Char('\n') + reply.errorText);
        showMsg(trFmt(QStringLiteral("msg016"), {url}));
        return QString();
    case RequestFailure::Other:
        break;
    }
    host().log(QStringLiteral("General Error: ") + reply.errorText);
    return QString();
}

QString ServiceClient::postJson(const QString& url, const JsonBody& body, const QString& token)
{
    QString text = body.text();
    return postJsonText(url, text, token);
}

bool ServiceClient::preparePostBody(QString& body)
{
    body.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    body.remove(QLatin1Char('\r'));
    if (isValidJson(body))
        return true;
    host().beep();
    host().log(QStringLiteral("HTTP POST cannot be done. Wrong JSON! Contact developer! ") + body);
    return false;
}

QString ServiceClient::postOutcome(const QString& url, const ServiceReply& reply)
{
    switch (reply.failure) {
    case RequestFailure::None:
        if (!reply.credits.isEmpty())
            host().setCredits(reply.credits);
        return QString::fromUtf8(reply.body);
    case RequestFailure::HttpLayer:
        host().log(QStringLiteral("HTTP Error: ") + reply.errorText);
        host().log(url);
        showMsg(trFmt(QStringLiteral("msg016"), {url}));
        return QString();
    case RequestFailure::Other:
        break;
    }
    host().log(QStringLiteral("General Error: ") + reply.errorText);
    return QString();
}

QString ServiceClient::postJsonText(const QString& url, QString& body, const QString& token)
{
    if (!preparePostBody(body))
        return QString();
    return postOutcome(url, send("POST", url, body.toUtf8(), token));
}

void ServiceClient::postJsonLater(const QString& url, const JsonBody& body, const QString& token,
                                  std::function<void()> done)
{
    QString text = body.text();
    if (!preparePostBody(text)) {
        if (done)
            done();
        return;
    }
    sendAsync("POST", url, text.toUtf8(), token, [this, url, done = std::move(done)](const ServiceReply& reply) {
        // What a reply leads to (a log line, a message) waits until no synchronous wait is in progress.
        MainThreadGate::run([this, url, reply, done] {
            (void)postOutcome(url, reply);
            if (done)
                done();
        });
    });
}

ServiceClient& serviceClient()
{
    static ServiceClient client;
    return client;
}

QString httpGetJson(const QString& url, const QString& token)
{
    return serviceClient().getJson(url, token);
}

QString httpPostJson(const QString& url, const JsonBody& body, const QString& token)
{
    return serviceClient().postJson(url, body, token);
}

std::optional<QByteArray> webBody(const ServiceReply& reply)
{
    if (reply.failure != RequestFailure::None)
        return std::nullopt;
    return reply.body;
}

std::optional<QByteArray> fetchWebResource(const QString& url, bool followRedirects)
{
    return webBody(serviceClient().send("GET", url, QByteArray(), QString(), SendOptions{followRedirects, false}));
}

std::unique_ptr<ServiceClient::Pending> startWebResources(const QStringList& urls, bool followRedirects)
{
    return serviceClient().startAll(urls, QString(), SendOptions{followRedirects, false});
}

void serviceLog(const QString& entry)
{
    serviceClient().host().log(entry);
}
