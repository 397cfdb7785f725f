// 1,000 sequential requests of the service client against a local server, side by side with curl
// sending the same requests (one curl process, connection kept alive like the client's).
#include "core/JsonBody.h"
#include "core/ServiceClient.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/FakeService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int requestCount = 1000;

// Milliseconds for curl to send the requests; negative when it failed.
double runCurl(const QString& curl, const QString& url, const QString& body)
{
    QTemporaryFile config;
    if (!config.open())
        return -1;
    QTextStream out(&config);
    out << "silent\nshow-error\nhttp1.1\nfail\n";
    out << "header = \"Content-Type: application/json\"\nheader = \"Authorization: tok\"\n";
    if (!body.isNull())
        out << "header = \"tzoneminutes: -60\"\ndata = \"" << QString(body).replace(QLatin1String("\""), QLatin1String("\\\""))
            << "\"\n";
    for (int i = 0; i < requestCount; ++i)
        out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
    out.flush();
    config.close();

    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(curl, {QStringLiteral("-K"), config.fileName()});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "curl failed: %s\n", process.readAllStandardError().constData());
        return -1;
    }
    return clock.nsecsElapsed() / 1e6;
}

void report(const char* what, double clientMs, double curlMs)
{
    std::printf("%-5s service client: %8.1f ms (%6.1f us/request)   curl: %8.1f ms (%6.1f us/request)   "
                "ratio client/curl: %.2f\n",
                what, clientMs, clientMs * 1000 / requestCount, curlMs, curlMs * 1000 / requestCount, clientMs / curlMs);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty()) {
        std::fprintf(stderr, "curl not found on PATH\n");
        return 1;
    }
    FakeService service;
    service.setDefault(QStringLiteral("bench"), FakeReply::text(QStringLiteral("OK")).withCredits(QStringLiteral("42")));
    const QString url = service.url(QStringLiteral("bench"), {QStringLiteral("acme"), QStringLiteral("repo")});
    const JsonBody body = JsonBody()
                              .str(QStringLiteral("orgname"), QStringLiteral("acme"))
                              .str(QStringLiteral("reposname"), QStringLiteral("repo"))
                              .str(QStringLiteral("filepath"), QStringLiteral("docs/readme.md"));

    RecordingHost host;
    host.tz = QStringLiteral("-60");
    ServiceClient client;
    client.setHost(&host);
    for (int i = 0; i < 20; ++i) // warm up: connection, TLS-free loopback, code paths
        (void)client.getJson(url, QStringLiteral("tok"));

    QElapsedTimer clock;
    clock.start();
    int good = 0;
    for (int i = 0; i < requestCount; ++i)
        good += client.getJson(url, QStringLiteral("tok")) == QLatin1String("OK");
    const double getMs = clock.nsecsElapsed() / 1e6;

    clock.restart();
    for (int i = 0; i < requestCount; ++i)
        good += client.postJson(url, body, QStringLiteral("tok")) == QLatin1String("OK");
    const double postMs = clock.nsecsElapsed() / 1e6;

    if (good != 2 * requestCount || !host.entries.isEmpty()) {
        std::fprintf(stderr, "the client's requests failed: %d of %d answered\n", good, 2 * requestCount);
        return 1;
    }
    const double curlGetMs = runCurl(curl, url, QString());
    const double curlPostMs = runCurl(curl, url, body.text());
    if (curlGetMs < 0 || curlPostMs < 0)
        return 1;

    QSet<int> connections;
    for (const RecordedRequest& r : service.requests())
        connections.insert(r.connection);
    std::printf("%d sequential requests to %s (%lld connections in all)\n", requestCount, qPrintable(url),
                static_cast<long long>(connections.size()));
    report("GET", getMs, curlGetMs);
    report("POST", postMs, curlPostMs);
    return 0;
}
