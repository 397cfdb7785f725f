// The service client against the fake coordination service: bodies, URLs, headers, the two failure
// families and the credit header.
#include "core/JsonBody.h"
#include "core/MainThreadGate.h"
#include "core/ServiceClient.h"
#include "core/Translations.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/FakeService.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempInstall.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

namespace {

// A port on 127.0.0.1 that refuses connections.
quint16 closedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// A server on 127.0.0.1 whose queue of connections is full: a connection to it is never set up,
// so no request ever reaches it.
class StalledServer {
public:
    StalledServer()
    {
        server_.setListenBacklogSize(0);
        if (!server_.listen(QHostAddress::LocalHost, 0))
            return;
        server_.pauseAccepting();
        // The queue's one place, taken and never freed.
        filler_.connectToHost(QHostAddress::LocalHost, server_.serverPort());
        ready_ = filler_.waitForConnected(5000);
    }

    [[nodiscard]] bool isReady() const { return ready_; }
    [[nodiscard]] QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }

private:
    QTcpServer server_;
    QTcpSocket filler_;
    bool ready_ = false;
};

} // namespace

Q_DECLARE_METATYPE(FakeReply)

class TestServiceClient : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bodyForOrdinaryValues();
    void bodyKeepsEveryValue_data();
    void bodyKeepsEveryValue();
    void urlSegments_data();
    void urlSegments();
    void segmentsReachTheServiceIntact();
    void classify_data();
    void classify();
    void timeZone_data();
    void timeZone();

    void headersOfPostAndGet();
    void replies_data();
    void replies();
    void redirectLoopIsAnHttpFailure();
    void tokenStaysWithTheService();
    void readTimeOutIsAnHttpFailure();
    void timeOutAfterARedirectIsAnHttpFailure();
    void slowRepliesEndAtTheDeadline_data();
    void slowRepliesEndAtTheDeadline();
    void requestsTogetherShareOneDeadline();
    void refusedConnectionIsLoggedOnly();
    void invalidBodyIsNeverSent_data();
    void invalidBodyIsNeverSent();
    void lineBreaksOfATextBody();
    void timedWorkWaitsForTheCall();

private:
    std::unique_ptr<FakeService> fake_;
    std::unique_ptr<ServiceClient> client_;
    RecordingHost host_;
    Translations table_;
    std::unique_ptr<InstalledDialogs> dialogs_;
};

void TestServiceClient::initTestCase()
{
    QVERIFY(table_.loadFile(TempInstall::resourcesSourceDir() + QStringLiteral("translations/en.translations.txt")));
    Translations::install(&table_);
}

void TestServiceClient::init()
{
    fake_ = std::make_unique<FakeService>();
    QVERIFY(fake_->isListening());
    host_ = RecordingHost();
    host_.tz = QStringLiteral("-60");
    client_ = std::make_unique<ServiceClient>();
    client_->setHost(&host_);
    dialogs_ = std::make_unique<InstalledDialogs>();
}

void TestServiceClient::cleanup()
{
    dialogs_.reset();
    client_.reset();
    fake_.reset();
}

void TestServiceClient::bodyForOrdinaryValues()
{
    QCOMPARE(JsonBody()
                 .str(QStringLiteral("username"), QStringLiteral("bob@x.org"))
                 .str(QStringLiteral("password"), QStringLiteral("pw"))
                 .str(QStringLiteral("orgname"), QStringLiteral("org1"))
                 .text(),
             QStringLiteral(R"({"username":"bob@x.org","password":"pw","orgname":"org1"})"));
    QCOMPARE(JsonBody()
                 .str(QStringLiteral("orgname"), QStringLiteral("acme"))
                 .bare(QStringLiteral("isadmin"), QStringLiteral("1"))
                 .obj(QStringLiteral("properties"), JsonBody().str(QStringLiteral("a"), QString()))
                 .text(),
             QStringLiteral(R"({"orgname":"acme","isadmin":1,"properties":{"a":""}})"));
    QCOMPARE(JsonBody().text(), QStringLiteral("{}"));
}

void TestServiceClient::bodyKeepsEveryValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("quote") << QStringLiteral("say \"hi\"");
    QTest::newRow("backslash") << QStringLiteral("a\\b");
    QTest::newRow("windows path") << QStringLiteral("C:\\data\\new");
    QTest::newRow("CR LF") << QStringLiteral("line one\r\nline two\r\n");
    QTest::newRow("tab and control") << QStringLiteral("a\tb\x01" "c\x1f");
    QTest::newRow("non-ASCII") << QStringLiteral("Grüße – 日本 😀");
    QTest::newRow("empty") << QString();
    QTest::newRow("literal backslash n") << QStringLiteral("not a\\nline break");
    QTest::newRow("looks like JSON") << QStringLiteral("\",\"isadmin\":1,\"x\":\"");
}

void TestServiceClient::bodyKeepsEveryValue()
{
    QFETCH(QString, value);
    const QString text = JsonBody()
                             .str(QStringLiteral("first"), value)
                             .str(QStringLiteral("second"), QStringLiteral("b"))
                             .bare(QStringLiteral("third"), QStringLiteral("0"))
                             .text();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QString expected = value;
    expected.remove(QLatin1Char('\r'));
    QCOMPARE(doc.object().value(QStringLiteral("first")).toString(), expected);
    QCOMPARE(doc.object().size(), 3);
    // No raw line break, so the client's rewrite of line feeds never touches a built body.
    QVERIFY(!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')));
    QVERIFY(text.indexOf(QLatin1String("\"first\"")) < text.indexOf(QLatin1String("\"second\"")));
    QVERIFY(text.indexOf(QLatin1String("\"second\"")) < text.indexOf(QLatin1String("\"third\"")));
}

void TestServiceClient::urlSegments_data()
{
    QTest::addColumn<QStringList>("segments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList() << QStringLiteral("https://s/v1/api/ep");
    QTest::newRow("plain identifiers") << QStringList{QStringLiteral("acme"), QStringLiteral("shop_1")}
                                       << QStringLiteral("https://s/v1/api/ep/acme/shop_1");
    QTest::newRow("comma list and mail")
        << QStringList{QStringLiteral("a.txt,b.txt,"), QStringLiteral("bob@x.org")}
        << QStringLiteral("https://s/v1/api/ep/a.txt,b.txt,/bob@x.org");
    QTest::newRow("characters that split a URL")
        << QStringList{QStringLiteral("a b#c?d%e/f")} << QStringLiteral("https://s/v1/api/ep/a%20b%23c%3Fd%25e%2Ff");
    QTest::newRow("non-ASCII") << QStringList{QStringLiteral("ü")} << QStringLiteral("https://s/v1/api/ep/%C3%BC");
    QTest::newRow("empty segment") << QStringList{QString(), QStringLiteral("x")}
                                   << QStringLiteral("https://s/v1/api/ep//x");
}

void TestServiceClient::urlSegments()
{
    QFETCH(QStringList, segments);
    QFETCH(QString, expected);
    QCOMPARE(apiUrl(QStringLiteral("https://s/v1/api/"), QStringLiteral("ep"), segments), expected);
}

void TestServiceClient::segmentsReachTheServiceIntact()
{
    fake_->setDefault(QStringLiteral("checkIfMemberOfRepo"), FakeReply::text(QStringLiteral("OK")));
    const QStringList segments{QStringLiteral("ac me"), QStringLiteral("re#po?x"), QStringLiteral("50%/2"),
                               QStringLiteral("Ünï"), QStringLiteral("(a),[b];c")};
    QCOMPARE(client_->getJson(apiUrl(fake_->baseUrl(), QStringLiteral("checkIfMemberOfRepo"), segments), QString()),
             QStringLiteral("OK"));
    QCOMPARE(fake_->lastRequest().params, segments);
    QVERIFY(host_.entries.isEmpty());
}

void TestServiceClient::classify_data()
{
    QTest::addColumn<bool>("isPost");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("expected");
    using E = QNetworkReply::NetworkError;
    const int none = int(RequestFailure::None), http = int(RequestFailure::HttpLayer), other = int(RequestFailure::Other);
    QTest::newRow("GET 200") << false << 200 << int(E::NoError) << true << none;
    QTest::newRow("GET 204") << false << 204 << int(E::NoError) << true << http;
    QTest::newRow("GET 404") << false << 404 << int(E::ContentNotFoundError) << true << http;
    QTest::newRow("GET 500") << false << 500 << int(E::InternalServerError) << true << http;
    QTest::newRow("POST 404") << true << 404 << int(E::ContentNotFoundError) << true << none;
    QTest::newRow("POST 401") << true << 401 << int(E::AuthenticationRequiredError) << true << none;
    QTest::newRow("POST 503") << true << 503 << int(E::ServiceUnavailableError) << true << none;
    QTest::newRow("GET truncated body") << false << 200 << int(E::RemoteHostClosedError) << true << http;
    QTest::newRow("POST truncated body") << true << 200 << int(E::RemoteHostClosedError) << true << http;
    QTest::newRow("read time-out") << false << 0 << int(E::OperationCanceledError) << true << http;
    QTest::newRow("connect time-out") << true << 0 << int(E::OperationCanceledError) << false << other;
    QTest::newRow("too many redirects") << false << 302 << int(E::TooManyRedirectsError) << true << http;
    QTest::newRow("insecure redirect") << false << 301 << int(E::InsecureRedirectError) << true << http;
    QTest::newRow("refused") << false << 0 << int(E::ConnectionRefusedError) << false << other;
    QTest::newRow("host not found") << true << 0 << int(E::HostNotFoundError) << false << other;
    QTest::newRow("TLS") << false << 0 << int(E::SslHandshakeFailedError) << false << other;
    QTest::newRow("proxy") << false << 0 << int(E::ProxyConnectionRefusedError) << false << other;
}

void TestServiceClient::classify()
{
    QFETCH(bool, isPost);
    QFETCH(int, status);
    QFETCH(int, error);
    QFETCH(bool, sent);
    QFETCH(int, expected);
    QCOMPARE(int(classifyReply(isPost, status, QNetworkReply::NetworkError(error), sent)), expected);
}

void TestServiceClient::timeZone_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("expected");
    QTest::newRow("India") << QByteArray("Asia/Kolkata") << QDate(2024, 7, 1) << -330;
    QTest::newRow("Nepal") << QByteArray("Asia/Kathmandu") << QDate(2024, 7, 1) << -345;
    QTest::newRow("New York, winter") << QByteArray("America/New_York") << QDate(2024, 1, 15) << 300;
    QTest::newRow("New York, summer") << QByteArray("America/New_York") << QDate(2024, 7, 15) << 240;
    QTest::newRow("UTC") << QByteArray("UTC") << QDate(2024, 1, 15) << 0;
    QTest::newRow("Berlin, winter") << QByteArray("Europe/Berlin") << QDate(2024, 1, 15) << -60;
}

void TestServiceClient::timeZone()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, date);
    QFETCH(int, expected);
    const QTimeZone tz(zone);
    if (!tz.isValid())
        QSKIP("time zone data missing");
    QCOMPARE(timeZoneMinutes(QDateTime(date, QTime(12, 0), tz)), expected);
}

void TestServiceClient::headersOfPostAndGet()
{
    fake_->setDefault(QStringLiteral("saveUserNotes"), FakeReply::text(QStringLiteral("done")));
    fake_->setDefault(QStringLiteral("countOrgRepo"), FakeReply::text(QStringLiteral("owner,3")));

    QCOMPARE(client_->postJson(fake_->url(QStringLiteral("saveUserNotes")), JsonBody().str(QStringLiteral("a"), QStringLiteral("b")),
                               QStringLiteral("tok")),
             QStringLiteral("done"));
    const RecordedRequest post = fake_->lastRequest(QStringLiteral("saveUserNotes"));
    QCOMPARE(post.method, QByteArray("POST"));
    QCOMPARE(post.body, QByteArray(R"({"a":"b"})"));
    QCOMPARE(post.contentType(), QStringLiteral("application/json"));
    QCOMPARE(post.tzoneMinutes(), QStringLiteral("-60"));
    QCOMPARE(post.authorization(), QStringLiteral("tok"));
    const QList<QByteArray> names = post.headerNames();
    QVERIFY(names.indexOf("Content-Type") < names.indexOf("tzoneminutes"));
    QVERIFY(names.indexOf("tzoneminutes") < names.indexOf("Authorization"));
    QCOMPARE(post.headerCount("Cookie"), 0);

    // Escaped and dropped characters, non-ASCII as UTF-8, exactly as they arrive.
    QCOMPARE(client_->postJson(fake_->url(QStringLiteral("saveUserNotes")),
                               JsonBody().str(QStringLiteral("note"), QStringLiteral("Grüße\r\n\"x\\y\"")), QString()),
             QStringLiteral("done"));
    QCOMPARE(fake_->lastRequest().body, QByteArray("{\"note\":\"Gr\xC3\xBC\xC3\x9F" "e\\n\\\"x\\\\y\\\"\"}"));
    QVERIFY(!fake_->lastRequest().hasHeader("Authorization"));

    QCOMPARE(client_->getJson(fake_->url(QStringLiteral("countOrgRepo"), {QStringLiteral("acme")}), QString()),
             QStringLiteral("owner,3"));
    const RecordedRequest get = fake_->lastRequest(QStringLiteral("countOrgRepo"));
    QCOMPARE(get.method, QByteArray("GET"));
    QCOMPARE(get.contentType(), QStringLiteral("application/json"));
    QVERIFY(!get.hasHeader("Authorization"));
    QVERIFY(!get.hasHeader("tzoneminutes"));
    QVERIFY(host_.entries.isEmpty());
}

void TestServiceClient::replies_data()
{
    QTest::addColumn<bool>("isPost");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("family");     // RequestFailure as int
    QTest::addColumn<QString>("credits"); // the caption afterwards
    const int none = int(RequestFailure::None), http = int(RequestFailure::HttpLayer);

    QTest::newRow("GET 200 with credits")
        << false << FakeReply::text(QStringLiteral("hello")).withCredits(QStringLiteral(" 42 ")) << QStringLiteral("hello")
        << none << QStringLiteral("42");
    QTest::newRow("GET 200, blank credits")
        << false << FakeReply::text(QStringLiteral("hello")).withCredits(QStringLiteral("  ")) << QStringLiteral("hello")
        << none << QStringLiteral("0000");
    QTest::newRow("GET 404") << false << FakeReply::text(QStringLiteral("nope"), 404).withCredits(QStringLiteral("7"))
                             << QString() << http << QStringLiteral("0000");
    QTest::newRow("GET 204") << false << FakeReply::text(QString(), 204) << QString() << http << QStringLiteral("0000");
    QTest::newRow("GET 500") << false << FakeReply::text(QStringLiteral("<html>"), 500) << QString() << http
                             << QStringLiteral("0000");
    QTest::newRow("GET truncated body")
        << false << FakeReply::text(QStringLiteral("hello")).truncatedBy(45).withCredits(QStringLiteral("9"))
        << QString() << http << QStringLiteral("0000");
    QTest::newRow("POST 404 returns the page")
        << true << FakeReply::text(QStringLiteral("nope"), 404).withCredits(QStringLiteral("7")) << QStringLiteral("nope")
        << none << QStringLiteral("7");
    QTest::newRow("POST 500 returns the page") << true << FakeReply::text(QStringLiteral("<h1>Oops</h1>"), 500)
                                               << QStringLiteral("<h1>Oops</h1>") << none << QStringLiteral("0000");
    QTest::newRow("POST truncated body") << true << FakeReply::text(QStringLiteral("hel")).truncatedBy(10) << QString()
                                         << http << QStringLiteral("0000");
    QTest::newRow("POST non-ASCII reply") << true << FakeReply::text(QStringLiteral("Grüße")) << QStringLiteral("Grüße")
                                          << none << QStringLiteral("0000");
}

void TestServiceClient::replies()
{
    QFETCH(bool, isPost);
    QFETCH(FakeReply, reply);
    QFETCH(QString, expected);
    QFETCH(int, family);
    QFETCH(QString, credits);
    fake_->setDefault(QStringLiteral("endpoint"), reply);
    const QString url = fake_->url(QStringLiteral("endpoint"));

    const QString result = isPost ? client_->postJson(url, JsonBody().str(QStringLiteral("k"), QStringLiteral("v")), QString())
                                  : client_->getJson(url, QString());
    QCOMPARE(result, expected);
    QCOMPARE(host_.credits, credits);
    QCOMPARE(fake_->requestCount(), 1);
    if (family == int(RequestFailure::None)) {
        QCOMPARE(host_.entries, QStringList());
        QCOMPARE(dialogs_->messages(), QStringList());
        return;
    }
    // The HTTP layer's failures: logged in the method's form and shown with the URL.
    if (isPost) {
        QCOMPARE(host_.entries.size(), 2);
        QVERIFY2(host_.entries.at(0).startsWith(QLatin1String("HTTP Error: ")), qPrintable(host_.entries.at(0)));
        QVERIFY(host_.entries.at(0).size() > 12);
        QCOMPARE(host_.entries.at(1), url);
    } else {
        QCOMPARE(host_.entries.size(), 1);
        QVERIFY2(host_.entries.at(0).startsWith(url + QLatin1Char('\n')), qPrintable(host_.entries.at(0)));
        QVERIFY(host_.entries.at(0).size() > url.size() + 1);
    }
    QCOMPARE(dialogs_->messages(), QStringList{trFmt(QStringLiteral("msg016"), {url})});
}

void TestServiceClient::redirectLoopIsAnHttpFailure()
{
    fake_->setDefault(QStringLiteral("final"), FakeReply::text(QStringLiteral("arrived")).withCredits(QStringLiteral("5")));
    fake_->setDefault(QStringLiteral("moved"), FakeReply::redirectTo(fake_->url(QStringLiteral("final"))));
    QCOMPARE(client_->getJson(fake_->url(QStringLiteral("moved")), QString()), QStringLiteral("arrived"));
    QCOMPARE(host_.credits, QStringLiteral("5"));

    fake_->setDefault(QStringLiteral("loop"), FakeReply::redirectTo(QStringLiteral("/v1/api/loop")));
    const QString url = fake_->url(QStringLiteral("loop"));
    QCOMPARE(client_->getJson(url, QString()), QString());
    QCOMPARE(fake_->requestCount(QStringLiteral("loop")), ServiceClient::maxRedirects + 1);
    QCOMPARE(host_.entries.size(), 1);
    QVERIFY(host_.entries.at(0).startsWith(url + QLatin1Char('\n')));
    QCOMPARE(dialogs_->messages(), QStringList{trFmt(QStringLiteral("msg016"), {url})});
}

void TestServiceClient::tokenStaysWithTheService()
{
    FakeService other;
    other.setDefault(QStringLiteral("elsewhere"), FakeReply::text(QStringLiteral("there")));
    fake_->setDefault(QStringLiteral("here"), FakeReply::text(QStringLiteral("here")));
    fake_->setDefault(QStringLiteral("inside"), FakeReply::redirectTo(fake_->url(QStringLiteral("here"))));
    fake_->setDefault(QStringLiteral("outside"), FakeReply::redirectTo(other.url(QStringLiteral("elsewhere"))));

    QCOMPARE(client_->getJson(fake_->url(QStringLiteral("inside")), QStringLiteral("tok")), QStringLiteral("here"));
    QCOMPARE(fake_->lastRequest(QStringLiteral("here")).authorization(), QStringLiteral("tok"));

    QCOMPARE(client_->getJson(fake_->url(QStringLiteral("outside")), QStringLiteral("tok")), QStringLiteral("there"));
    QCOMPARE(fake_->lastRequest(QStringLiteral("outside")).authorization(), QStringLiteral("tok"));
    QVERIFY(!other.lastRequest(QStringLiteral("elsewhere")).hasHeader("Authorization"));
}

void TestServiceClient::readTimeOutIsAnHttpFailure()
{
    fake_->setDefault(QStringLiteral("slow"), FakeReply::hanging());
    // Short, for a reply that never comes: the other cases keep the client's own time-out, which a
    // busy machine never reaches.
    client_->setTimeoutMs(300);
    const QString url = fake_->url(QStringLiteral("slow"));
    QCOMPARE(client_->getJson(url, QString()), QString());
    QCOMPARE(host_.entries.size(), 1);
    QVERIFY(host_.entries.at(0).startsWith(url + QLatin1Char('\n')));

    host_.entries.clear();
    QCOMPARE(client_->postJson(url, JsonBody(), QStringLiteral("tok")), QString());
    QCOMPARE(host_.entries.size(), 2);
    QVERIFY(host_.entries.at(0).startsWith(QLatin1String("HTTP Error: ")));
    QCOMPARE(dialogs_->messages().size(), 2);
}

void TestServiceClient::timeOutAfterARedirectIsAnHttpFailure()
{
    // The service has the request and sends it on to a server that never takes it up: the deadline
    // cuts short a hop whose own request never went out, and the exchange timed out all the same.
    StalledServer stalled;
    QVERIFY(stalled.isReady());
    fake_->setDefault(QStringLiteral("moved"), FakeReply::redirectTo(stalled.url(QStringLiteral("/v1/api/moved")), 307));
    client_->setTimeoutMs(300);
    const QString url = fake_->url(QStringLiteral("moved"));

    QCOMPARE(client_->getJson(url, QStringLiteral("tok")), QString());
    QCOMPARE(host_.entries.size(), 1);
    QVERIFY2(host_.entries.at(0).startsWith(url + QLatin1Char('\n')), qPrintable(host_.entries.at(0)));

    host_.entries.clear();
    QCOMPARE(client_->postJson(url, JsonBody(), QStringLiteral("tok")), QString());
    QCOMPARE(host_.entries.size(), 2);
    QVERIFY2(host_.entries.at(0).startsWith(QLatin1String("HTTP Error: ")), qPrintable(host_.entries.at(0)));
    QCOMPARE(host_.entries.at(1), url);
    QCOMPARE(dialogs_->messages(), QStringList(2, trFmt(QStringLiteral("msg016"), {url})));
    QCOMPARE(fake_->requestCount(QStringLiteral("moved")), 2);
}

void TestServiceClient::slowRepliesEndAtTheDeadline_data()
{
    QTest::addColumn<QString>("call");   // "GET", "POST" or "POST later" (not waited for)
    QTest::addColumn<FakeReply>("slow"); // each piece of it comes well within the time-out
    const FakeReply trickle = FakeReply::text(QString(40, QLatin1Char('x'))).trickled(1, 100);
    // Four hops of 150 ms each: 600 ms in all against the 300 ms time-out.
    const FakeReply hops = FakeReply::redirectTo(QStringLiteral("/v1/api/hop1")).delayed(150);
    QTest::newRow("GET, a body a byte at a time") << "GET" << trickle;
    QTest::newRow("POST, a body a byte at a time") << "POST" << trickle;
    QTest::newRow("POST later, a body a byte at a time") << "POST later" << trickle;
    QTest::newRow("GET through slow redirects") << "GET" << hops;
    QTest::newRow("POST later through slow redirects") << "POST later" << hops;
}

void TestServiceClient::slowRepliesEndAtTheDeadline()
{
    QFETCH(QString, call);
    QFETCH(FakeReply, slow);
    fake_->setDefault(QStringLiteral("hop1"), FakeReply::redirectTo(QStringLiteral("/v1/api/hop2")).delayed(150));
    fake_->setDefault(QStringLiteral("hop2"), FakeReply::redirectTo(QStringLiteral("/v1/api/hop3")).delayed(150));
    fake_->setDefault(QStringLiteral("hop3"), FakeReply::text(QStringLiteral("arrived")).delayed(150));
    // Short: no reply here comes whole in less than twice this, however busy the machine.
    client_->setTimeoutMs(300);
    const QString url = fake_->url(QStringLiteral("slow"));
    const auto request = [&] {
        if (call == QLatin1String("GET"))
            return client_->getJson(url, QStringLiteral("tok"));
        if (call == QLatin1String("POST"))
            return client_->postJson(url, JsonBody(), QStringLiteral("tok"));
        bool done = false;
        client_->postJsonLater(url, JsonBody(), QStringLiteral("tok"), [&done] { done = true; });
        if (!QTest::qWaitFor([&done] { return done; }, 20000))
            return QStringLiteral("never ended");
        return QString();
    };

    // What a server that sends nothing at all leads to: the time-out as it always was.
    fake_->setDefault(QStringLiteral("slow"), FakeReply::hanging());
    QCOMPARE(request(), QString());
    const QStringList timedOut = host_.entries;
    const QStringList shown = dialogs_->messages();
    QVERIFY(!timedOut.isEmpty());
    QCOMPARE(shown, QStringList{trFmt(QStringLiteral("msg016"), {url})});

    // A server that keeps the request alive ends the same way, at the same deadline.
    host_.entries.clear();
    dialogs_->clearRecord();
    fake_->setDefault(QStringLiteral("slow"), slow);
    QCOMPARE(request(), QString());
    QCOMPARE(host_.entries, timedOut);
    QCOMPARE(dialogs_->messages(), shown);
    QCOMPARE(fake_->requestCount(QStringLiteral("hop3")), 0);
}

void TestServiceClient::requestsTogetherShareOneDeadline()
{
    fake_->setDefault(QStringLiteral("quick"), FakeReply::text(QStringLiteral("quick")));
    fake_->setDefault(QStringLiteral("held"), FakeReply::hanging());
    fake_->setDefault(QStringLiteral("trickle"), FakeReply::text(QString(40, QLatin1Char('x'))).trickled(1, 100));
    fake_->setDefault(QStringLiteral("missing"), FakeReply::text(QStringLiteral("none"), 404));
    const QStringList urls{fake_->url(QStringLiteral("held")), fake_->url(QStringLiteral("quick")),
                           fake_->url(QStringLiteral("trickle")), fake_->url(QStringLiteral("missing"))};

    // Time enough for the quick ones on a busy machine; the trickle takes twice as long.
    client_->setTimeoutMs(2000);
    const QList<ServiceReply> replies = client_->getAll(urls, QString(), SendOptions{false, false});
    QCOMPARE(replies.size(), 4);
    QCOMPARE(replies.at(1).failure, RequestFailure::None);
    QCOMPARE(replies.at(1).body, QByteArray("quick"));
    QCOMPARE(replies.at(3).failure, RequestFailure::HttpLayer);
    QCOMPARE(replies.at(3).status, 404);
    // What had not come whole by the deadline failed as a time-out does.
    const ServiceReply timedOut = client_->send("GET", urls.at(0), QByteArray(), QString(), SendOptions{false, false});
    for (const int i : {0, 2}) {
        QCOMPARE(replies.at(i).failure, timedOut.failure);
        QCOMPARE(replies.at(i).errorText, timedOut.errorText);
        QVERIFY(replies.at(i).body.isEmpty());
    }
    // The group logs nothing and shows nothing itself.
    QVERIFY(host_.entries.isEmpty());
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestServiceClient::refusedConnectionIsLoggedOnly()
{
    const QString url = QStringLiteral("http://127.0.0.1:%1/v1/api/silentLogin").arg(closedPort());
    QCOMPARE(client_->postJson(url, JsonBody().str(QStringLiteral("a"), QStringLiteral("b")), QString()), QString());
    QCOMPARE(client_->getJson(url, QStringLiteral("tok")), QString());
    QCOMPARE(host_.entries.size(), 2);
    for (const QString& entry : host_.entries) {
        QVERIFY2(entry.startsWith(QLatin1String("General Error: ")), qPrintable(entry));
        QVERIFY(entry.size() > 15);
    }
    QCOMPARE(dialogs_->calls().size(), 0);
    QCOMPARE(host_.credits, QStringLiteral("0000"));
}

void TestServiceClient::invalidBodyIsNeverSent_data()
{
    QTest::addColumn<QString>("body");
    QTest::newRow("stray quote") << QStringLiteral(R"({"a":"x"y"})");
    QTest::newRow("bad escape") << QStringLiteral(R"({"path":"C:\data"})");
    QTest::newRow("short unicode escape") << QStringLiteral(R"({"a":"\u12"})");
    QTest::newRow("text after the value") << QStringLiteral(R"({"a":1} x)");
    QTest::newRow("unclosed") << QStringLiteral(R"({"a":"x")");
    QTest::newRow("empty") << QString();
}

void TestServiceClient::invalidBodyIsNeverSent()
{
    QFETCH(QString, body);
    fake_->setDefault(QStringLiteral("saveUserNotes"), FakeReply::text(QStringLiteral("done")));
    QString text = body;
    QCOMPARE(client_->postJsonText(fake_->url(QStringLiteral("saveUserNotes")), text, QStringLiteral("tok")), QString());
    QCOMPARE(fake_->requestCount(), 0);
    QCOMPARE(dialogs_->messages(), QStringList{::tr(QStringLiteral("msg015"))});
    QCOMPARE(host_.beeps, 1);
    QCOMPARE(host_.entries, QStringList{QStringLiteral("HTTP POST cannot be done. Wrong JSON! Contact developer! ") + body});
}

void TestServiceClient::lineBreaksOfATextBody()
{
    fake_->setDefault(QStringLiteral("saveUserNotes"), FakeReply::text(QStringLiteral("done")));
    QString text = QStringLiteral("{\"note\":\"one\r\ntwo\nthree\\nfour\"}");
    QCOMPARE(client_->postJsonText(fake_->url(QStringLiteral("saveUserNotes")), text, QString()), QStringLiteral("done"));
    QCOMPARE(text, QStringLiteral(R"({"note":"one\ntwo\nthree\nfour"})"));
    QCOMPARE(fake_->lastRequest().body, text.toUtf8());

    QCOMPARE(client_->postJson(fake_->url(QStringLiteral("saveUserNotes")),
                               JsonBody().str(QStringLiteral("note"), QStringLiteral("one\r\ntwo")), QString()),
             QStringLiteral("done"));
    QCOMPARE(fake_->lastRequest().body, QByteArray(R"({"note":"one\ntwo"})"));

    text = QStringLiteral(R"({"a":"\u00e9\/\"\\\t","b":[1,true,null]})");
    QCOMPARE(client_->postJsonText(fake_->url(QStringLiteral("saveUserNotes")), text, QString()), QStringLiteral("done"));
    QCOMPARE(fake_->lastRequest().body, text.toUtf8());
    QCOMPARE(host_.beeps, 0);
}

void TestServiceClient::timedWorkWaitsForTheCall()
{
    // The reply waits for the timer: the call cannot end before the timer fired inside it.
    fake_->setDefault(QStringLiteral("slow"), FakeReply::hanging());
    QStringList order;
    bool busyDuringCall = false;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] {
        if (fake_->hangingCount() == 0)
            return;
        timer.stop();
        busyDuringCall = MainThreadGate::busy();
        MainThreadGate::run([&] { order.append(QStringLiteral("timer work")); });
        fake_->releaseHanging(FakeReply::text(QStringLiteral("late")));
    });
    timer.start(10);
    QCOMPARE(client_->getJson(fake_->url(QStringLiteral("slow")), QString()), QStringLiteral("late"));
    order.append(QStringLiteral("call returned"));
    QVERIFY(busyDuringCall);
    QTRY_COMPARE(order, (QStringList{QStringLiteral("call returned"), QStringLiteral("timer work")}));
}

QTEST_MAIN(TestServiceClient)
#include "tst_serviceclient.moc"
