// The local server under load from other processes.
//
//   bench_localserver [load]
//       wrk runs for 10 s against a server on a free port, half posting values (processed after
//       each connection, as the client does) and half reading them back. Prints the throughput, the
//       failures, and the memory before, during and after, beside the reference: the server keeps
//       answering and its memory stays flat (ratio about 1).
//   bench_localserver crowd [rounds] [connections]
//       another user of the machine (the tests' peer helper, dropped to "nobody": needs root) holds
//       1,000 slow connections and opens a new one for each the server closes, while the member's
//       25 requests are timed one after another; beside the same 25 requests with nobody else
//       connected, round by round. The aim: every request answered within 1 s.
#include "bench/BenchFigures.h"
#include "core/LocalHttpServer.h"
#include "core/PostedActions.h"
#include "tests/support/RawHttp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <future>
#include <pwd.h>
#include <unistd.h>

namespace {

// Reads the resident set size in KiB from the VmRSS line of /proc/self/status; -1 when the file
// cannot be opened or has no such line, which the ratios printed later guard against.
long rssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+)"));
    const QRegularExpressionMatch m = rss.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLong() : -1;
}

// The processing does what the client's does with the text, minus the window.
class NullTarget final : public PostedActionTarget {
public:
    // Every hook that would reach the window only bumps effects, so processPostedValue can do its
    // parsing and dispatch with no user interface. buildScriptExists answers false and
    // runBuildScript returns a fixed code without running anything.
    void logLine(const QString&) override { ++effects; }
    void appendToSessionFile(const QString&) override { ++effects; }
    void setPosition(const QString&, const QString&) override { ++effects; }
    void forgetPulledRepo(const QString&) override { ++effects; }
    bool buildScriptExists() override { return false; }
    int runBuildScript(const QString&) override { return 33; }
    void showMessage(const QString&) override { ++effects; }
    void requestLoginErrorNotice() override { ++effects; }
    void requestSaasHelpPage(const QString&) override { ++effects; }
    long effects = 0;
};

// wrk calls request once per request. The counter makes odd calls GET /getvalue and even calls
// POST /setValue, so the load is half reads and half writes. Each wrk thread has its own Lua state
// and its own n, so each thread alternates on its own.
const char* const mixScript = R"(
local n = 0
request = function()
  n = n + 1
  if n % 2 == 0 then
    return wrk.format("POST", "/setValue", {["Content-Type"] = "text/plain"},
                      "action=setlatlong\r\nLat=12.9\r\nLong=77.6")
  end
  return wrk.format("GET", "/getvalue")
end
)";

// Each round times 25 sequential requests; a request meets the aim only with a 200 in under 1000
// ms.
constexpr int memberRequests = 25;
constexpr qint64 aimMs = 1000;

// ms comes from nanoseconds divided by 1e6, so sub-millisecond times keep their fraction.
struct Timed {
    int status = 0; // 0: no complete reply
    double ms = 0;
};

// The member's requests, one after another on a thread of their own while this one serves them.
QList<Timed> memberRound(quint16 port)
{
    // std::launch::async forces a thread of its own. The blocking exchanges (10 s limit each) run
    // there, so this thread stays free to serve them.
    std::future<QList<Timed>> pending = std::async(std::launch::async, [port] {
        QList<Timed> results;
        for (int i = 0; i < memberRequests; ++i) {
            QElapsedTimer timer;
            timer.start();
            const RawResponse r = RawHttp::exchange(port, RawHttp::request("GET", "/getvalue", port), 10000);
            results.append({r.ok() ? r.status : 0, double(timer.nsecsElapsed()) / 1e6});
        }
        return results;
    });
    // Polls the future without blocking for up to 25 × 11000 = 275000 ms: each request's 10 s
    // limit plus 1 s of margin.
    bench::waitFor([&] { return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                   memberRequests * 11000, 1);
    // On time-out the list is empty, and the caller treats any size other than memberRequests as
    // an incomplete round.
    return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready ? pending.get() : QList<Timed>{};
}

int crowd(int argc, char* argv[])
{
    // A non-numeric argument gives atoi 0, which qMax raises to 1; the defaults are 5 rounds and
    // 1000 connections.
    const int rounds = argc > 2 ? qMax(1, atoi(argv[2])) : 5;
    const int connections = argc > 3 ? qMax(1, atoi(argv[3])) : 1000;
    const passwd* nobody = ::getpwnam("nobody");
    // The helper is handed nobody's uid and gid to switch to, which needs an effective uid of 0.
    if (::geteuid() != 0 || !nobody) {
        std::fprintf(stderr, "needs root, to run the other user's side as \"nobody\": nothing measured\n");
        return 1;
    }
    LocalHttpServer server;
    // Port 0 lets the system pick a free port; port() then reads back the one chosen.
    if (!server.start(0)) {
        std::fprintf(stderr, "the server did not start: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    const quint16 port = server.port();

    bench::Paired latency;
    int answered = 0;
    int withinAim = 0;
    int asked = 0;
    QList<double> made;
    for (int round = 0; round < rounds; ++round) {
        // The member goes alone first, then with the crowd, and each request index is paired
        // across the two runs.
        const QList<Timed> alone = memberRound(port);

        QProcess other;
        // The helper gets the mode, the uid and gid to drop to, the server's port and how many
        // connections to hold.
        other.start(QStringLiteral(PEER_HELPER), {QStringLiteral("crowd"), QString::number(nobody->pw_uid),
                                                  QString::number(nobody->pw_gid), QString::number(port),
                                                  QString::number(connections)});
        QByteArray said;
        // Output is accumulated rather than checked chunk by chunk, because "ready" may arrive
        // split across reads. The wait gives up after 20 s.
        const bool ready = bench::waitFor([&] {
            said += other.readAllStandardOutput();
            return said.contains("ready");
        }, 20000);
        const QList<Timed> crowded = ready ? memberRound(port) : QList<Timed>{};
        // Closes the helper's standard input, then gives it 10 s to exit before killing it, so no
        // helper outlives its round.
        other.closeWriteChannel();
        bench::waitFor([&] { return other.state() == QProcess::NotRunning; }, 10000);
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished(5000);
        }
        said += other.readAllStandardOutput();
        // The helper's "connections=N" report feeds the spread printed later; 0 when it said
        // nothing of the kind.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("connections=(\\d+)")).match(QString::fromLatin1(said));
        made.append(m.hasMatch() ? m.captured(1).toDouble() : 0);
        // One incomplete round ends the whole run with 1 before any of its figures are added, so
        // partial rounds never enter the results.
        if (!ready || alone.size() != memberRequests || crowded.size() != memberRequests) {
            std::fprintf(stderr, "round %d did not complete: %s\n", round + 1, other.readAllStandardError().constData());
            return 1;
        }
        for (int i = 0; i < memberRequests; ++i) {
            latency.add(crowded[i].ms, alone[i].ms);
            asked += 1;
            answered += crowded[i].status == 200 ? 1 : 0;
            // The comparison is strict: a 200 taking exactly 1000 ms does not count as within the
            // aim.
            withinAim += crowded[i].status == 200 && crowded[i].ms < aimMs ? 1 : 0;
        }
    }

    std::printf("the member's %d requests one after another, %d rounds; another user holding %d slow connections "
                "and reconnecting each one the server closes\n",
                memberRequests, rounds, connections);
    bench::printHeader("ms per request");
    bench::printRow(QStringLiteral("with the other user's crowd vs without"), latency, 1);
    std::printf("%-44s %s\n", "the other user's connections per round", qPrintable(bench::triple(bench::spreadOf(made), 0)));
    std::printf("%-44s %d of %d\n", "answered with 200", answered, asked);
    std::printf("%-44s %d of %d (aim: all)\n", "answered within 1 s", withinAim, asked);
    // Only the 200s decide the exit code; missing the 1 s aim still exits 0.
    return answered == asked ? 0 : 1;
}

int underWrk(QCoreApplication& app)
{
    const QString wrk = QStandardPaths::findExecutable(QStringLiteral("wrk"));
    if (wrk.isEmpty()) {
        std::fprintf(stderr, "wrk is not installed (Debian package wrk): nothing measured\n");
        return 1;
    }
    // The directory and the script in it are removed when temp goes out of scope, after wrk has
    // finished.
    QTemporaryDir temp;
    const QString script = temp.path() + QStringLiteral("/mix.lua");
    QFile scriptFile(script);
    if (!scriptFile.open(QIODevice::WriteOnly) || scriptFile.write(mixScript) < 0)
        return 1;
    scriptFile.close();

    LocalHttpServer server;
    if (!server.start(0)) {
        std::fprintf(stderr, "the server did not start: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    NullTarget target;
    long processed = 0;
    // After each connection, every queued value is drained until takePostedValue returns nothing,
    // so several posts are all processed. The app context keeps this slot on this thread.
    QObject::connect(&server, &LocalHttpServer::connectionEnded, &app, [&] {
        while (const std::optional<QString> value = server.takePostedValue()) {
            processPostedValue(*value, target);
            ++processed;
        }
    });

    // RSS is sampled three times: before the load, 2 s in by the timer while exec runs, and after
    // wrk exits. warm stays -1 if the run ends before the timer fires.
    const long before = rssKiB();
    long warm = -1;
    QTimer::singleShot(2000, &app, [&] { warm = rssKiB(); });

    QProcess load;
    load.setProcessChannelMode(QProcess::MergedChannels);
    // When wrk exits, the event loop stops. Until then exec serves the server on this thread.
    QObject::connect(&load, &QProcess::finished, &app, [&] { app.quit(); });
    // --latency makes wrk print the percentile table that the 50% and 99% figures are parsed from.
    load.start(wrk, {QStringLiteral("-t2"), QStringLiteral("-c32"), QStringLiteral("-d10s"), QStringLiteral("--latency"),
                     QStringLiteral("-s"), script, server.baseUrl() + QStringLiteral("/")});
    app.exec();
    const long after = rssKiB();
    const QString report = QString::fromLocal8Bit(load.readAll());

    // Still answering after the load? Asked from another thread: the server runs on this one.
    const quint16 port = server.port();
    // The probe runs on another thread because its waits block, while the server needs this
    // thread's events. The loop below pumps events every 10 ms until the probe is done. Reading
    // stops after 2 s with nothing new.
    std::future<QByteArray> probe = std::async(std::launch::async, [port] {
        QTcpSocket socket;
        QByteArray reply;
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (socket.waitForConnected(2000)) {
            socket.write("GET /getvalue HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n");
            while (socket.waitForReadyRead(2000))
                reply += socket.readAll();
        }
        return reply;
    });
    while (probe.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents();
    const QByteArray reply = probe.get();
    // Only an exact "HTTP/1.1 200 OK" status line counts; an empty reply after a failed connect
    // does not.
    const bool answering = reply.startsWith("HTTP/1.1 200 OK");

    // wrk leaves out the error lines when there were none.
    const auto figure = [&](const char* pattern, const QString& absent = QStringLiteral("-")) {
        // Returns the first capture, or the absent text. For example, with no "Socket errors:"
        // line in the report, "none" is printed.
        const QRegularExpressionMatch m = QRegularExpression(QString::fromLatin1(pattern)).match(report);
        return m.hasMatch() ? m.captured(1) : absent;
    };
    std::printf("wrk, 10 s, 2 threads, 32 connections, one request per connection, half POST /setValue, half GET /getvalue\n");
    std::printf("  requests/s          %s\n", qPrintable(figure("Requests/sec:\\s+([0-9.]+)")));
    std::printf("  requests            %s\n", qPrintable(figure("(\\d+) requests in")));
    std::printf("  latency 50%% / 99%%   %s / %s\n", qPrintable(figure("50%\\s+(\\S+)")), qPrintable(figure("99%\\s+(\\S+)")));
    std::printf("  socket errors       %s\n", qPrintable(figure("Socket errors: (.*)", QStringLiteral("none"))));
    std::printf("  non-2xx replies     %s\n", qPrintable(figure("Non-2xx or 3xx responses: (\\d+)", QStringLiteral("0"))));
    std::printf("  values processed    %ld\n", processed);
    std::printf("  answering after     %s\n", answering ? "yes" : "NO");
    std::printf("memory (RSS)          before %ld KiB, after 2 s %ld KiB, at the end %ld KiB\n", before, warm, after);
    // A ratio prints 0.0 when its denominator is not positive, as when rssKiB returned -1 or warm
    // was never sampled.
    std::printf("reference: flat       end / after 2 s = %.3f (end / before = %.3f)\n",
                warm > 0 ? double(after) / double(warm) : 0.0, before > 0 ? double(after) / double(before) : 0.0);
    // The full wrk output is shown only when it exited non-zero.
    if (load.exitCode() != 0)
        std::printf("wrk said:\n%s\n", qPrintable(report));
    // Requests that failed or were refused are work not done.
    const bool allAnswered = load.exitStatus() == QProcess::NormalExit && load.exitCode() == 0
                             && !report.contains(QLatin1String("Socket errors:"))
                             && !report.contains(QLatin1String("Non-2xx or 3xx responses:")) && processed > 0;
    return answering && allAnswered ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // With no argument the mode is "load"; any other unknown mode prints the usage and exits with
    // 2.
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("load");
    if (mode == "load")
        return underWrk(app);
    if (mode == "crowd")
        return crowd(argc, argv);
    std::fprintf(stderr, "usage: bench_localserver load | crowd [rounds] [connections]\n");
    return 2;
}
