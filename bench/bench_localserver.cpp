// Load on the local server from a second process: wrk runs for 10 s against a server on a free
// port, half posting values (processed after each connection, as the client does) and half
// reading them back. Prints the throughput, the failures, and the memory before, during and after,
// beside the reference: the server keeps answering and its memory stays flat (ratio about 1).
#include "core/LocalHttpServer.h"
#include "core/PostedActions.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <future>

namespace {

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

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString wrk = QStandardPaths::findExecutable(QStringLiteral("wrk"));
    if (wrk.isEmpty()) {
        std::fprintf(stderr, "wrk is not installed (Debian package wrk): nothing measured\n");
        return 1;
    }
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
    QObject::connect(&server, &LocalHttpServer::connectionEnded, &app, [&] {
        while (const std::optional<QString> value = server.takePostedValue()) {
            processPostedValue(*value, target);
            ++processed;
        }
    });

    const long before = rssKiB();
    long warm = -1;
    QTimer::singleShot(2000, &app, [&] { warm = rssKiB(); });

    QProcess load;
    load.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&load, &QProcess::finished, &app, [&] { app.quit(); });
    load.start(wrk, {QStringLiteral("-t2"), QStringLiteral("-c32"), QStringLiteral("-d10s"), QStringLiteral("--latency"),
                     QStringLiteral("-s"), script, server.baseUrl() + QStringLiteral("/")});
    app.exec();
    const long after = rssKiB();
    const QString report = QString::fromLocal8Bit(load.readAll());

    // Still answering after the load? Asked from another thread: the server runs on this one.
    const quint16 port = server.port();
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
    const bool answering = reply.startsWith("HTTP/1.1 200 OK");

    // wrk leaves out the error lines when there were none.
    const auto figure = [&](const char* pattern, const QString& absent = QStringLiteral("-")) {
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
    std::printf("reference: flat       end / after 2 s = %.3f (end / before = %.3f)\n",
                warm > 0 ? double(after) / double(warm) : 0.0, before > 0 ? double(after) / double(before) : 0.0);
    if (load.exitCode() != 0)
        std::printf("wrk said:\n%s\n", qPrintable(report));
    // Requests that failed or were refused are work not done.
    const bool allAnswered = load.exitStatus() == QProcess::NormalExit && load.exitCode() == 0
                             && !report.contains(QLatin1String("Socket errors:"))
                             && !report.contains(QLatin1String("Non-2xx or 3xx responses:")) && processed > 0;
    return answering && allAnswered ? 0 : 1;
}
