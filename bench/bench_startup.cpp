// The real main window's start-up, until it is shown, with an analytics host that accepts the
// connection and never answers, in turns with one where nothing listens (as good as no analytics
// host: the connection is refused at once).
//   bench_startup [rounds]    (default 3)
#include "bench/BenchFigures.h"
#include "bench/BenchStart.h"
#include "core/OutsideAddresses.h"
#include "core/window/TForm1.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>

#include <cstdio>

namespace {

// Milliseconds from the window's creation until it is shown.
double startWith(const QString& analyticsHost)
{
    WindowFixture fixture;
    if (!fixture.isValid()) {
        std::fprintf(stderr, "cannot set up: %s\n", qPrintable(fixture.errorString()));
        return -1;
    }
    OutsideAddresses outside = outsideAddresses();
    outside.analyticsHost = analyticsHost;
    setOutsideAddresses(outside);
    QElapsedTimer clock;
    clock.start();
    TForm1* form = fixture.startShown();
    const double ms = clock.nsecsElapsed() / 1e6;
    if (!form) {
        std::fprintf(stderr, "the window did not start\n");
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startAsTheClientDoes();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 3;

    // Accepts and reads nothing: the request is sent and no answer ever comes.
    QTcpServer silent;
    if (!silent.listen(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "cannot listen\n");
        return 2;
    }
    QList<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection())
            held.append(socket);
    });
    // A port that was free a moment ago: nothing listens there.
    QTcpServer closed;
    if (!closed.listen(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "cannot listen\n");
        return 2;
    }
    const quint16 closedPort = closed.serverPort();
    closed.close();

    bench::Paired paired;
    for (int round = 0; round < rounds; ++round) {
        const double silentMs = startWith(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
        const double noneMs = startWith(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
        if (silentMs < 0 || noneMs < 0)
            return 1;
        paired.add(silentMs, noneMs);
    }
    std::printf("The real window's start-up until shown (start usage event included), %d rounds.\n", rounds);
    bench::printHeader("ms");
    bench::printRow(QStringLiteral("analytics host silent vs none"), paired);
    return 0;
}
