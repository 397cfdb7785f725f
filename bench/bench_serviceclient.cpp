// Sequential requests of the service client against a local server, side by side with curl sending
// the same requests, in turns round by round. Each side sends its warm-up requests first in every
// round, then the measured ones; curl is one process for the round (its connection kept alive, as
// the client's is), and both are timed alike by the server: from the arrival of the first measured
// request to the arrival of the request after the last one, so that starting curl is not counted.
//   bench_serviceclient [rounds] [requests per round]    (default 7 and 500)
#include "bench/BenchFigures.h"
#include "core/JsonBody.h"
#include "core/ServiceClient.h"
#include "tests/support/FakeService.h"
#include "tests/support/RecordingHost.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace {

constexpr int warmUp = 20;

// Microseconds per request between the measured requests' arrivals; negative when the server did
// not receive every request as expected. The connections that carried them are added.
double perRequestUs(const FakeService& service, int measured, QSet<int>& connections)
{
    const QList<RecordedRequest> received = service.requests();
    if (received.size() != warmUp + measured + 1 || !service.unexpectedRequests().isEmpty()) {
        std::fprintf(stderr, "the server received %lld requests of %d\n", static_cast<long long>(received.size()),
                     warmUp + measured + 1);
        return -1;
    }
    for (const RecordedRequest& r : received)
        connections.insert(r.connection);
    return (received.at(warmUp + measured).receivedNs - received.at(warmUp).receivedNs) / 1e3 / measured;
}

// One round of the client: every reply must be the service's.
double runClient(FakeService& service, const RecordingHost& host, int measured, const std::function<QString()>& request,
                 QSet<int>& connections)
{
    service.clearRequests();
    int good = 0;
    for (int i = 0; i < warmUp + measured + 1; ++i)
        good += request() == QLatin1String("OK");
    if (good != warmUp + measured + 1 || !host.entries.isEmpty()) {
        std::fprintf(stderr, "the client's requests failed: %d of %d answered\n", good, warmUp + measured + 1);
        return -1;
    }
    return perRequestUs(service, measured, connections);
}

// One round of curl: one process sending the same requests with the same headers and body.
double runCurl(const QString& curl, FakeService& service, const QString& url, const QString& body, int measured,
               QSet<int>& connections)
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
    for (int i = 0; i < warmUp + measured + 1; ++i)
        out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
    out.flush();
    config.close();

    service.clearRequests();
    QProcess process;
    process.start(curl, {QStringLiteral("-K"), config.fileName()});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "curl failed: %s\n", process.readAllStandardError().constData());
        return -1;
    }
    return perRequestUs(service, measured, connections);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 7;
    const int measured = argc > 2 ? qMax(1, atoi(argv[2])) : 500;
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty()) {
        std::fprintf(stderr, "curl not found on PATH\n");
        return 2;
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
    const auto get = [&] { return client.getJson(url, QStringLiteral("tok")); };
    const auto post = [&] { return client.postJson(url, body, QStringLiteral("tok")); };

    QSet<int> clientConnections;
    QSet<int> curlConnections;
    // One round of both sides; who goes first changes every round, so that neither always finds
    // the machine as the other left it.
    const auto inTurns = [&](bench::Paired& into, const std::function<QString()>& request, const QString& curlBody,
                             bool clientFirst) {
        double mine = -1;
        double theirs = -1;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == clientFirst)
                mine = runClient(service, host, measured, request, clientConnections);
            else
                theirs = runCurl(curl, service, url, curlBody, measured, curlConnections);
        }
        if (mine < 0 || theirs < 0)
            return false;
        into.add(mine, theirs);
        return true;
    };
    bench::Paired gets;
    bench::Paired posts;
    for (int round = 0; round < rounds; ++round)
        if (!inTurns(gets, get, QString(), round % 2 == 0) || !inTurns(posts, post, body.text(), round % 2 == 1))
            return 1;

    std::printf("%d rounds in turns of %d sequential requests (after %d to warm up) to %s;\n"
                "connections used in all: the client %lld, curl %lld (one process for each of its %d runs).\n",
                rounds, measured, warmUp, qPrintable(url), static_cast<long long>(clientConnections.size()),
                static_cast<long long>(curlConnections.size()), 2 * rounds);
    bench::printHeader("us per request");
    bench::printRow(QStringLiteral("GET: service client vs curl"), gets);
    bench::printRow(QStringLiteral("POST: service client vs curl"), posts);
    return 0;
}
