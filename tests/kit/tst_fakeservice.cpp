#include "tests/support/FakeService.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

namespace {

struct Fetched {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QUrl finalUrl;
    QByteArray credits;
    qint64 elapsedMs = 0;
    bool finished = false;
};

// One request the way the client sends them: its own manager, a transfer time-out, redirects followed.
Fetched fetch(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
              const QList<QPair<QByteArray, QByteArray>>& headers = {}, int timeoutMs = 5000)
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QElapsedTimer clock;
    clock.start();
    QNetworkReply* reply = method == "GET"    ? manager.get(request)
                         : method == "POST" ? manager.post(request, body)
                                            : manager.sendCustomRequest(request, method, body);
    QSignalSpy done(reply, &QNetworkReply::finished);
    Fetched f;
    f.finished = done.wait(timeoutMs + 5000);
    f.elapsedMs = clock.elapsed();
    f.error = reply->error();
    f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    f.body = reply->isOpen() ? reply->readAll() : QByteArray();
    f.finalUrl = reply->url();
    f.credits = reply->rawHeader("X-RUZ-Credits");
    delete reply;
    return f;
}

Fetched get(const QString& url, int timeoutMs = 5000)
{
    return fetch("GET", QUrl::fromEncoded(url.toUtf8()), {}, {}, timeoutMs);
}

} // namespace

class TestFakeService : public QObject {
    Q_OBJECT

private slots:
    void listensOnLoopbackOnly();
    void routesByLongestEndpoint_data();
    void routesByLongestEndpoint();
    void recordsPostBodyAndHeaders();
    void keepsHeaderOrderAndServesKeepAlive();
    void playsQueueThenDefault();
    void readsOnlyWhatCameSince();
    void usedUpScriptIsUnexpected();
    void hangsUntilClientGivesUp();
    void releasesHangingRequests();
    void stoppingClosesHangingRequests();
    void delaysWithoutBlockingOthers();
    void truncatedBodyIsAnErrorForTheClient();
    void trickleSpreadsTheBody();
    void redirects_data();
    void redirects();
    void reportsUnexpectedRequests();
    void unexpectedRequestFailsTestAtDestruction();
};

void TestFakeService::listensOnLoopbackOnly()
{
    FakeService service;
    QVERIFY(service.isListening());
    QVERIFY(service.port() > 0);
    QCOMPARE(service.baseUrl(), QStringLiteral("http://127.0.0.1:%1/v1/api/").arg(service.port()));
    QCOMPARE(service.url(QStringLiteral("checkIfMemberOfRepo"), {QStringLiteral("a b"), QStringLiteral("x/y")}),
             service.baseUrl() + QStringLiteral("checkIfMemberOfRepo/a%20b/x%2Fy"));
}

void TestFakeService::routesByLongestEndpoint_data()
{
    QTest::addColumn<QString>("pathBelowBase"); // as sent, already percent-encoded
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QStringList>("params");

    QTest::newRow("two-segment endpoint") << "checkCredits/createRepo" << "checkCredits/createRepo" << QStringList();
    QTest::newRow("shorter endpoint with a parameter") << "checkCredits/other" << "checkCredits" << QStringList{"other"};
    QTest::newRow("parameters") << "checkIfMemberOfRepo/acme/shop" << "checkIfMemberOfRepo" << QStringList{"acme", "shop"};
    QTest::newRow("parameters decoded") << "checkIfMemberOfRepo/a%20b/x%2Fy/%C3%A9t%C3%A9"
                                        << "checkIfMemberOfRepo" << QStringList{"a b", "x/y", QStringLiteral("\u00e9t\u00e9")};
    QTest::newRow("empty segment kept") << "checkIfMemberOfRepo/acme/" << "checkIfMemberOfRepo" << QStringList{"acme", ""};
    QTest::newRow("no parameters") << "silentLogin" << "silentLogin" << QStringList();
}

void TestFakeService::routesByLongestEndpoint()
{
    QFETCH(QString, pathBelowBase);
    QFETCH(QString, endpoint);
    QFETCH(QStringList, params);

    FakeService service;
    for (const char* e : {"checkCredits", "checkCredits/createRepo", "checkIfMemberOfRepo", "silentLogin"})
        service.setDefault(QString::fromLatin1(e), FakeReply::text(QStringLiteral("answer of ") + QString::fromLatin1(e)));

    const Fetched f = get(service.baseUrl() + pathBelowBase);
    QCOMPARE(f.error, QNetworkReply::NoError);
    QCOMPARE(f.body, (QStringLiteral("answer of ") + endpoint).toUtf8());

    QCOMPARE(service.requestCount(), 1);
    const RecordedRequest r = service.lastRequest();
    QCOMPARE(r.method, QByteArray("GET"));
    QCOMPARE(r.endpoint, endpoint);
    QCOMPARE(r.params, params);
    QCOMPARE(r.target, ("/v1/api/" + pathBelowBase).toUtf8());
    QCOMPARE(service.requests(endpoint).size(), 1);
    VERIFY_NO_UNEXPECTED_REQUESTS(service);
}

void TestFakeService::recordsPostBodyAndHeaders()
{
    FakeService service;
    service.setDefault(QStringLiteral("addRemoveFileLocks"), FakeReply::text(QStringLiteral("Locked")));
    service.setDefault(QStringLiteral("getCreditBalance"), FakeReply::text(QStringLiteral("12")));

    const QByteArray body = R"({"orgname":"acme","files":"a.txt|d\u00e9j\u00e0.txt"})";
    const Fetched posted = fetch("POST", QUrl(service.url(QStringLiteral("addRemoveFileLocks"))), body,
                                 {{"Content-Type", "application/json"}, {"tzoneminutes", "-60"}, {"Authorization", "tok en=="}});
    QCOMPARE(posted.body, QByteArray("Locked"));
    const Fetched got = fetch("GET", QUrl(service.url(QStringLiteral("getCreditBalance"))), {},
                              {{"Content-Type", "application/json"}});
    QCOMPARE(got.body, QByteArray("12"));

    const RecordedRequest post = service.lastRequest(QStringLiteral("addRemoveFileLocks"));
    QCOMPARE(post.method, QByteArray("POST"));
    QCOMPARE(post.body, body);
    QCOMPARE(post.contentType(), QStringLiteral("application/json"));
    QCOMPARE(post.tzoneMinutes(), QStringLiteral("-60"));
    QCOMPARE(post.authorization(), QStringLiteral("tok en=="));
    QCOMPARE(post.header("AUTHORIZATION"), QStringLiteral("tok en==")); // names compared without case
    QCOMPARE(post.header("Content-Length"), QString::number(body.size()));
    QCOMPARE(post.headerCount("Authorization"), 1);

    const RecordedRequest get = service.lastRequest(QStringLiteral("getCreditBalance"));
    QCOMPARE(get.contentType(), QStringLiteral("application/json"));
    QVERIFY(!get.hasHeader("Authorization"));
    QVERIFY(get.authorization().isNull());
    QVERIFY(get.tzoneMinutes().isNull());
    QVERIFY(get.body.isEmpty());
    VERIFY_NO_UNEXPECTED_REQUESTS(service);
}

void TestFakeService::keepsHeaderOrderAndServesKeepAlive()
{
    FakeService service;
    service.setDefault(QStringLiteral("ping"), FakeReply::text(QStringLiteral("pong")));

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, service.port());
    QVERIFY(socket.waitForConnected(5000));
    const QByteArray request = "POST /v1/api/ping HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                               "tzoneminutes: 330\r\nAuthorization: abc\r\nContent-Length: 2\r\n\r\n{}";
    socket.write(request + request); // two requests on one connection, the second right behind the first
    QByteArray answer;
    QVERIFY(QTest::qWaitFor([&] {
        answer += socket.readAll();
        return answer.count("pong") == 2;
    }, 5000));
    QVERIFY(answer.startsWith("HTTP/1.1 200 OK\r\n"));
    QVERIFY(answer.contains("Content-Type: text/plain; charset=utf-8\r\n"));

    const QList<RecordedRequest> requests = service.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).headerNames(),
             (QList<QByteArray>{"Host", "Content-Type", "tzoneminutes", "Authorization", "Content-Length"}));
    QCOMPARE(requests.at(0).connection, requests.at(1).connection);
    QCOMPARE(requests.at(1).body, QByteArray("{}"));
    QCOMPARE(requests.at(0).sequence + 1, requests.at(1).sequence);

    // A client that waits for "100 Continue" before it sends the body (curl does for larger bodies).
    socket.write("POST /v1/api/ping HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n");
    answer.clear();
    QVERIFY(QTest::qWaitFor([&] {
        answer += socket.readAll();
        return answer.contains("\r\n\r\n");
    }, 5000));
    QCOMPARE(answer, QByteArray("HTTP/1.1 100 Continue\r\n\r\n"));
    QCOMPARE(service.requestCount(), 2);
    socket.write("hello");
    QVERIFY(QTest::qWaitFor([&] {
        answer += socket.readAll();
        return answer.contains("pong");
    }, 5000));
    QCOMPARE(service.lastRequest().body, QByteArray("hello"));
}

void TestFakeService::playsQueueThenDefault()
{
    FakeService service;
    const QString e = QStringLiteral("checkReposEngagement");
    service.enqueue(e, FakeReply::text(QStringLiteral("By=bob")).withCredits(QStringLiteral(" 42 ")));
    service.enqueue(e, FakeReply::text(QStringLiteral("Error: boom"), 500));
    service.setDefault(e, FakeReply::text(QStringLiteral("ACTION=NotEngaged")));

    const Fetched first = get(service.url(e));
    QCOMPARE(first.body, QByteArray("By=bob"));
    QCOMPARE(first.credits, QByteArray("42")); // HTTP drops the blanks around a header value
    const Fetched second = get(service.url(e));
    QCOMPARE(second.status, 500);
    QCOMPARE(second.error, QNetworkReply::InternalServerError);
    QCOMPARE(second.body, QByteArray("Error: boom"));
    for (int i = 0; i < 2; ++i) {
        const Fetched later = get(service.url(e));
        QCOMPARE(later.body, QByteArray("ACTION=NotEngaged"));
        QVERIFY(later.credits.isEmpty());
    }
    QCOMPARE(service.requestCount(e), 4);
    VERIFY_NO_UNEXPECTED_REQUESTS(service);
}

void TestFakeService::readsOnlyWhatCameSince()
{
    FakeService service;
    const QString report = QStringLiteral("setUserEngagement");
    const QString check = QStringLiteral("checkReposEngagement");
    service.setDefault(report, FakeReply::text(QStringLiteral("OK")));
    service.setDefault(check, FakeReply::text(QStringLiteral("ACTION=NotEngaged")));
    const QStringList order{report, check, report, report, check};
    for (const QString& endpoint : order)
        QCOMPARE(get(service.url(endpoint)).status, 200);

    QCOMPARE(service.requestCount(report), 3);
    QCOMPARE(service.requestCount(check), 2);
    QCOMPARE(service.requestsSince(0, report).size(), 3);
    const QList<RecordedRequest> since = service.requestsSince(2, report);
    QCOMPARE(since.size(), 2);
    const QList<RecordedRequest> all = service.requests();
    QCOMPARE(since.first().receivedNs, all.at(2).receivedNs);
    QCOMPARE(since.last().receivedNs, all.at(3).receivedNs);
    QVERIFY(service.requestsSince(4, report).isEmpty());
    QVERIFY(service.requestsSince(5, check).isEmpty());
    QCOMPARE(service.requestsSince(-1, check).size(), 2);
    VERIFY_NO_UNEXPECTED_REQUESTS(service);
}

void TestFakeService::usedUpScriptIsUnexpected()
{
    FakeService service;
    service.enqueue(QStringLiteral("silentLogin"), FakeReply::text(QStringLiteral("success=TRUE")));
    QCOMPARE(get(service.url(QStringLiteral("silentLogin"))).body, QByteArray("success=TRUE"));

    const Fetched again = get(service.url(QStringLiteral("silentLogin")));
    QCOMPARE(again.status, 404);
    const QList<RecordedRequest> unexpected = service.takeUnexpectedRequests();
    QCOMPARE(unexpected.size(), 1);
    QCOMPARE(unexpected.first().endpoint, QStringLiteral("silentLogin"));
    QVERIFY2(unexpected.first().problem.contains(QStringLiteral("used up")), qPrintable(unexpected.first().problem));
    QVERIFY(service.unexpectedRequests().isEmpty()); // taken
    QCOMPARE(service.requestCount(), 2);             // but still recorded
}

void TestFakeService::hangsUntilClientGivesUp()
{
    FakeService service;
    service.setDefault(QStringLiteral("getHotMessage"), FakeReply::hanging());

    const Fetched f = get(service.url(QStringLiteral("getHotMessage")), 300);
    QVERIFY(f.finished);
    QCOMPARE(f.error, QNetworkReply::OperationCanceledError); // Qt's transfer time-out
    QVERIFY(f.elapsedMs >= 250);
    QCOMPARE(service.requestCount(QStringLiteral("getHotMessage")), 1);
    // The client closed its connection, so nothing is held any more.
    QTRY_COMPARE(service.hangingCount(), 0);
    VERIFY_NO_UNEXPECTED_REQUESTS(service);
}

void TestFakeService::releasesHangingRequests()
{
    FakeService service;
    service.enqueue(QStringLiteral("loadUserNotes"), FakeReply::hanging());

    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(service.url(QStringLiteral("loadUserNotes")))));
    QSignalSpy done(reply, &QNetworkReply::finished);
    QTRY_COMPARE(service.hangingCount(), 1);
    QVERIFY(!done.wait(200)); // still held: the sentinel wait runs out
    service.releaseHanging(FakeReply::text(QStringLiteral("ME=late")));
    QVERIFY(done.wait(5000));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), QByteArray("ME=late"));
    QCOMPARE(service.hangingCount(), 0);
    delete reply;
}

void TestFakeService::stoppingClosesHangingRequests()
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply* reply = nullptr;
    {
        FakeService service;
        service.setDefault(QStringLiteral("getPrvKey"), FakeReply::hanging());
        reply = manager.get(QNetworkRequest(QUrl(service.url(QStringLiteral("getPrvKey")))));
        QTRY_COMPARE(service.hangingCount(), 1);
    }
    QSignalSpy done(reply, &QNetworkReply::finished);
    QVERIFY(reply->isFinished() || done.wait(5000));
    // Qt sends a GET closed before any answer once more; the stopped service refuses that one.
    QVERIFY2(reply->error() == QNetworkReply::RemoteHostClosedError || reply->error() == QNetworkReply::ConnectionRefusedError,
             qPrintable(reply->errorString()));
    delete reply;
}

void TestFakeService::delaysWithoutBlockingOthers()
{
    FakeService service;
    // A delay no test outlasts: the slow one is surely still waiting when the fast one is answered.
    service.setDefault(QStringLiteral("slow"), FakeReply::text(QStringLiteral("slow")).delayed(3600 * 1000));
    service.setDefault(QStringLiteral("fast"), FakeReply::text(QStringLiteral("fast")));
    service.setDefault(QStringLiteral("late"), FakeReply::text(QStringLiteral("late")).delayed(600));

    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply* slow = manager.get(QNetworkRequest(QUrl(service.url(QStringLiteral("slow")))));
    QTRY_COMPARE(service.requestCount(), 1); // the slow one is in before the fast one starts
    QNetworkReply* fast = manager.get(QNetworkRequest(QUrl(service.url(QStringLiteral("fast")))));
    QSignalSpy slowDone(slow, &QNetworkReply::finished);
    QSignalSpy fastDone(fast, &QNetworkReply::finished);
    QVERIFY(fastDone.wait(5000));
    QCOMPARE(fast->readAll(), QByteArray("fast"));
    QCOMPARE(slowDone.count(), 0);
    slow->abort();
    delete slow;
    delete fast;

    // A delay is waited out in full.
    const Fetched late = get(service.url(QStringLiteral("late")));
    QVERIFY(late.finished);
    QCOMPARE(late.body, QByteArray("late"));
    QVERIFY2(late.elapsedMs >= 550, qPrintable(QString::number(late.elapsedMs)));
}

void TestFakeService::truncatedBodyIsAnErrorForTheClient()
{
    FakeService service;
    service.setDefault(QStringLiteral("getUserMemberships"),
                       FakeReply::text(QStringLiteral("dev:1,ops:2")).truncatedBy(20));

    const Fetched f = get(service.url(QStringLiteral("getUserMemberships")));
    QVERIFY(f.finished);
    QCOMPARE(f.status, 200);
    QVERIFY2(f.error != QNetworkReply::NoError, "a body shorter than its Content-Length must fail");
    QVERIFY(QByteArray("dev:1,ops:2").startsWith(f.body));
}

void TestFakeService::trickleSpreadsTheBody()
{
    FakeService service;
    const QByteArray body = "0123456789";
    service.setDefault(QStringLiteral("getHotMessage"), FakeReply::bytes(body).trickled(2, 100));
    // Five pieces, each sent 100 ms after the one before: the reply lasts at least that long,
    // however busy the machine, and comes whole. How the pieces are read is the machine's affair:
    // a busy client may take several at once.
    const Fetched f = get(service.url(QStringLiteral("getHotMessage")));
    QVERIFY(f.finished);
    QCOMPARE(f.error, QNetworkReply::NoError);
    QCOMPARE(f.body, body);
    QVERIFY2(f.elapsedMs >= 4 * 100, qPrintable(QString::number(f.elapsedMs)));
}

void TestFakeService::redirects_data()
{
    QTest::addColumn<bool>("toOtherService");
    QTest::addColumn<int>("status");
    QTest::newRow("same service, 302") << false << 302;
    QTest::newRow("same service, 301") << false << 301;
    QTest::newRow("other host and port, 307") << true << 307;
}

void TestFakeService::redirects()
{
    QFETCH(bool, toOtherService);
    QFETCH(int, status);

    FakeService service;
    FakeService other;
    FakeService& target = toOtherService ? other : service;
    target.setDefault(QStringLiteral("final"), FakeReply::text(QStringLiteral("arrived")));
    service.setDefault(QStringLiteral("moved"), FakeReply::redirectTo(target.url(QStringLiteral("final"), {QStringLiteral("x")}), status));

    const Fetched f = get(service.url(QStringLiteral("moved")));
    QCOMPARE(f.error, QNetworkReply::NoError);
    QCOMPARE(f.body, QByteArray("arrived"));
    QCOMPARE(f.finalUrl, QUrl(target.url(QStringLiteral("final"), {QStringLiteral("x")})));
    QCOMPARE(service.requestCount(QStringLiteral("moved")), 1);
    QCOMPARE(target.requestCount(QStringLiteral("final")), 1);
    QCOMPARE(target.lastRequest(QStringLiteral("final")).params, QStringList{QStringLiteral("x")});
    VERIFY_NO_UNEXPECTED_REQUESTS(service);
    VERIFY_NO_UNEXPECTED_REQUESTS(other);
}

void TestFakeService::reportsUnexpectedRequests()
{
    FakeService service;
    service.setDefault(QStringLiteral("silentLogin"), FakeReply::text(QStringLiteral("success=TRUE")));

    QCOMPARE(get(service.url(QStringLiteral("noSuchEndpoint"), {QStringLiteral("a")})).status, 404);
    QCOMPARE(get(QStringLiteral("http://127.0.0.1:%1/elsewhere").arg(service.port())).status, 404);
    QCOMPARE(get(service.url(QStringLiteral("silentLogin"))).status, 200);

    const QList<RecordedRequest> unexpected = service.unexpectedRequests();
    QCOMPARE(unexpected.size(), 2);
    QCOMPARE(unexpected.at(0).problem, QStringLiteral("no route"));
    QVERIFY(unexpected.at(1).problem.contains(QStringLiteral("outside")));
    const QString report = service.unexpectedReport();
    QVERIFY2(report.contains(QStringLiteral("GET /v1/api/noSuchEndpoint/a")), qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("GET /elsewhere")), qPrintable(report));

    // The helper must fail the test; that failure is expected here. The QVERIFY(true) right after
    // it turns into an unexpected pass, and so fails, when the helper did not fail.
    QEXPECT_FAIL("", "the helper fails the test when requests were unexpected", Continue);
    const bool clean = service.verifyNoUnexpectedRequests(__FILE__, __LINE__);
    QVERIFY(true);
    QVERIFY(!clean);

    QCOMPARE(service.takeUnexpectedRequests().size(), 2);
    QVERIFY(service.verifyNoUnexpectedRequests(__FILE__, __LINE__));
}

void TestFakeService::unexpectedRequestFailsTestAtDestruction()
{
    {
        FakeService service;
        QCOMPARE(get(service.url(QStringLiteral("forgotten"))).status, 404);
        QEXPECT_FAIL("", "an unexpected request nobody took fails the test when the service goes", Continue);
    }
    QVERIFY(true); // an unexpected pass, and so a failure, if the destructor reported nothing
}

QTEST_GUILESS_MAIN(TestFakeService)
#include "tst_fakeservice.moc"
