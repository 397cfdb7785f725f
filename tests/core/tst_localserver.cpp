// The local HTTP server over real connections on 127.0.0.1: its routes and replies, who may use
// it, its limits, the one-time hand-off page, and - with the main window - what the posted
// actions do, when they are processed, and the server's start and stop.
#include "core/LocalHttpServer.h"
#include "core/window/LocalServer.h"
#include "core/MainThreadGate.h"
#include "core/window/TForm1.h"
#include "core/Translations.h"
#include "git/window/LogPage.h"
#include "platform/AppControl.h"
#include "tests/support/RawHttp.h"
#include "tests/support/WindowFixture.h"
#include "workfolder/WorkContext.h"

#include <QEventLoop>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

const QStringList allowedSites = {QStringLiteral("https://app.test/dashboard.html"), QStringLiteral("https://api.test/v1/api/"),
                                  QStringLiteral("https://help.test/"), QStringLiteral("https://help.test/saas/")};

// The methods every reply is expected to allow.
const QByteArray corsMethods = "GET,POST,PATCH,DELETE,OPTIONS";

QString readFile(const QString& path)
{
    QFile file(path);
    // A missing file gives "<missing>", so it never equals an expected content, not even an empty
    // one.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

// Starts the raw request and waits for its whole response, so each call is one connection with one
// reply.
RawResponse call(quint16 port, const QByteArray& request)
{
    std::future<RawResponse> pending = RawHttp::start(port, request);
    return RawHttp::wait(pending);
}

// Posts a value to /setValue, the path that queues it.
RawResponse post(quint16 port, const QByteArray& body, const QList<QByteArray>& headers = {})
{
    return call(port, RawHttp::request("POST", "/setValue", port, headers, body));
}

} // namespace

// The first group drives a standalone LocalHttpServer over real sockets. The second starts the
// main window and works with the server the window runs itself.
class TestLocalServer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // the server alone
    void routeTable_data();
    void routeTable();
    void getvalueAnswersTheNewestUnprocessedValue();
    void security_data();
    void security();
    void sizeLimits_data();
    void sizeLimits();
    void handoffIsAnsweredOnceWithinItsLifetime();
    void handoffPageCannotBeBrokenOutOf();
    void idleAndMalformedConnectionsAreClosed();
    void connectionEndIsReportedAfterTheReply();
    void startAndStop();

    // with the main window
    void startupStartsTheServerAndDestructionStopsIt();
    void portInUseEndsTheProgram();
    void setlatlongReachesSessionFileOnce();
    void pushedForgetsRepositoryAndRunsBuildScript();
    void pushedWithHostileRepositoryRunsNothing_data();
    void pushedWithHostileRepositoryRunsNothing();
    void helpRequestOpensPageOnTheHelpTimer();
    void helpRequestForAnotherPathOfTheSiteIsRefused();
    void loginErrorShowsNoticeAndCapitalisedActionsDoNothing();
    void nothingIsProcessedWhileClosing();
    void postsDuringASlowServiceCallWaitAndKeepTheirOrder();

private:
    // A started window with the settings of these tests and `extraIni`.
    TForm1* startWindow(const QString& extraIni = {});
    [[nodiscard]] static quint16 portOf(const TForm1& form);

    std::unique_ptr<WindowFixture> fixture_;
    ScriptedDialogs* dialogs_ = nullptr;
    // A fresh server per test, on a free port picked by the system.
    std::unique_ptr<LocalHttpServer> server_;
    quint16 port_ = 0;
};

void TestLocalServer::init()
{
    fixture_ = std::make_unique<WindowFixture>();
    QVERIFY2(fixture_->isValid(), qPrintable(fixture_->errorString()));
    // A fixed time on the fixture's clock. The hand-off test moves this clock to expire hand-offs.
    fixture_->clock().current = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
    dialogs_ = &fixture_->dialogs();
    server_ = std::make_unique<LocalHttpServer>();
    server_->setAllowedSites(allowedSites);
    // Port 0 lets the system choose a free port, which port() then reports.
    QVERIFY2(server_->start(0), qPrintable(server_->errorString()));
    port_ = server_->port();
    QVERIFY(port_ != 0);
}

void TestLocalServer::cleanup()
{
    // The server goes first, so it never outlives the fixture whose clock the hand-off test shows
    // it reading.
    server_.reset();
    fixture_.reset();
}

TForm1* TestLocalServer::startWindow(const QString& extraIni)
{
    if (!fixture_->setIni(QStringLiteral("[System]\nDashboardurl=https://app.test/dashboard.html\n"
                                         "SystemAPIurl=https://api.example.com/v1/api/\n"
                                         "SaaSHelpSite=https://help.test/saas/\nHelpSite=https://help.test/\n")
                          + extraIni))
        return nullptr;
    return fixture_->start();
}

quint16 TestLocalServer::portOf(const TForm1& form)
{
    // 0 when the window holds no server object.
    return form.localServer().IdHTTPServer1 ? form.localServer().IdHTTPServer1->port() : 0;
}

void TestLocalServer::routeTable_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType"); // "-": none
    QTest::addColumn<QByteArray>("replyBody");   // "<info>": the information page
    QTest::addColumn<int>("queued");             // values waiting afterwards

    // Rows with this body are checked for the information page's parts, since the page text
    // depends on the translation.
    const QByteArray info = "<info>";
    // A value is waiting before every request: "held".
    QTest::newRow("OPTIONS") << QByteArray("OPTIONS") << QByteArray("/setValue") << QByteArray() << 204
                             << QByteArray("text/plain") << QByteArray() << 1;
    QTest::newRow("OPTIONS other path") << QByteArray("OPTIONS") << QByteArray("/x") << QByteArray() << 204
                                        << QByteArray("text/plain") << QByteArray() << 1;
    QTest::newRow("getvalue") << QByteArray("GET") << QByteArray("/getvalue") << QByteArray() << 200
                              << QByteArray("text/plain") << QByteArray("held") << 1;
    QTest::newRow("getvalue, query ignored") << QByteArray("GET") << QByteArray("/getvalue?x=1") << QByteArray() << 200
                                             << QByteArray("text/plain") << QByteArray("held") << 1;
    QTest::newRow("getvalue by DELETE") << QByteArray("DELETE") << QByteArray("/getvalue") << QByteArray() << 200
                                        << QByteArray("text/plain") << QByteArray("held") << 1;
    QTest::newRow("getValue is another path") << QByteArray("GET") << QByteArray("/getValue") << QByteArray() << 200
                                              << QByteArray("text/html; charset=utf-8") << info << 1;
    QTest::newRow("other path") << QByteArray("GET") << QByteArray("/other") << QByteArray() << 200
                                << QByteArray("text/html; charset=utf-8") << info << 1;
    QTest::newRow("root") << QByteArray("GET") << QByteArray("/") << QByteArray() << 200
                          << QByteArray("text/html; charset=utf-8") << info << 1;
    QTest::newRow("setValue") << QByteArray("POST") << QByteArray("/setValue") << QByteArray("action=x\r\nRepo=\xc3\xa9")
                              << 200 << QByteArray("text/plain")
                              << QByteArray("Value set via POST: \n\naction=x\r\nRepo=\xc3\xa9") << 2;
    QTest::newRow("setValue, query ignored") << QByteArray("POST") << QByteArray("/setValue?a=b") << QByteArray("v")
                                             << 200 << QByteArray("text/plain") << QByteArray("Value set via POST: \n\nv")
                                             << 2;
    QTest::newRow("setValue without body") << QByteArray("POST") << QByteArray("/setValue") << QByteArray() << 200
                                           << QByteArray("text/plain") << QByteArray("No POST data provided.") << 1;
    QTest::newRow("setValue by GET") << QByteArray("GET") << QByteArray("/setValue") << QByteArray() << 200
                                     << QByteArray("-") << QByteArray() << 1;
    QTest::newRow("setValue by PUT") << QByteArray("PUT") << QByteArray("/setValue") << QByteArray("v") << 200
                                     << QByteArray("-") << QByteArray() << 1;
    QTest::newRow("setvalue is another path") << QByteArray("POST") << QByteArray("/setvalue") << QByteArray("v")
                                              << 200 << QByteArray("text/html; charset=utf-8") << info << 1;
}

void TestLocalServer::routeTable()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, replyBody);
    QFETCH(int, queued);

    // The value "held" is queued before every row, so "queued" counts it too.
    QCOMPARE(post(port_, "held").status, 200);
    QCOMPARE(server_->postedValueCount(), 1);

    const RawResponse r = call(port_, RawHttp::request(method, target, port_, {}, body, method == "POST"));
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.status, status);
    if (contentType == "-")
        QVERIFY(!r.header("Content-Type"));
    else
        QCOMPARE(r.header("Content-Type").value_or("<none>"), contentType);
    if (replyBody == "<info>") {
        // The information page refreshes after 10 seconds to an address ending in "localserver/".
        // It carries its style inline, shows the translated msg401 in bold and is a single line.
        QVERIFY(r.body.contains("<meta http-equiv=\"refresh\" content=\"10; url = "));
        QVERIFY(r.body.contains("localserver/\">"));
        QVERIFY(r.body.contains("<style>body{font-family:arial;}</style>"));
        QVERIFY(r.body.contains("<b>" + ::tr(QStringLiteral("msg401")).toUtf8() + "</b>"));
        QVERIFY(!r.body.contains('\n'));
    } else {
        QCOMPARE(r.body, replyBody);
    }
    // A 204 has no Content-Length. Every other reply's Content-Length equals its body size.
    if (status == 204)
        QVERIFY(!r.header("Content-Length"));
    else
        QCOMPARE(r.header("Content-Length").value_or("<none>"), QByteArray::number(r.body.size()));
    // The CORS headers on every reply; no wildcard origin and none echoed without an Origin.
    QCOMPARE(r.header("Access-Control-Allow-Methods").value_or("<none>"), corsMethods);
    QCOMPARE(r.header("Access-Control-Allow-Headers").value_or("<none>"), QByteArray("Content-Type"));
    QVERIFY(!r.header("Access-Control-Allow-Origin"));
    // Every connection carries one request and is closed after the reply.
    QCOMPARE(r.header("Connection").value_or("<none>"), QByteArray("close"));
    QCOMPARE(server_->postedValueCount(), queued);
}

void TestLocalServer::getvalueAnswersTheNewestUnprocessedValue()
{
    // Nothing is queued yet, so /getvalue answers an empty body.
    QCOMPARE(call(port_, RawHttp::request("GET", "/getvalue", port_)).body, QByteArray());
    QCOMPARE(post(port_, "first").status, 200);
    QCOMPARE(post(port_, "second").status, 200);
    // /getvalue answers the newest value, while takePostedValue takes the oldest first. After
    // "first" and "second": getvalue gives "second", take gives "first", getvalue still gives
    // "second", take gives "second", and the queue is empty.
    QCOMPARE(call(port_, RawHttp::request("GET", "/getvalue", port_)).body, QByteArray("second"));

    QCOMPARE(server_->takePostedValue().value_or("<none>"), QStringLiteral("first"));
    QCOMPARE(call(port_, RawHttp::request("GET", "/getvalue", port_)).body, QByteArray("second"));
    QCOMPARE(server_->takePostedValue().value_or("<none>"), QStringLiteral("second"));
    QVERIFY(!server_->takePostedValue());
    QCOMPARE(call(port_, RawHttp::request("GET", "/getvalue", port_)).body, QByteArray());
}

void TestLocalServer::security_data()
{
    // "PORT" stands for the server's port, filled in before sending.
    QTest::addColumn<QByteArray>("request"); // "PORT" stands for the server's port
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("allowOrigin"); // "-": none
    QTest::addColumn<bool>("privateNetwork");
    QTest::addColumn<int>("queued");

    const QByteArray body = "action=pushed\r\nRepo=alpha";
    const QByteArray length = "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    const QByteArray postHead = "POST /setValue HTTP/1.1\r\n";

    QTest::newRow("foreign origin")
        << postHead + "Host: 127.0.0.1:PORT\r\nOrigin: https://evil.example\r\n" + length + "\r\n" + body << 403
        << QByteArray("-") << false << 0;
    QTest::newRow("foreign origin, form post")
        << postHead + "Host: 127.0.0.1:PORT\r\nOrigin: https://evil.example\r\n"
                      "Content-Type: application/x-www-form-urlencoded\r\n" + length + "\r\n" + body
        << 403 << QByteArray("-") << false << 0;
    QTest::newRow("sandboxed page") << postHead + "Host: 127.0.0.1:PORT\r\nOrigin: null\r\n" + length + "\r\n" + body
                                    << 403 << QByteArray("-") << false << 0;
    QTest::newRow("foreign origin reading") << QByteArray("GET /getvalue HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n"
                                                          "Origin: https://evil.example\r\n\r\n")
                                            << 403 << QByteArray("-") << false << 0;
    QTest::newRow("rebinding host") << postHead + "Host: evil.example:PORT\r\n" + length + "\r\n" + body << 403
                                    << QByteArray("-") << false << 0;
    QTest::newRow("rebinding host, allowed origin")
        << postHead + "Host: evil.example:PORT\r\nOrigin: https://app.test\r\n" + length + "\r\n" + body << 403
        << QByteArray("-") << false << 0;
    QTest::newRow("other port in host") << postHead + "Host: 127.0.0.1:1\r\n" + length + "\r\n" + body << 403
                                        << QByteArray("-") << false << 0;
    QTest::newRow("no host") << QByteArray("POST /setValue HTTP/1.0\r\n") + length + "\r\n" + body << 403
                             << QByteArray("-") << false << 0;
    QTest::newRow("foreign preflight") << QByteArray("OPTIONS /setValue HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n"
                                                     "Origin: https://evil.example\r\n"
                                                     "Access-Control-Request-Private-Network: true\r\n\r\n")
                                       << 403 << QByteArray("-") << false << 0;
    // Requests without an Origin, as local tools send, are accepted.
    QTest::newRow("local tool without origin")
        << postHead + "Host: 127.0.0.1:PORT\r\n" + length + "\r\n" + body << 200 << QByteArray("-") << false << 1;
    QTest::newRow("form post without origin")
        << postHead + "Host: localhost:PORT\r\nContent-Type: application/x-www-form-urlencoded\r\n" + length + "\r\n" + body
        << 200 << QByteArray("-") << false << 1;
    // An allowed Origin is echoed back as the allowed origin.
    QTest::newRow("dashboard") << postHead + "Host: 127.0.0.1:PORT\r\nOrigin: https://app.test\r\n" + length + "\r\n" + body
                               << 200 << QByteArray("https://app.test") << false << 1;
    QTest::newRow("help site reading") << QByteArray("GET /getvalue HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n"
                                                     "Origin: https://help.test\r\n\r\n")
                                       << 200 << QByteArray("https://help.test") << false << 0;
    // Allow-Private-Network is answered "true" only when the preflight asks for it.
    QTest::newRow("dashboard preflight, private network")
        << QByteArray("OPTIONS /setValue HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nOrigin: https://app.test\r\n"
                      "Access-Control-Request-Method: POST\r\nAccess-Control-Request-Private-Network: true\r\n\r\n")
        << 204 << QByteArray("https://app.test") << true << 0;
    QTest::newRow("dashboard preflight") << QByteArray("OPTIONS /setValue HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n"
                                                       "Origin: https://app.test\r\n\r\n")
                                         << 204 << QByteArray("https://app.test") << false << 0;
}

void TestLocalServer::security()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QByteArray, allowOrigin);
    QFETCH(bool, privateNetwork);
    QFETCH(int, queued);

    QSignalSpy ended(server_.get(), &LocalHttpServer::connectionEnded);
    // Each "PORT" in the row is replaced by the server's real port number.
    const RawResponse r = call(port_, QByteArray(request).replace("PORT", QByteArray::number(port_)));
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.status, status);
    // The echo body appears exactly when the value was queued.
    QCOMPARE(r.body.startsWith("Value set via POST"), queued == 1);
    QCOMPARE(r.header("Access-Control-Allow-Origin").value_or("-"), allowOrigin);
    // Vary: Origin is sent on every reply, refusals included.
    QCOMPARE(r.header("Vary").value_or("<none>"), QByteArray("Origin"));
    QCOMPARE(r.header("Access-Control-Allow-Private-Network").has_value(), privateNetwork);
    if (privateNetwork)
        QCOMPARE(*r.header("Access-Control-Allow-Private-Network"), QByteArray("true"));
    QCOMPARE(server_->postedValueCount(), queued);
    // Each connection, refused or not, ends with one connectionEnded.
    QTRY_COMPARE(ended.count(), 1);
}

void TestLocalServer::sizeLimits_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("queuedBytes"); // size of the value queued; -1: none

    // A body of exactly maxBodyBytes, and one a single byte longer.
    const QByteArray limit(LocalHttpServer::maxBodyBytes, 'x');
    const QByteArray over = limit + 'x';
    const auto head = [](qint64 length) {
        return "POST /setValue HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
    };
    // The limit itself is accepted; one byte more gives 413.
    QTest::newRow("64 KiB") << head(limit.size()) + limit << 200 << int(limit.size());
    QTest::newRow("64 KiB and one byte") << head(over.size()) + over << 413 << -1;
    // A declared length over the limit is refused from the head alone, before any body arrives.
    QTest::newRow("declared 100 MB, nothing sent") << head(100'000'000) << 413 << -1;
    QByteArray chunked = "POST /setValue HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Ten chunks of 0x2000 bytes, 8192 each, make 81920 bytes, 80 KiB.
    for (int i = 0; i < 10; ++i)
        chunked += "2000\r\n" + QByteArray(0x2000, 'y') + "\r\n";
    chunked += "0\r\n\r\n";
    // No chunked body is read, small or large: its head is refused before any of it is held.
    QTest::newRow("chunked 80 KiB") << chunked << 400 << -1;
    QTest::newRow("chunked, small") << QByteArray("POST /setValue HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n"
                                                  "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n")
                                    << 400 << -1;
    // 17 KiB in one header line is refused with 431.
    QTest::newRow("17 KiB of headers") << "GET /getvalue HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nX-Pad: "
                                              + QByteArray(17 * 1024, 'p') + "\r\n\r\n"
                                       << 431 << -1;
}

void TestLocalServer::sizeLimits()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(int, queuedBytes);

    const RawResponse r = call(port_, QByteArray(request).replace("PORT", QByteArray::number(port_)));
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.status, status);
    const std::optional<QString> value = server_->takePostedValue();
    // -1 stands for no queued value, else the queued value's length.
    QCOMPARE(value ? int(value->size()) : -1, queuedBytes);
    // The server still answers.
    QCOMPARE(call(port_, RawHttp::request("GET", "/getvalue", port_)).status, 200);
}

void TestLocalServer::handoffIsAnsweredOnceWithinItsLifetime()
{
    const QString target = QStringLiteral("https://app.test/dashboard.html#aWQ=,cmFu,cHc=");
    // The address is the server's base URL, then "/handoff/", then a nonce.
    const QString address = server_->registerHandoff(target);
    const QString prefix = server_->baseUrl() + QStringLiteral("/handoff/");
    QVERIFY2(address.startsWith(prefix), qPrintable(address));
    const QString nonce = address.mid(prefix.size());
    // The nonce is exactly 64 lowercase hex digits.
    QVERIFY2(QRegularExpression(QStringLiteral("\\A[0-9a-f]{64}\\z")).match(nonce).hasMatch(), qPrintable(nonce));
    // Registering the same target again gives a new nonce.
    QVERIFY(server_->registerHandoff(target) != address);

    const QByteArray path = "/handoff/" + nonce.toLatin1();
    // Other methods neither get the page nor use it up.
    QCOMPARE(call(port_, RawHttp::request("POST", path, port_, {}, "x")).status, 404);
    QCOMPARE(call(port_, RawHttp::request("HEAD", path, port_)).status, 404);

    const RawResponse first = call(port_, RawHttp::request("GET", path, port_));
    QVERIFY2(first.ok(), qPrintable(first.error));
    QCOMPARE(first.status, 200);
    QCOMPARE(first.header("Content-Type").value_or("<none>"), QByteArray("text/html; charset=utf-8"));
    // The page is neither cached nor sent on as a referrer.
    QCOMPARE(first.header("Cache-Control").value_or("<none>"), QByteArray("no-store"));
    QCOMPARE(first.header("Referrer-Policy").value_or("<none>"), QByteArray("no-referrer"));
    // The page sends the browser on to the target with location.replace.
    QVERIFY2(first.body.contains("location.replace(\"" + target.toUtf8() + "\")"), first.body.constData());

    // The hand-off is used up: a second GET finds nothing.
    QCOMPARE(call(port_, RawHttp::request("GET", path, port_)).status, 404);
    // An unknown nonce and an empty one both give 404.
    QCOMPARE(call(port_, RawHttp::request("GET", "/handoff/" + QByteArray(64, 'a'), port_)).status, 404);
    QCOMPARE(call(port_, RawHttp::request("GET", "/handoff/", port_)).status, 404);

    // A hand-off not fetched within a minute is gone.
    const QString late = server_->registerHandoff(target);
    const QByteArray latePath = QUrl(late).path().toLatin1();
    // Exactly the lifetime after registration is already too late.
    fixture_->clock().current = fixture_->clock().current.addSecs(LocalHttpServer::handoffLifetimeSeconds);
    QCOMPARE(call(port_, RawHttp::request("GET", latePath, port_)).status, 404);

    const QString inTime = server_->registerHandoff(target);
    // The lifetime counts from registration: one second less and the page is still served.
    fixture_->clock().current = fixture_->clock().current.addSecs(LocalHttpServer::handoffLifetimeSeconds - 1);
    QCOMPARE(call(port_, RawHttp::request("GET", QUrl(inTime).path().toLatin1(), port_)).status, 200);

    server_->stop();
    // A stopped server registers nothing and returns an empty address.
    QVERIFY(server_->registerHandoff(target).isEmpty());
}

void TestLocalServer::handoffPageCannotBeBrokenOutOf()
{
    // The target holds script tags, both quote marks and U+2028, each of which could end a script
    // literal if embedded unescaped.
    const QString target = QStringLiteral("https://app.test/d.html?q=</script><script>alert(1)</script>&x=\"'\u2028#a,b,c");
    const QString address = server_->registerHandoff(target);
    const RawResponse r = call(port_, RawHttp::request("GET", QUrl(address).path().toLatin1(), port_));
    QCOMPARE(r.status, 200);
    // Only the page's own script element is present.
    QCOMPARE(r.body.count("<script>"), 1);
    QCOMPARE(r.body.count("</script>"), 1);
    // 17 is the length of "location.replace(". An indexOf of -1 would give 16, which the check
    // below rejects.
    const qsizetype open = r.body.indexOf("location.replace(") + 17;
    const qsizetype close = r.body.lastIndexOf(");</script>");
    QVERIFY(open > 17 && close > open);
    // The literal is JSON, and decodes to the target unchanged.
    const QJsonDocument literal = QJsonDocument::fromJson("[" + r.body.mid(open, close - open) + "]");
    QVERIFY(literal.isArray());
    QCOMPARE(literal.array().at(0).toString(), target);
}

void TestLocalServer::idleAndMalformedConnectionsAreClosed()
{
    // The server is restarted so that it runs with the short 300 ms request timeout.
    server_->stop();
    server_->setRequestTimeoutMs(300);
    QVERIFY(server_->start(0));
    port_ = server_->port();

    QElapsedTimer timer;
    timer.start();
    // The request never ends its head with a blank line. The server closes the connection without
    // a reply instead of waiting.
    const RawResponse idle = call(port_, "GET /getvalue HTTP/1.1\r\nHost: 127.0.0.1");
    QVERIFY(idle.raw.isEmpty());
    QVERIFY2(!idle.error.contains(QLatin1String("did not close")), qPrintable(idle.error));
    QVERIFY(timer.elapsed() < 4000);

    // Bytes that are no HTTP request are closed as well.
    const RawResponse garbage = call(port_, "\x01\x02\x03 nonsense\r\n\r\n");
    QVERIFY2(!garbage.error.contains(QLatin1String("did not close")), qPrintable(garbage.error));
    QVERIFY(timer.elapsed() < 8000);

    // A request that is whole: the short deadline was for the two above, not for a busy machine.
    server_->setRequestTimeoutMs(60000);
    const RawResponse after = call(port_, RawHttp::request("GET", "/getvalue", port_));
    QVERIFY2(after.ok(), qPrintable(after.error));
    QCOMPARE(after.status, 200);
}

void TestLocalServer::connectionEndIsReportedAfterTheReply()
{
    int queuedAtSignal = -1;
    connect(server_.get(), &LocalHttpServer::connectionEnded, this,
            [&] { queuedAtSignal = int(server_->postedValueCount()); });
    QSignalSpy ended(server_.get(), &LocalHttpServer::connectionEnded);

    const RawResponse r = post(port_, "action=LOGINERROR");
    QCOMPARE(r.status, 200);
    QTRY_COMPARE(ended.count(), 1);
    // The signal comes only after the posted value was queued and answered.
    QCOMPARE(queuedAtSignal, 1);
}

void TestLocalServer::startAndStop()
{
    // A port held by another listener, so the second server cannot bind it.
    QTcpServer blocker;
    QVERIFY(blocker.listen(QHostAddress::LocalHost, 0));
    LocalHttpServer second;
    QVERIFY(!second.start(blocker.serverPort()));
    QVERIFY(!second.errorString().isEmpty());
    QVERIFY(!second.isRunning());
    // A failed start leaves the server stopped with port 0 and an error text.
    QCOMPARE(second.port(), quint16(0));

    QCOMPARE(post(port_, "value").status, 200);
    server_->stop();
    QVERIFY(!server_->isRunning());
    // Stopping drops the queued value.
    QCOMPARE(server_->postedValueCount(), 0);
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port_);
    // Nothing listens on the old port any more.
    QVERIFY(!socket.waitForConnected(2000));

    QVERIFY(server_->start(0));
    // A stopped server can start again, here on a new port.
    QCOMPARE(call(server_->port(), RawHttp::request("GET", "/getvalue", server_->port())).status, 200);
}

void TestLocalServer::startupStartsTheServerAndDestructionStopsIt()
{
    TForm1* form = startWindow();
    QVERIFY(form);
    QVERIFY(form->localServer().localServerRunning());
    const quint16 port = portOf(*form);
    // The window's server runs on a port other than the production one.
    QVERIFY(port != 0 && port != LocalHttpServer::productionPort);
    QVERIFY(form->logPage().MemoLog->toPlainText().contains(QStringLiteral("Server started on http://127.0.0.1:%1").arg(port)));
    QVERIFY(form->localServer().helpTimer->isActive());
    // Four configured addresses give three origins: the dashboard's, the API's and one for both
    // help sites.
    QCOMPARE(form->localServer().IdHTTPServer1->policy().allowedOrigins(),
             (QStringList{"https://app.test", "https://api.example.com", "https://help.test"}));

    // FormDestroy marks the window closing, stops the server and the help timer, and logs "Server
    // stopped." last.
    form->FormDestroy();
    QVERIFY(form->closing);
    QVERIFY(!form->localServer().localServerRunning());
    QVERIFY(!form->localServer().helpTimer->isActive());
    QVERIFY(form->logPage().MemoLog->toPlainText().endsWith(QStringLiteral("Server stopped.")));
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    QVERIFY(!socket.waitForConnected(2000));
}

void TestLocalServer::portInUseEndsTheProgram()
{
    TempInstall* inst = &fixture_->install();
    QVERIFY(fixture_->setIni(QString()));
    // The port is taken by the instance that is running: its session must survive this one.
    for (const char* name : {".zav-git-token", ".zav-pb-token", ".zav-sshpriv-key"})
        QVERIFY(inst->writeProfileFile(QString::fromLatin1(name), "session of the running instance"));
    QTcpServer blocker;
    QVERIFY(blocker.listen(QHostAddress::LocalHost, 0));
    // The window is made to use the blocker's port, so its server cannot start.
    LocalHttpServer::setPortOverride(blocker.serverPort());
    // The failure is expected to show msg098 as an error box with an Ok button.
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg098")), DlgButton::Ok).icon(DlgIcon::Error);

    TForm1 form;
    QCOMPARE(form.FormCreate(), StartupResult::TerminateRequested);
    QVERIFY(platform::AppControl::terminateRequested());
    QVERIFY(!form.localServer().localServerRunning());
    // The server never started, so no start line is logged.
    QVERIFY(!form.logPage().MemoLog->toPlainText().contains(QLatin1String("Server started")));
    VERIFY_DIALOGS_DONE(*dialogs_);
    form.FormDestroy();
    // No server ran, so no stop line is logged either.
    QVERIFY(!form.logPage().MemoLog->toPlainText().contains(QLatin1String("Server stopped.")));
    for (const char* name : {".zav-git-token", ".zav-pb-token", ".zav-sshpriv-key"})
        QVERIFY2(QFile::exists(inst->profileDir() + QString::fromLatin1(name)), name);
}

void TestLocalServer::setlatlongReachesSessionFileOnce()
{
    TempInstall* inst = &fixture_->install();
    TForm1* started = startWindow();
    QVERIFY(started);
    TForm1& form = *started;
    const QString token = inst->profileDir() + QStringLiteral(".zav-git-token");
    // The session file has a second line, which the update drops.
    QVERIFY(inst->writeProfileFile(QStringLiteral(".zav-git-token"), "org1,s1,1.2.3.4\r\nsecond line"));
    const quint16 port = portOf(form);

    const RawResponse first = post(port, "action=setlatlong\r\nLat=12.9\r\nLong=77.6");
    QCOMPARE(first.body, QByteArray("Value set via POST: \n\naction=setlatlong\r\nLat=12.9\r\nLong=77.6"));
    QTRY_COMPARE(form.session().latitude, QStringLiteral("12.9"));
    QCOMPARE(form.session().longitude, QStringLiteral("77.6"));
    QCOMPARE(readFile(token), QStringLiteral("org1,s1,1.2.3.4,12.9,77.6"));
    // 0x0077 covers all group and other permission bits; none may be set on the rewritten file.
    QCOMPARE(QFile::permissions(token) & 0x0077, QFileDevice::Permissions());
    // A processed value leaves the queue, so /getvalue answers empty.
    QCOMPARE(call(port, RawHttp::request("GET", "/getvalue", port)).body, QByteArray());

    // Later positions change the values in memory only.
    QCOMPARE(post(port, "action=setlatlong\nLat=-1.5\nLong=2").status, 200);
    QTRY_COMPARE(form.session().latitude, QStringLiteral("-1.5"));
    QCOMPARE(form.session().longitude, QStringLiteral("2"));
    QCOMPARE(readFile(token), QStringLiteral("org1,s1,1.2.3.4,12.9,77.6"));

    // A value that is no number reaches neither.
    QCOMPARE(post(port, "action=setlatlong\nLat=1,2,3\nLong=2").status, 200);
    // "1,2,3" is refused and logged; the earlier position stays.
    QTRY_VERIFY(form.logPage().MemoLog->toPlainText().contains(QLatin1String("not a pair of decimal numbers")));
    QCOMPARE(form.session().latitude, QStringLiteral("-1.5"));
    // A session file that is a link is not written through.
    const QString elsewhere = inst->root() + QStringLiteral("elsewhere.txt");
    QVERIFY(TempInstall::writeFile(elsewhere, "a,b,c"));
    QVERIFY(QFile::remove(token));
    // The session file is replaced by a link to another file.
    QVERIFY(QFile::link(elsewhere, token));
    QCOMPARE(post(port, "action=setlatlong\nLat=3\nLong=4").status, 200);
    QTRY_COMPARE(form.session().latitude, QStringLiteral("3"));
    QCOMPARE(readFile(elsewhere), QStringLiteral("a,b,c"));
    // The position still reaches memory, while the linked file keeps its content and the link
    // stays a link.
    QVERIFY(QFileInfo(token).isSymLink());
}

void TestLocalServer::pushedForgetsRepositoryAndRunsBuildScript()
{
    TempInstall* inst = &fixture_->install();
    QVERIFY(inst->writeExeFile(QStringLiteral("build.sh"),
                               "printf '%s|%s\\n' \"$#\" \"$1\" >> \"$(dirname \"$0\")/build.log\"\n"));
    TForm1* started = startWindow();
    QVERIFY(started);
    TForm1& form = *started;
    for (const char* repo : {"alpha", "alphabet", "beta"})
        form.workContext().session().pulledRepos.markPulled(QString::fromLatin1(repo));
    const quint16 port = portOf(form);

    QCOMPARE(post(port, "action=pushed\r\nRepo=alpha\r\nMsg=Ann pushed alpha").status, 200);
    // The build script ran once with one argument, "alpha".
    QTRY_COMPARE(readFile(inst->exeFile(QStringLiteral("build.log"))), QStringLiteral("1|alpha\n"));
    // Only "alpha" is forgotten: ",alpha,alphabet,beta" becomes ",alphabet,beta".
    QCOMPARE(form.session().pulledRepos.text(), QStringLiteral(",alphabet,beta"));
    const QString log = form.logPage().MemoLog->toPlainText();
    // The push message is logged, then the attempt to run the script.
    QVERIFY(log.contains(QLatin1String("Ann pushed alpha\nAttempting to run build.sh for alpha")));

    // Without the script nothing is started, the rest still happens.
    QVERIFY(QFile::remove(inst->exeFile(QStringLiteral("build.sh"))));
    QCOMPARE(post(port, "action=pushed\nRepo=beta\nMsg=second push").status, 200);
    QTRY_COMPARE(form.session().pulledRepos.text(), QStringLiteral(",alphabet"));
    QVERIFY(form.logPage().MemoLog->toPlainText().endsWith(QLatin1String("second push")));
    // A missing script shows no dialog.
    QVERIFY(dialogs_->messages().isEmpty());
}

void TestLocalServer::pushedWithHostileRepositoryRunsNothing_data()
{
    QTest::addColumn<QString>("repo");
    QTest::newRow("command") << QStringLiteral("a;rm -rf ~");
    QTest::newRow("substitution") << QStringLiteral("$(touch pwned)");
    QTest::newRow("option") << QStringLiteral("--help");
    QTest::newRow("path") << QStringLiteral("../../etc");
    QTest::newRow("dots only") << QStringLiteral("...");
    QTest::newRow("empty") << QString();
}

void TestLocalServer::pushedWithHostileRepositoryRunsNothing()
{
    QFETCH(QString, repo);
    TempInstall* inst = &fixture_->install();
    QVERIFY(inst->writeExeFile(QStringLiteral("build.sh"),
                               "printf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/build.log\"\n"));
    TForm1* started = startWindow();
    QVERIFY(started);
    TForm1& form = *started;
    const quint16 port = portOf(form);

    QCOMPARE(post(port, "action=pushed\nRepo=" + repo.toUtf8() + "\nMsg=hostile").status, 200);
    // The plain name after it is the sentinel: once it ran, the hostile one was handled.
    QCOMPARE(post(port, "action=pushed\nRepo=plain\nMsg=sentinel").status, 200);
    // Only the sentinel's name reached the script; the hostile name was never passed.
    QTRY_COMPARE(readFile(inst->exeFile(QStringLiteral("build.log"))), QStringLiteral("plain\n"));
    // The refusal is logged with the name in quotes.
    QVERIFY(form.logPage().MemoLog->toPlainText().contains(QStringLiteral("build.sh was not run: \"%1\"").arg(repo)));
    QVERIFY(!QFile::exists(inst->exeFile(QStringLiteral("pwned"))));
}

void TestLocalServer::helpRequestOpensPageOnTheHelpTimer()
{
    RecordingDesktop& desktop = fixture_->desktop();
    TForm1* started = startWindow();
    QVERIFY(started);
    TForm1& form = *started;
    const quint16 port = portOf(form);

    // Help from the local server opens on the SaaS help site, with the export suffix.
    const QString page = QStringLiteral("https://help.test/saas/gitpush?do=export_xhtml");
    QCOMPARE(post(port, "action=help:gitpush").status, 200);
    // The page opens when the help timer fires, so the check waits for it.
    QTRY_COMPARE(WindowFixture::helpPagesShown(), QStringList{page});
    // It opens in the help viewer, not in the desktop's browser.
    QVERIFY(desktop.opened.isEmpty());
    // After handling, the request is no longer pending and its base is empty; its topic remains.
    QVERIFY(!form.localServer().helpRequest.pending);
    QCOMPARE(form.localServer().helpRequest.base, QString());
    QCOMPARE(form.localServer().helpRequest.topic, QStringLiteral("gitpush"));
    // The page is reported by host and path, led by a comma.
    QCOMPARE(form.session().reportedHelpPages, QStringLiteral(",help.test/saas/gitpush"));

    // Viewed again: opened again, reported once.
    QCOMPARE(post(port, "action=help:gitpush").status, 200);
    QTRY_COMPARE(WindowFixture::helpPagesShown(), (QStringList{page, page}));
    QCOMPARE(form.session().reportedHelpPages, QStringLiteral(",help.test/saas/gitpush"));
}

void TestLocalServer::helpRequestForAnotherPathOfTheSiteIsRefused()
{
    TForm1* started = startWindow();
    QVERIFY(started);
    TForm1& form = *started;
    const quint16 port = portOf(form);

    // Up the help site and past the export marker. The position after it is the sentinel: once it
    // is taken, the help request before it was handled.
    QCOMPARE(post(port, "action=help:../../admin/secret#").status, 200);
    QCOMPARE(post(port, "action=setlatlong\nLat=1.5\nLong=2").status, 200);
    QTRY_COMPARE(form.session().latitude, QStringLiteral("1.5"));
    QVERIFY(!form.localServer().helpRequest.pending);
    QVERIFY(WindowFixture::helpPagesShown().isEmpty());
    // The refusal is logged with the rejected topic in quotes.
    QVERIFY(form.logPage().MemoLog->toPlainText().contains(
        QStringLiteral("A help page was not opened: \"../../admin/secret#\" is not a help topic")));

    // A topic still opens its page.
    QCOMPARE(post(port, "action=help:gitpush").status, 200);
    QTRY_COMPARE(WindowFixture::helpPagesShown(), QStringList{QStringLiteral("https://help.test/saas/gitpush?do=export_xhtml")});
    QCOMPARE(form.session().reportedHelpPages, QStringLiteral(",help.test/saas/gitpush"));
}

void TestLocalServer::loginErrorShowsNoticeAndCapitalisedActionsDoNothing()
{
    TempInstall* inst = &fixture_->install();
    TForm1* started = startWindow();
    QVERIFY(started);
    TForm1& form = *started;
    QVERIFY(inst->writeProfileFile(QStringLiteral(".zav-git-token"), "org1,s1,1.2.3.4"));
    const quint16 port = portOf(form);

    // Action names are case-sensitive: "SETLATLONG" does nothing, while "LOGINERROR" is the login
    // error's own name.
    QCOMPARE(post(port, "action=SETLATLONG\nLat=1\nLong=2").status, 200);
    QCOMPARE(post(port, "action=LOGINERROR").status, 200);
    QTRY_VERIFY(dialogs_->shown(TextMatch::key(QStringLiteral("msg075"))));
    // The login error shows one notice, msg075, and nothing else.
    QCOMPARE(dialogs_->messages().size(), 1);
    // The stored login error is cleared once shown.
    QCOMPARE(form.localServer().helpRequest.loginError, QString());
    QCOMPARE(form.session().latitude, QString());
    // The ignored action left the session file as written.
    QCOMPARE(readFile(inst->profileDir() + QStringLiteral(".zav-git-token")), QStringLiteral("org1,s1,1.2.3.4"));
}

void TestLocalServer::nothingIsProcessedWhileClosing()
{
    TForm1* started = startWindow();
    QVERIFY(started);
    TForm1& form = *started;
    const quint16 port = portOf(form);
    // Watches the window's own server, which ends each connection after its reply.
    QSignalSpy ended(form.localServer().IdHTTPServer1, &LocalHttpServer::connectionEnded);

    {
        // The value comes in while a service call waits: its processing waits for the call's end, by
        // which time the window is closing.
        const MainThreadGate::Wait wait;
        QCOMPARE(post(port, "action=setlatlong\nLat=1\nLong=2").status, 200);
        QTRY_COMPARE(ended.count(), 1);
        // The value was answered and queued, but while the wait lasts it is not processed.
        QCOMPARE(form.localServer().IdHTTPServer1->postedValueCount(), 1);
        form.FormDestroy();
    }
    // Gives any deferred processing its chance once the wait is over.
    QCoreApplication::processEvents();
    // The window was already closing, so the queued position was never applied.
    QCOMPARE(form.session().latitude, QString());
}

void TestLocalServer::postsDuringASlowServiceCallWaitAndKeepTheirOrder()
{
    FakeService service;
    // Every call to "slowCall" hangs until released, standing in for a slow service call.
    service.setDefault(QStringLiteral("slowCall"), FakeReply::hanging());
    TForm1* started = startWindow();
    QVERIFY(started);
    TForm1& form = *started;
    for (const char* repo : {"one", "two"})
        form.workContext().session().pulledRepos.markPulled(QString::fromLatin1(repo));
    const quint16 port = portOf(form);

    // The futures live outside the wait's scope, so the replies can be read after the call ends.
    std::future<RawResponse> first;
    std::future<RawResponse> second;
    std::future<RawResponse> newest;
    RawResponse newestReply;
    {
        // What a synchronous service call does: a local loop that user input cannot reach.
        MainThreadGate::Wait wait;
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(service.url(QStringLiteral("slowCall")))));
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer step;
        // A 10 ms timer moves through the stages, because timers still run inside the local loop.
        // Each request starts only after the previous reply arrived, which fixes the order of the
        // posts.
        int stage = 0;
        connect(&step, &QTimer::timeout, this, [&] {
            const auto ready = [](std::future<RawResponse>& f) {
                return f.valid() && f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            };
            // The first post goes out only once the service holds the hanging call.
            if (stage == 0 && service.hangingCount() == 1) {
                first = RawHttp::start(port, RawHttp::request("POST", "/setValue", port, {}, "action=pushed\nRepo=one\nMsg=first"));
                stage = 1;
            } else if (stage == 1 && ready(first)) {
                second = RawHttp::start(port, RawHttp::request("POST", "/setValue", port, {}, "action=pushed\nRepo=two\nMsg=second"));
                stage = 2;
            } else if (stage == 2 && ready(second)) {
                newest = RawHttp::start(port, RawHttp::request("GET", "/getvalue", port));
                stage = 3;
            } else if (stage == 3 && ready(newest)) {
                newestReply = newest.get();
                // The slow call is released only after /getvalue has answered, so all three
                // requests are served during the call.
                service.releaseHanging(FakeReply::text(QStringLiteral("OK")));
                stage = 4;
            }
        });
        step.start(10);
        // A ten-second cap, so a stuck stage ends the loop instead of hanging the test.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // Stage 4 proves every step ran while the call was in progress.
        QCOMPARE(stage, 4);
        QVERIFY(reply->isFinished());
        // Answered during the call, processed after it.
        QCOMPARE(form.session().pulledRepos.text(), QStringLiteral(",one,two"));
        // A marker in the log. The processing of the posts must come after it.
        form.logLine(QStringLiteral("call returned"));
        reply->deleteLater();
    }
    QCOMPARE(first.get().status, 200);
    QCOMPARE(second.get().status, 200);
    // During the call, /getvalue answered the newest posted value.
    QCOMPARE(newestReply.body, QByteArray("action=pushed\nRepo=two\nMsg=second"));

    // After the call both pushes are processed and both repositories are forgotten.
    QTRY_COMPARE(form.session().pulledRepos.text(), QString());
    const QString log = form.logPage().MemoLog->toPlainText();
    const qsizetype returned = log.indexOf(QLatin1String("call returned"));
    const qsizetype firstLine = log.indexOf(QLatin1String("\nfirst"));
    const qsizetype secondLine = log.indexOf(QLatin1String("\nsecond"));
    // The order must be: the call's return, then the first push's message, then the second's.
    QVERIFY2(returned >= 0 && returned < firstLine && firstLine < secondLine, qPrintable(log));
}

QTEST_MAIN(TestLocalServer)
#include "tst_localserver.moc"
