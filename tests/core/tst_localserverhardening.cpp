// The local server against the machine it shares: connections from another local user (made by a
// helper process that becomes "nobody"), also a crowd of them beside the member's own requests,
// heads that lenient parsers read differently, and slow or many clients - up to 1,100 trickling
// connections under a lowered descriptor limit.
#include "core/LocalHttpServer.h"
#include "platform/Clock.h"
#include "platform/PeerCredentials.h"
#include "tests/support/RawHttp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString helper = QStringLiteral(PEER_HELPER);

struct HelperRun {
    bool finished = false;
    QByteArray output;
    QByteArray errors;
};

// Runs the helper while this thread's event loop keeps serving.
HelperRun runHelper(const QStringList& arguments, int timeoutMs = 20000)
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    process.start(helper, arguments);
    loop.exec();
    HelperRun run;
    run.finished = process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
                   && process.exitCode() == 0;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}

int statusOf(const QByteArray& reply)
{
    const QList<QByteArray> parts = reply.left(reply.indexOf("\r\n")).split(' ');
    return parts.size() >= 2 && parts[0].startsWith("HTTP/1.") ? parts[1].toInt() : 0;
}

RawResponse call(quint16 port, const QByteArray& request)
{
    std::future<RawResponse> pending = RawHttp::start(port, request);
    return RawHttp::wait(pending);
}

// Runs this thread's event loop until `done` holds or `timeoutMs` pass, looking every 2 ms; unlike
// QTest::qWaitFor it never sleeps with events waiting, so a server on this thread answers at once.
bool serveUntil(const std::function<bool()>& done, int timeoutMs)
{
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    look.start(2);
    if (!done())
        loop.exec();
    return done();
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// "opened=N closed=N overdue=N" from the helper's storm.
QMap<QString, int> stormFigures(const QByteArray& output)
{
    QMap<QString, int> figures;
    const QRegularExpression pair(QStringLiteral("(\\w+)=(\\d+)"));
    for (auto it = pair.globalMatch(QString::fromLatin1(output)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        figures.insert(m.captured(1), m.captured(2).toInt());
    }
    return figures;
}

// Puts the descriptor limit back whatever the test's outcome.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        ok_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;
    [[nodiscard]] bool ok() const { return ok_; }

private:
    rlimit saved_{};
    bool ok_ = false;
};

// The largest value `sample` gave while the event loop ran.
class Peak : public QObject {
public:
    explicit Peak(std::function<int()> sample) : sample_(std::move(sample))
    {
        connect(&timer_, &QTimer::timeout, this, [this] { peak = std::max(peak, sample_()); });
        timer_.start(5);
    }
    int peak = 0;

private:
    std::function<int()> sample_;
    QTimer timer_;
};

// A storm of trickling connections from the helper, with what it cost this process meanwhile.
struct Storm {
    HelperRun run;
    QMap<QString, int> figures;
    double cpu = 0;     // seconds of CPU this process used
    double seconds = 0; // seconds it lasted
};

Storm trickleStorm(quint16 port, int connections, int intervalMs, int durationMs)
{
    Storm storm;
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = cpuSeconds();
    storm.run = runHelper({QStringLiteral("trickle"), QString::number(port), QString::number(connections),
                           QString::number(intervalMs), QString::number(durationMs)},
                          60000);
    storm.cpu = cpuSeconds() - cpuBefore;
    storm.seconds = double(wall.elapsed()) / 1000.0;
    storm.figures = stormFigures(storm.run.output);
    qInfo("storm: %s; %.2f s CPU in %.2f s", storm.run.output.trimmed().constData(), storm.cpu, storm.seconds);
    return storm;
}

} // namespace

class TestLocalServerHardening : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void peerOwnerIsFoundByBothLookups();
    void anotherUsersConnectionIsRefused_data();
    void anotherUsersConnectionIsRefused();
    void ambiguousHeadsAreRefused_data();
    void ambiguousHeadsAreRefused();
    void anotherUsersCrowdLeavesTheMemberServed_data();
    void anotherUsersCrowdLeavesTheMemberServed();
    void tricklingRequestIsClosedAtItsDeadline();
    void connectionsOverTheCapAreClosedAtOnce();
    void thousandSlowConnectionsUnderALowDescriptorLimit();
    void acceptPausesWhenDescriptorsRunOut();

private:
    // The uid and gid of "nobody"; skips the test unless this process may become it.
    bool otherUser(uint& uid, uint& gid);
    [[nodiscard]] QString requestFile(const QByteArray& request);
    // Once the storm's connections are gone, the member's own request is answered.
    void servesAgain();

    std::unique_ptr<QTemporaryDir> temp_;
    std::unique_ptr<LocalHttpServer> server_;
    quint16 port_ = 0;
};

void TestLocalServerHardening::init()
{
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
    server_ = std::make_unique<LocalHttpServer>();
    QVERIFY2(server_->start(0), qPrintable(server_->errorString()));
    port_ = server_->port();
}

void TestLocalServerHardening::cleanup()
{
    server_.reset();
    temp_.reset();
}

bool TestLocalServerHardening::otherUser(uint& uid, uint& gid)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        return false;
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
    return true;
}

QString TestLocalServerHardening::requestFile(const QByteArray& request)
{
    static int count = 0;
    const QString path = temp_->filePath(QStringLiteral("request%1").arg(++count));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(request) != request.size())
        return {};
    return path;
}

void TestLocalServerHardening::peerOwnerIsFoundByBothLookups()
{
    uint uid = 0;
    uint gid = 0;
    if (!otherUser(uid, gid))
        QSKIP("Needs root to become another user for the client side");
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));

    // The helper connects as "nobody" and waits for the end of the connection.
    QProcess other;
    other.start(helper, {QStringLiteral("as"), QString::number(uid), QString::number(gid),
                         QString::number(listener.serverPort()), requestFile({})});
    QVERIFY(listener.waitForNewConnection(10000));
    QTcpSocket* theirs = listener.nextPendingConnection();
    const QHostAddress local = theirs->localAddress();
    const QHostAddress peer = theirs->peerAddress();
    const platform::TcpEndpoints foreign{local, theirs->localPort(), peer, theirs->peerPort()};
    QCOMPARE(platform::localPeerUid(foreign).value_or(12345), uid);
    QCOMPARE(platform::localPeerUidFromTables(foreign).value_or(12345), uid);

    // Our own connection, through the IPv4 and the dual-stack (IPv4-mapped) tables alike.
    for (const QHostAddress& target : {QHostAddress(QHostAddress::LocalHost), QHostAddress(QStringLiteral("::ffff:127.0.0.1"))}) {
        QTcpSocket mine;
        mine.connectToHost(target, listener.serverPort());
        QVERIFY(mine.waitForConnected(5000));
        QVERIFY(listener.waitForNewConnection(5000));
        QTcpSocket* accepted = listener.nextPendingConnection();
        const QHostAddress ourLocal = accepted->localAddress();
        const QHostAddress ourPeer = accepted->peerAddress();
        const platform::TcpEndpoints own{ourLocal, accepted->localPort(), ourPeer, accepted->peerPort()};
        QCOMPARE(platform::localPeerUid(own).value_or(12345), platform::currentUid());
        QCOMPARE(platform::localPeerUidFromTables(own).value_or(12345), platform::currentUid());
    }

    // A port nobody uses is no one's.
    const platform::TcpEndpoints gone{local, theirs->localPort(), peer, quint16(theirs->peerPort() ^ 0x5555)};
    QVERIFY(!platform::localPeerUid(gone));
    QVERIFY(!platform::localPeerUidFromTables(gone));

    theirs->close();
    QVERIFY(other.waitForFinished(10000));
}

void TestLocalServerHardening::anotherUsersConnectionIsRefused_data()
{
    QTest::addColumn<QByteArray>("request"); // PORT: the server's port, NONCE: a live hand-off
    const QByteArray host = "Host: 127.0.0.1:PORT\r\n";
    QTest::newRow("post a value") << "POST /setValue HTTP/1.1\r\n" + host
                                         + "Content-Length: 25\r\n\r\naction=pushed\r\nRepo=alpha";
    QTest::newRow("read the held value") << "GET /getvalue HTTP/1.1\r\n" + host + "\r\n";
    QTest::newRow("take the hand-off") << "GET /handoff/NONCE HTTP/1.1\r\n" + host + "\r\n";
    QTest::newRow("say nothing") << QByteArray();
}

void TestLocalServerHardening::anotherUsersConnectionIsRefused()
{
    QFETCH(QByteArray, request);
    uint uid = 0;
    uint gid = 0;
    if (!otherUser(uid, gid))
        QSKIP("Needs root to become another user for the client side");

    QSignalSpy before(server_.get(), &LocalHttpServer::connectionEnded);
    QCOMPARE(call(port_, RawHttp::request("POST", "/setValue", port_, {}, "held by the member")).status, 200);
    QTRY_COMPARE(before.count(), 1);
    const QString handoff = server_->registerHandoff(QStringLiteral("https://app.test/#secret"));
    const QByteArray nonce = handoff.section(QLatin1Char('/'), -1).toLatin1();
    const QByteArray bytes = QByteArray(request).replace("PORT", QByteArray::number(port_)).replace("NONCE", nonce);
    QSignalSpy ended(server_.get(), &LocalHttpServer::connectionEnded);

    const HelperRun foreign = runHelper({QStringLiteral("as"), QString::number(uid), QString::number(gid),
                                         QString::number(port_), requestFile(bytes)});
    QVERIFY2(foreign.finished, foreign.errors.constData());
    QCOMPARE(statusOf(foreign.output), 403);
    QVERIFY(!foreign.output.contains("held by the member"));
    QVERIFY(!foreign.output.contains("secret"));

    // Nothing was queued, processed or used up, and no end was reported for processing.
    QCOMPARE(server_->postedValueCount(), 1);
    QCOMPARE(server_->newestPostedValue(), QStringLiteral("held by the member"));
    const RawResponse page = call(port_, RawHttp::request("GET", "/handoff/" + nonce, port_));
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains("#secret"));
    QTRY_COMPARE(ended.count(), 1); // the member's own fetch just now

    // The same request as the member's own user is served.
    const HelperRun own = runHelper({QStringLiteral("as"), QString::number(::getuid()), QString::number(::getgid()),
                                     QString::number(port_), requestFile(RawHttp::request("GET", "/getvalue", port_))});
    QVERIFY2(own.finished, own.errors.constData());
    QCOMPARE(statusOf(own.output), 200);
    QVERIFY(own.output.endsWith("held by the member"));
}

void TestLocalServerHardening::ambiguousHeadsAreRefused_data()
{
    QTest::addColumn<QByteArray>("request"); // PORT: the server's port
    QTest::addColumn<int>("status");

    const QByteArray body = "action=LOGINERROR";
    const QByteArray post = "POST /setValue HTTP/1.1\r\n";
    const QByteArray host = "Host: 127.0.0.1:PORT\r\n";
    const QByteArray length = "Content-Length: 17\r\n";
    QTest::newRow("plain") << post + host + length + "\r\n" + body << 200;
    QTest::newRow("second Host, same value") << post + host + host + length + "\r\n" + body << 400;
    QTest::newRow("second Host, other value") << post + host + "Host: evil.example\r\n" + length + "\r\n" + body << 400;
    QTest::newRow("second Origin") << post + host + "Origin: https://app.test\r\nOrigin: https://evil.example\r\n"
                                          + length + "\r\n" + body
                                   << 400;
    QTest::newRow("absolute target, other host") << "POST http://evil.example/setValue HTTP/1.1\r\n" + host + length
                                                        + "\r\n" + body
                                                 << 400;
    QTest::newRow("absolute target, other port") << "POST http://127.0.0.1:1/setValue HTTP/1.1\r\n" + host + length
                                                        + "\r\n" + body
                                                 << 400;
    QTest::newRow("absolute target, user info") << "POST http://127.0.0.1:PORT@evil.example/setValue HTTP/1.1\r\n" + host
                                                       + length + "\r\n" + body
                                                << 400;
    QTest::newRow("absolute target, this server") << "POST http://127.0.0.1:PORT/setValue HTTP/1.1\r\n" + host + length
                                                         + "\r\n" + body
                                                  << 200;
    QTest::newRow("negative length") << post + host + "Content-Length: -17\r\n\r\n" + body << 400;
    QTest::newRow("length with a sign") << post + host + "Content-Length: +17\r\n\r\n" + body << 400;
    QTest::newRow("length not a number") << post + host + "Content-Length: 17abc\r\n\r\n" + body << 400;
    QTest::newRow("length empty") << post + host + "Content-Length: \r\n\r\n" + body << 400;
    QTest::newRow("two lengths") << post + host + length + length + "\r\n" + body << 400;
    QTest::newRow("blank before the colon") << post + "Host : 127.0.0.1:PORT\r\n" + length + "\r\n" + body << 400;
    QTest::newRow("folded header") << post + host + "X-A: 1\r\n Host: evil.example\r\n" + length + "\r\n" + body << 400;

    // Heads whose lines end in a bare LF (or CR): lenient parsers take them as line ends, so every
    // check above would be read on a different head than the one served.
    const QByteArray postLf = "POST /setValue HTTP/1.1\n";
    const QByteArray hostLf = "Host: 127.0.0.1:PORT\n";
    const QByteArray lengthLf = "Content-Length: 17\n";
    QTest::newRow("bare LF head, plain") << postLf + hostLf + lengthLf + "\n" + body << 400;
    QTest::newRow("bare LF head, second Host") << postLf + hostLf + "Host: evil.example\n" + lengthLf + "\n" + body << 400;
    QTest::newRow("bare LF head, second Origin") << postLf + hostLf + "Origin: https://app.test\nOrigin: https://evil.example\n"
                                                        + lengthLf + "\n" + body
                                                 << 400;
    QTest::newRow("bare LF head, two lengths") << postLf + hostLf + lengthLf + lengthLf + "\n" + body << 400;
    QTest::newRow("bare LF head, absolute target, other host")
        << "POST http://evil.example/setValue HTTP/1.1\n" + hostLf + lengthLf + "\n" + body << 400;
    QTest::newRow("CR LF lines, bare LF blank line, second Host") << post + host + "Host: evil.example\r\n" + length + "\n" + body
                                                                  << 400;
    QTest::newRow("CR LF lines, bare LF blank line, two lengths") << post + host + length + length + "\n" + body << 400;
    QTest::newRow("CR LF lines, bare LF blank line, absolute target")
        << "POST http://evil.example/setValue HTTP/1.1\r\n" + host + length + "\n" + body << 400;
    QTest::newRow("one bare LF inside the head") << post + "Host: 127.0.0.1:PORT\nHost: evil.example\r\n" + length + "\r\n" + body
                                                 << 400;
    QTest::newRow("bare CR inside the head") << post + "Host: 127.0.0.1:PORT\rHost: evil.example\r\n" + length + "\r\n" + body
                                             << 400;

    // A chunked body is read by some parsers and not by others: no Transfer-Encoding is served.
    const QByteArray chunked = "11\r\naction=LOGINERROR\r\n0\r\n\r\n";
    QTest::newRow("chunked") << post + host + "Transfer-Encoding: chunked\r\n\r\n" + chunked << 400;
    QTest::newRow("chunked beside a length") << post + host + length + "Transfer-Encoding: chunked\r\n\r\n" + chunked << 400;
    QTest::newRow("chunked, name in other case") << post + host + "transfer-ENCODING: Chunked\r\n\r\n" + chunked << 400;
    QTest::newRow("identity encoding") << post + host + length + "Transfer-Encoding: identity\r\n\r\n" + body << 400;
}

void TestLocalServerHardening::ambiguousHeadsAreRefused()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    const RawResponse r = call(port_, QByteArray(request).replace("PORT", QByteArray::number(port_)));
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.status, status);
    QCOMPARE(server_->postedValueCount(), status == 200 ? 1 : 0);
    // The server still answers.
    QCOMPARE(call(port_, RawHttp::request("GET", "/getvalue", port_)).status, 200);
}

void TestLocalServerHardening::anotherUsersCrowdLeavesTheMemberServed_data()
{
    QTest::addColumn<int>("connections");
    QTest::newRow("as many as the cap") << LocalHttpServer::defaultMaxConnections;
    QTest::newRow("1,000") << 1000;
}

void TestLocalServerHardening::anotherUsersCrowdLeavesTheMemberServed()
{
    QFETCH(int, connections);
    uint uid = 0;
    uint gid = 0;
    if (!otherUser(uid, gid))
        QSKIP("Needs root to become another user for the client side");

    // Another user holds slow connections and opens a new one for each the server closes.
    QProcess crowd;
    crowd.start(helper, {QStringLiteral("crowd"), QString::number(uid), QString::number(gid), QString::number(port_),
                         QString::number(connections)});
    QVERIFY(crowd.waitForStarted(5000));
    const auto stopCrowd = qScopeGuard([&] {
        if (crowd.state() != QProcess::NotRunning) {
            crowd.kill();
            crowd.waitForFinished(5000);
        }
    });
    QByteArray said;
    QVERIFY2(serveUntil([&] { return (said += crowd.readAllStandardOutput()).contains("ready"); }, 20000),
             crowd.readAllStandardError().constData());

    // Meanwhile the member's requests, one after another, each timed.
    constexpr int requests = 25;
    const quint16 port = port_;
    struct Served {
        int status = 0;
        int connectRetries = -1;
        qint64 ms = 0;
    };
    std::future<QList<Served>> member = std::async(std::launch::async, [port] {
        QList<Served> results;
        for (int i = 0; i < requests; ++i) {
            QElapsedTimer timer;
            timer.start();
            const RawResponse r = RawHttp::exchange(port, RawHttp::request("GET", "/getvalue", port), 5000);
            results.append({r.ok() ? r.status : 0, r.connectRetries, timer.elapsed()});
        }
        return results;
    });
    QVERIFY(serveUntil([&] { return member.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                       requests * 6000));
    const QList<Served> results = member.get();

    crowd.closeWriteChannel();
    QVERIFY(serveUntil([&] { return crowd.state() == QProcess::NotRunning; }, 10000));
    const QMap<QString, int> figures = stormFigures(said + crowd.readAllStandardOutput());
    qint64 slowest = 0;
    for (const Served& served : results)
        slowest = std::max(slowest, served.ms);
    qInfo("%d connections made by the other user; the member's slowest answer took %lld ms",
          figures.value(QStringLiteral("connections")), slowest);

    // Every one of the member's requests was served, none waited out a refused connection's time:
    // its opening was never dropped. (How long the answers took is the machine's: a busy one takes
    // the crowd's connections slowly, as it does everything else.)
    for (int i = 0; i < requests; ++i) {
        QVERIFY2(results[i].status == 200, qPrintable(QStringLiteral("request %1 got %2").arg(i + 1).arg(results[i].status)));
        QVERIFY2(results[i].connectRetries == 0,
                 qPrintable(QStringLiteral("request %1 was opened again %2 times").arg(i + 1).arg(results[i].connectRetries)));
    }
    // The crowd was real: the server closed its connections and it kept coming back.
    QVERIFY(figures.value(QStringLiteral("connections")) > connections);
    // None of them was counted as the member's, also once the other user's sockets were gone.
    QTRY_COMPARE(server_->openConnections(), 0);
}

void TestLocalServerHardening::tricklingRequestIsClosedAtItsDeadline()
{
    server_->setRequestTimeoutMs(500);
    QVERIFY(server_->start(0));
    port_ = server_->port();
    // One byte every 100 ms keeps the connection busy, never idle, for 2.5 s.
    const HelperRun run = runHelper({QStringLiteral("trickle"), QString::number(port_), QStringLiteral("1"),
                                     QStringLiteral("100"), QStringLiteral("2500")});
    QVERIFY2(run.finished, run.errors.constData());
    const QMap<QString, int> figures = stormFigures(run.output);
    QCOMPARE(figures.value(QStringLiteral("opened")), 1);
    QCOMPARE(figures.value(QStringLiteral("closed")), 1);
    QCOMPARE(server_->openConnections(), 0);
}

void TestLocalServerHardening::connectionsOverTheCapAreClosedAtOnce()
{
    server_->setMaxConnections(5);
    server_->setRequestTimeoutMs(60000);
    QVERIFY(server_->start(0));
    port_ = server_->port();
    const Peak open([this] { return server_->openConnections(); });
    const HelperRun run = runHelper({QStringLiteral("trickle"), QString::number(port_), QStringLiteral("20"),
                                     QStringLiteral("200"), QStringLiteral("1500")});
    QVERIFY2(run.finished, run.errors.constData());
    const QMap<QString, int> figures = stormFigures(run.output);
    QCOMPARE(figures.value(QStringLiteral("opened")), 20);
    QCOMPARE(figures.value(QStringLiteral("closed")), 15);
    QCOMPARE(open.peak, 5);
    // Once they are gone, there is room again.
    QTRY_COMPARE(server_->openConnections(), 0);
    QCOMPARE(call(port_, RawHttp::request("GET", "/getvalue", port_)).status, 200);
}

void TestLocalServerHardening::thousandSlowConnectionsUnderALowDescriptorLimit()
{
    server_->setRequestTimeoutMs(1000);
    QVERIFY(server_->start(0));
    port_ = server_->port();
    const Peak open([this] { return server_->openConnections(); });

    // Far fewer descriptors than connections: without the cap the process would run out.
    const DescriptorLimit limit(rlim_t(openDescriptors() + 100));
    QVERIFY(limit.ok());
    const Storm storm = trickleStorm(port_, 1100, 200, 6000);
    QVERIFY2(storm.run.finished, storm.run.errors.constData());
    const QMap<QString, int>& figures = storm.figures;
    qInfo("at most %d connections open", open.peak);

    QVERIFY(figures.value(QStringLiteral("opened")) >= 1000);
    // Over the cap closed at once, the others at their deadline, trickling or not.
    QCOMPARE(figures.value(QStringLiteral("overdue")), 0);
    QVERIFY(figures.value(QStringLiteral("closed")) >= figures.value(QStringLiteral("opened")) - open.peak);
    QCOMPARE(open.peak, LocalHttpServer::defaultMaxConnections);
    QVERIFY2(storm.cpu < 0.5 * storm.seconds, qPrintable(QStringLiteral("%1 s CPU in %2 s").arg(storm.cpu).arg(storm.seconds)));
    // Afterwards the member's own requests are served as before.
    servesAgain();
}

void TestLocalServerHardening::acceptPausesWhenDescriptorsRunOut()
{
    // A cap above what the descriptor limit allows: accepting fails before the cap is reached.
    server_->setMaxConnections(1000);
    server_->setRequestTimeoutMs(500);
    QVERIFY(server_->start(0));
    port_ = server_->port();
    const DescriptorLimit limit(rlim_t(openDescriptors() + 40));
    QVERIFY(limit.ok());
    const Storm storm = trickleStorm(port_, 200, 100, 3000);
    QVERIFY2(storm.run.finished, storm.run.errors.constData());
    QVERIFY(storm.figures.value(QStringLiteral("closed")) > 0);
    // Waiting for descriptors is not spinning.
    QVERIFY2(storm.cpu < 0.5 * storm.seconds, qPrintable(QStringLiteral("%1 s CPU in %2 s").arg(storm.cpu).arg(storm.seconds)));
    // Accepting resumed once descriptors were free again.
    servesAgain();
}

void TestLocalServerHardening::servesAgain()
{
    QTRY_COMPARE_WITH_TIMEOUT(server_->openConnections(), 0, 5000);
    // The short deadline was for the storm: a busy machine may take longer over a whole request.
    server_->setRequestTimeoutMs(60000);
    const RawResponse after = call(port_, RawHttp::request("GET", "/getvalue", port_));
    QVERIFY2(after.ok(), qPrintable(after.error));
    QCOMPARE(after.status, 200);
}

QTEST_GUILESS_MAIN(TestLocalServerHardening)
#include "tst_localserverhardening.moc"
