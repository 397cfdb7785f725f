#include "core/ServiceClient.h"

#include "core/AppNetworkManager.h"
#include "core/Dialogs.h"
#include "core/MainThreadGate.h"
#include "core/Translations.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>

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
    delete manager_.data();
}

ServiceHost& ServiceClient::host() const
{
    static DebugHost fallback;
    return host_ ? *host_ : fallback;
}

QNetworkAccessManager& ServiceClient::manager()
{
    // Owned by the application object as well, so a client outliving it leaves nothing behind.
    if (!manager_)
        manager_ = newAppNetworkManager();
    return *manager_;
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
    request.setTransferTimeout(timeoutMs_);
    return x.verb == "GET" ? manager().get(request) : manager().sendCustomRequest(request, x.verb, x.payload);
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

ServiceReply ServiceClient::send(const QByteArray& method, const QString& url, const QByteArray& body,
                                 const QString& token, const SendOptions& options)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    Exchange x = exchange(method, url, body, token, options);
    for (;;) {
        std::unique_ptr<QNetworkReply> reply(startHop(x));
        bool requestSent = false;
        QObject::connect(reply.get(), &QNetworkReply::requestSent, reply.get(), [&requestSent] { requestSent = true; });
        if (!reply->isFinished()) {
            const MainThreadGate::Wait wait;
            QEventLoop loop;
            QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        if (!reply->isFinished()) {
            // The application is ending (its quit ends every event loop): the request is dropped.
            reply->abort();
            ServiceReply cancelled;
            cancelled.failure = RequestFailure::Other;
            cancelled.errorText = QStringLiteral("The request was cancelled because the program is ending: ") + url;
            return cancelled;
        }
        if (std::optional<ServiceReply> result = afterHop(x, *reply, requestSent))
            return *result;
    }
}

void ServiceClient::sendAsync(const QByteArray& method, const QString& url, const QByteArray& body,
                              const QString& token, std::function<void(const ServiceReply&)> done)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    auto x = std::make_shared<Exchange>(exchange(method, url, body, token, SendOptions{}));
    auto finished = std::make_shared<std::function<void(const ServiceReply&)>>(std::move(done));
    startAsyncHop(x, finished);
}

void ServiceClient::startAsyncHop(const std::shared_ptr<Exchange>& x,
                                  const std::shared_ptr<std::function<void(const ServiceReply&)>>& done)
{
    QNetworkReply* reply = startHop(*x);
    auto requestSent = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [requestSent] { *requestSent = true; });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, x, done, requestSent] {
        reply->deleteLater();
        if (std::optional<ServiceReply> result = afterHop(*x, *reply, *requestSent))
            (*done)(*result);
        else
            startAsyncHop(x, done);
    });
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

std::optional<QByteArray> fetchWebResource(const QString& url, bool followRedirects)
{
    const ServiceReply reply = serviceClient().send("GET", url, QByteArray(), QString(), SendOptions{followRedirects, false});
    if (reply.failure != RequestFailure::None)
        return std::nullopt;
    return reply.body;
}

void serviceLog(const QString& entry)
{
    serviceClient().host().log(entry);
}
