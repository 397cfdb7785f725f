// Usage events, the integrity check and the connectivity probe, against fakes on 127.0.0.1.
#include "core/OutsideAddresses.h"
#include "core/ServiceClient.h"
#include "core/Translations.h"
#include "core/UsageEvents.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/FakeService.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShippedEnglish.h"
#include "tests/support/TempInstall.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

namespace {

// Lowercase hex MD5 of the bytes, used to build checksum lists and expected sums.
QByteArray md5(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

} // namespace

class TestUsageEvents : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void eventBody_data();
    void eventBody();
    void eventIsPostedWithoutToken();
    void eventsLeaveInOrderWithoutWaiting();
    void eventFailuresAreToldWhenTheyCome_data();
    void eventFailuresAreToldWhenTheyCome();
    void fileSums();
    void integrityReport();
    void integrityAllGood();
    void integrityListMissing();
    void probeDoesNotWait();

private:
    // Destroying it restores the outside addresses, so it must be reset last in cleanup.
    std::unique_ptr<TempInstall> install_;
    std::unique_ptr<FakeService> api_;
    std::unique_ptr<FakeService> site_; // analytics and product site: paths from "/"
    // Supplies settings, session values and identity to the service client, and collects log lines
    // in entries.
    RecordingHost host_;
    // Loads the shipped English texts, so trFmt with message keys yields the same text the code
    // under test shows.
    std::unique_ptr<ShippedEnglish> english_;
    // Each expected message is queued with expectMsg; VERIFY_DIALOGS_DONE checks that all were
    // shown.
    std::unique_ptr<InstalledDialogs> dialogs_;
};

void TestUsageEvents::init()
{
    install_ = std::make_unique<TempInstall>();
    QVERIFY2(install_->isValid(), qPrintable(install_->errorString()));
    english_ = std::make_unique<ShippedEnglish>();
    QVERIFY(english_->loaded());

    api_ = std::make_unique<FakeService>();
    site_ = std::make_unique<FakeService>(QStringLiteral("/"));
    QVERIFY(api_->isListening() && site_->isListening());
    // Analytics and the product site both point at the loopback fake, so no test reaches a real
    // host.
    OutsideAddresses outside = outsideAddresses();
    outside.analyticsHost = QStringLiteral("http://127.0.0.1:%1").arg(site_->port());
    outside.productSite = outside.analyticsHost;
    outside.analyticsKey = QStringLiteral("phc_testkey");
    setOutsideAddresses(outside);

    // Starting from a default host drops identity and other fields changed by earlier tests.
    host_ = RecordingHost();
    host_.tz = QStringLiteral("-330");
    host_.settingsValues.systemApiUrl = api_->baseUrl();
    host_.settingsValues.dashboardUrl = QStringLiteral("https://dash.example/qlogin.html");
    host_.sessionValues.pbToken = QStringLiteral("tok");
    host_.sessionValues.versionText = QStringLiteral("1.2.3.4");
    host_.identityText = QStringLiteral("bob");
    // From here the service client reads URLs, token, version and identity from host_.
    serviceClient().setHost(&host_);
    dialogs_ = std::make_unique<InstalledDialogs>();
}

void TestUsageEvents::cleanup()
{
    // An event still on its way would be told to the next test.
    QTRY_VERIFY((site_->hangingCount() > 0 && (site_->releaseHanging(), false)) || !usageEventsPending());
    dialogs_.reset();
    serviceClient().setHost(nullptr);
    // The fakes go after the client is detached from host_.
    site_.reset();
    api_.reset();
    english_.reset();
    install_.reset(); // puts the outside addresses back
}

void TestUsageEvents::eventBody_data()
{
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QString>("dashboard");
    QTest::addColumn<QString>("distinctId");
    QTest::newRow("before login") << QString() << QStringLiteral("https://dash.example/qlogin.html")
                                  << QStringLiteral("beforelogin_dash.example");
    QTest::newRow("logged in") << QStringLiteral("bob") << QStringLiteral("https://dash.example/qlogin.html")
                               << QStringLiteral("bob_dash.example");
    QTest::newRow("other page") << QStringLiteral("bob") << QStringLiteral("https://dash.example/app/dashboard.html")
                                << QStringLiteral("bob_dash.example/app/dashboard.html");
    QTest::newRow("plain http stays") << QStringLiteral("bob") << QStringLiteral("http://dash.example/qlogin.html")
                                      << QStringLiteral("bob_http://dash.example");
}

void TestUsageEvents::eventBody()
{
    QFETCH(QString, identity);
    QFETCH(QString, dashboard);
    QFETCH(QString, distinctId);
    QCOMPARE(usageDistinctId(identity, dashboard), distinctId);
    // The body must match byte for byte, key order included; the second argument is the event name
    // and the fourth the help page.
    QCOMPARE(usageEventBody(QStringLiteral("phc_k"), QStringLiteral("DOROREVU_DAVUVE"), distinctId,
                            QStringLiteral("STARTED"), QStringLiteral("1.2.3.4"))
                 .text(),
             QStringLiteral(R"({"api_key":"phc_k","event":"DOROREVU_DAVUVE","distinct_id":")") + distinctId
                 + QStringLiteral(R"(","properties":{"help_page":"STARTED","app_version":"1.2.3.4","platform":"linux"}})"));
}

void TestUsageEvents::eventIsPostedWithoutToken()
{
    // The event's path is "e"; each request gets this reply.
    site_->setDefault(QStringLiteral("e"), FakeReply::text(QStringLiteral("{\"status\":1}")));
    // A quote and a backslash in the identity test JSON escaping: parsing the body must give them
    // back intact.
    host_.identityText = QStringLiteral("bo\"b\\");
    // The first argument is the help page, the second the event name.
    sendUsageEvent(QStringLiteral("gitpush"), QStringLiteral("desktop_app_help_view"));
    QTRY_VERIFY(!usageEventsPending());

    const RecordedRequest r = site_->lastRequest(QStringLiteral("e"));
    QVERIFY(!r.isNull());
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.target, QByteArray("/e/"));
    // The analytics post carries no Authorization header, although the host holds a token.
    QVERIFY(!r.hasHeader("Authorization"));
    // The time zone value from the host is forwarded unchanged.
    QCOMPARE(r.tzoneMinutes(), QStringLiteral("-330"));
    const QJsonObject event = QJsonDocument::fromJson(r.body).object();
    QCOMPARE(event.value(QStringLiteral("api_key")).toString(), QStringLiteral("phc_testkey"));
    QCOMPARE(event.value(QStringLiteral("event")).toString(), QStringLiteral("desktop_app_help_view"));
    QCOMPARE(event.value(QStringLiteral("distinct_id")).toString(), QStringLiteral("bo\"b\\_dash.example"));
    const QJsonObject properties = event.value(QStringLiteral("properties")).toObject();
    QCOMPARE(properties.value(QStringLiteral("help_page")).toString(), QStringLiteral("gitpush"));
    QCOMPARE(properties.value(QStringLiteral("app_version")).toString(), QStringLiteral("1.2.3.4"));
    QCOMPARE(properties.value(QStringLiteral("platform")).toString(), QStringLiteral("linux"));
    // Success logs nothing and shows no dialog.
    QVERIFY(host_.entries.isEmpty());
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestUsageEvents::eventsLeaveInOrderWithoutWaiting()
{
    // A host that takes each event and answers only when told: nothing waits for it.
    site_->setDefault(QStringLiteral("e"), FakeReply::hanging());
    // Sentinel: a queued call runs in any event loop that waits for an answer.
    bool waited = false;
    QObject sentinel; // goes with this function, and its queued call with it
    QMetaObject::invokeMethod(&sentinel, [&] { waited = true; }, Qt::QueuedConnection);
    for (const char* page : {"STARTED", "LOGIN", "gitpush"}) {
        // The identity changes before each event, so each distinct_id shows the identity captured
        // at send time.
        host_.identityText = QString::fromLatin1(page).toLower();
        sendUsageEvent(QString::fromLatin1(page), QStringLiteral("ev"));
    }
    QVERIFY(!waited);
    QVERIFY(usageEventsPending());
    // One at a time: the next leaves when the one before it has its answer.
    for (int sent = 1; sent <= 3; ++sent) {
        QTRY_COMPARE(site_->hangingCount(), 1);
        // The running count shows the next request left only after the one before was released.
        QCOMPARE(site_->requestCount(QStringLiteral("e")), sent);
        site_->releaseHanging(FakeReply::text(QStringLiteral("{\"status\":1}")));
    }
    QTRY_VERIFY(!usageEventsPending());
    QStringList pages, ids;
    for (const RecordedRequest& r : site_->requests(QStringLiteral("e"))) {
        const QJsonObject event = QJsonDocument::fromJson(r.body).object();
        pages << event.value(QStringLiteral("properties")).toObject().value(QStringLiteral("help_page")).toString();
        ids << event.value(QStringLiteral("distinct_id")).toString();
    }
    QCOMPARE(pages, (QStringList{"STARTED", "LOGIN", "gitpush"}));
    // Each says who was there when it was made.
    QCOMPARE(ids, (QStringList{"started_dash.example", "login_dash.example", "gitpush_dash.example"}));
    QVERIFY(host_.entries.isEmpty());
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestUsageEvents::eventFailuresAreToldWhenTheyCome_data()
{
    QTest::addColumn<bool>("refused"); // nothing listens, or the reply breaks off
    QTest::addColumn<QString>("logged");
    QTest::newRow("refused") << true << QStringLiteral("General Error: ");
    QTest::newRow("reply cut short") << false << QStringLiteral("HTTP Error: ");
}

void TestUsageEvents::eventFailuresAreToldWhenTheyCome()
{
    QFETCH(bool, refused);
    QFETCH(QString, logged);
    OutsideAddresses outside = outsideAddresses();
    if (refused) {
        // Listening reserves a free port. The server closes when this block ends, so a connection
        // to that port is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        outside.analyticsHost = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    } else {
        // The reply is cut short by 5 bytes, which gives an HTTP error and shows msg016 with the
        // event URL. The refused case expects no dialog and only a "General Error: " log line.
        site_->setDefault(QStringLiteral("e"), FakeReply::text(QStringLiteral("{\"status\":1}")).truncatedBy(5));
        dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg016"), {outside.analyticsHost + QStringLiteral("/e/")})));
    }
    setOutsideAddresses(outside);

    sendUsageEvent(QStringLiteral("STARTED"), QStringLiteral("ev"));
    // sendUsageEvent returns before the outcome is known, so nothing is logged yet.
    QVERIFY(host_.entries.isEmpty()); // nothing is known yet
    QTRY_VERIFY(!usageEventsPending());
    QVERIFY(!host_.entries.isEmpty());
    QVERIFY2(host_.entries.first().startsWith(logged), qPrintable(host_.entries.first()));
    VERIFY_DIALOGS_DONE(*dialogs_);
}

void TestUsageEvents::fileSums()
{
    QVERIFY(install_->writeExeFile(QStringLiteral("abc.txt"), "abc"));
    QVERIFY(install_->writeExeFile(QStringLiteral("empty.txt"), QByteArray()));
    QByteArray big;
    // 10000 bytes from i*7 wrapped to a char, a sum checked against md5() and not against a fixed
    // string.
    for (int i = 0; i < 10000; ++i)
        big += char(i * 7);
    QVERIFY(install_->writeExeFile(QStringLiteral("big.bin"), big));
    // Reference digests of "abc" and of empty input, in lowercase hex.
    QCOMPARE(getFileMD5(install_->exeFile(QStringLiteral("abc.txt"))), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    QCOMPARE(getFileMD5(install_->exeFile(QStringLiteral("empty.txt"))), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    QCOMPARE(getFileMD5(install_->exeFile(QStringLiteral("big.bin"))), QString::fromLatin1(md5(big)));
    // A folder gives an empty string instead of a digest.
    QCOMPARE(getFileMD5(install_->exeDir()), QString());
}

void TestUsageEvents::integrityReport()
{
    QVERIFY(install_->writeExeFile(QStringLiteral("good.sh"), "good"));
    QVERIFY(install_->writeExeFile(QStringLiteral("changed.sh"), "changed"));
    QVERIFY(install_->writeExeFile(QStringLiteral("upper.sh"), "upper"));
    QVERIFY(install_->writeExeFile(QStringLiteral("tools/deep.sh"), "deep"));
    QVERIFY(QDir().mkpath(install_->exeFile(QStringLiteral("folder.sh"))));
    // Rules the list tests: lines without "=" and empty sums are skipped, blanks around a sum are
    // trimmed, capital hex does not match, a missing file is reported apart, and a folder counts
    // as NOT ok.
    const QByteArray list = "good.sh=" + md5("good") + "\r\n"
                            "changed.sh=" + md5("something else") + "\r\n"
                            "upper.sh=" + md5("upper").toUpper() + "\r\n"
                            "no equals sign here\r\n"
                            "empty.sh=  \r\n"
                            "missing.sh=" + md5("x") + "\r\n"
                            "folder.sh=" + md5("x") + "\r\n"
                            "tools/deep.sh= " + md5("deep") + " \r\n";
    // The list's name is "gb_checksums" followed by the session version text.
    site_->setDefault(QStringLiteral("gb_checksums1.2.3.4.txt"), FakeReply::bytes(list));
    api_->setDefault(QStringLiteral("unintg"), FakeReply::text(QStringLiteral("noted")));
    // The missing file's message comes first, then msg023 after the check.
    dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg021"), {QStringLiteral("missing.sh")})));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg023")));

    verifyIntegrity();

    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(host_.entries,
             (QStringList{QStringLiteral("missing.sh is MISSING! This is serious. Some functions will NOT work."),
                          QStringLiteral("good.sh's integrity is ok\n"
                                         "changed.sh's integrity is NOT ok\n"
                                         "upper.sh's integrity is NOT ok\n"
                                         "folder.sh's integrity is NOT ok\n"
                                         "tools/deep.sh's integrity is ok")}));
    QCOMPARE(api_->requestCount(), 1);
    const RecordedRequest report = api_->lastRequest(QStringLiteral("unintg"));
    QCOMPARE(report.method, QByteArray("GET"));
    // Failed names, each followed by a comma, appear in list order, then the identity; the request
    // carries the host's token.
    QCOMPARE(report.params, (QStringList{QStringLiteral("changed.sh,upper.sh,missing.sh,folder.sh,"), QStringLiteral("bob")}));
    QCOMPARE(report.authorization(), QStringLiteral("tok"));
    QVERIFY(!site_->lastRequest(QStringLiteral("gb_checksums1.2.3.4.txt")).hasHeader("Authorization"));
}

void TestUsageEvents::integrityAllGood()
{
    QVERIFY(install_->writeExeFile(QStringLiteral("good.sh"), "good"));
    // A BOM before the first name must not hide good.sh.
    site_->setDefault(QStringLiteral("gb_checksums1.2.3.4.txt"),
                      FakeReply::bytes("\xEF\xBB\xBFgood.sh=" + md5("good") + "\n"));
    verifyIntegrity();
    QVERIFY(host_.entries.isEmpty());
    QVERIFY(dialogs_->calls().isEmpty());
    // With every file good, no report is sent.
    QCOMPARE(api_->requestCount(), 0);
}

void TestUsageEvents::integrityListMissing()
{
    // A 404 answer shows msg016 with the list URL, logs two lines and sends no report.
    site_->setDefault(QStringLiteral("gb_checksums1.2.3.4.txt"), FakeReply::text(QStringLiteral("no such list"), 404));
    const QString url = QStringLiteral("http://127.0.0.1:%1/gb_checksums1.2.3.4.txt").arg(site_->port());
    dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg016"), {url})));

    verifyIntegrity();

    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(host_.entries.size(), 2);
    QVERIFY(host_.entries.at(0).startsWith(url + QLatin1Char('\n')));
    QVERIFY(host_.entries.at(1).startsWith(QLatin1String("Could not load integrity check. ")));
    QCOMPARE(api_->requestCount(), 0);
}

void TestUsageEvents::probeDoesNotWait()
{
    site_->setDefault(QStringLiteral("probe"), FakeReply::hanging());
    OutsideAddresses outside = outsideAddresses();
    outside.probeUrl = QStringLiteral("http://127.0.0.1:%1/probe").arg(site_->port());
    setOutsideAddresses(outside);

    bool waited = false; // the sentinel, as above
    QObject sentinel;
    QMetaObject::invokeMethod(&sentinel, [&] { waited = true; }, Qt::QueuedConnection);
    // probeConnectivity must return before any reply, so the queued sentinel has not run.
    probeConnectivity();
    QVERIFY(!waited);
    // The probe reached the fake and hangs there; cleanup releases it.
    QTRY_COMPARE(site_->hangingCount(), 1);
    QVERIFY(host_.entries.isEmpty());
    QVERIFY(dialogs_->calls().isEmpty());
}

QTEST_MAIN(TestUsageEvents)
#include "tst_usageevents.moc"
