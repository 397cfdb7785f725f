// A help page of 1 MB with 200 images through the real help viewer, from the call that shows it
// until it has been painted, in turns with one curl process fetching the page and the same 200
// image addresses. curl runs with --parallel: at most 24 transfers at a time (the connections the
// client may open to one host: 6 for each of its 4 network managers), and, as a second reference,
// curl's own limit of 50. curl's time runs from its first request's arrival at the server to its
// exit, so that starting the process is not counted; it fetches the images without waiting for
// the page, which the viewer cannot. Both fetch from the same local server over HTTP/1.1, kept alive;
// the viewer's connections stay open from round to round, curl opens its own in each run (a few
// tens of microseconds each on the loopback). Who goes first changes every round.
//   bench_helpview [rounds]    (default 7)
#include "bench/BenchFigures.h"
#include "bench/BenchStart.h"
#include "core/ServiceClient.h"
#include "tests/support/FakeService.h"
#include "tests/support/TempInstall.h"
#include "tools/HtmlView.h"
#include "tools/TForm6.h"
#include "tools/ThtmlViewHelper.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int imageCount = 200;
constexpr qsizetype pageBytes = 1024 * 1024;

class BenchHost final : public HelpViewerHost {
public:
    QString helpSite() const override { return QStringLiteral("https://help.example.com/"); }
    QString saasHelpSite() const override { return helpSite(); }
    QString trLanguage() const override { return QStringLiteral("en"); }
    void repaintMainWindow() override {}
};

QSize imageSize(int i)
{
    return QSize(40 + i % 48, 24 + i % 32);
}

QByteArray png(int i)
{
    QImage image(imageSize(i), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 5 + i) % 256, (y * 7 + i * 3) % 256, (x * y + i) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString imagePath(int i)
{
    return QStringLiteral("img/picture%1.png").arg(i);
}

// Sections of text, each with one image, filled up to the page's size.
QString pageHtml()
{
    const QString words = QStringLiteral("Commit your work, then push it to the repository of the organisation. ");
    const qsizetype perSection = pageBytes / imageCount;
    QString html = QStringLiteral("<html><body><h1>Working with repositories</h1>");
    for (int i = 0; i < imageCount; ++i) {
        QString section = QStringLiteral("<h3>Section %1</h3><p><img src=\"/%2\"> ").arg(i).arg(imagePath(i));
        while (section.size() < perSection - 16)
            section += words;
        html += section + QStringLiteral("</p>");
    }
    return html + QStringLiteral("<p>End of the page.</p></body></html>");
}

// Seconds as milliseconds from the steady clock, as the fake service stamps requests.
double steadyMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Milliseconds from the page's call until the viewer has painted it; negative when the page or an
// image did not show.
double showThroughTheViewer(TForm6& window, const QString& pageUrl)
{
    QElapsedTimer clock;
    clock.start();
    window.showPage(pageUrl);
    window.HtmlViewer1->viewport()->repaint();
    const double ms = clock.nsecsElapsed() / 1e6;

    QTextDocument& page = *window.HtmlViewer1->document();
    // What the viewer lays out after the paint, while the member reads, is done before the next page.
    (void)page.documentLayout()->documentSize();
    QCoreApplication::processEvents();
    if (!page.toPlainText().contains(QLatin1String("End of the page."))) {
        std::fprintf(stderr, "the page was not shown\n");
        return -1;
    }
    for (int i = 0; i < imageCount; ++i) {
        const QImage image = page.resource(QTextDocument::ImageResource, QUrl(QLatin1Char('/') + imagePath(i))).value<QImage>();
        if (image.size() != imageSize(i)) {
            std::fprintf(stderr, "image %d was not shown\n", i);
            return -1;
        }
    }
    return ms;
}

// Milliseconds from curl's first request's arrival until curl ended; negative when it failed.
double fetchWithCurl(const QString& curl, FakeService& site, const QStringList& urls, int parallel)
{
    QTemporaryFile config;
    if (!config.open())
        return -1;
    QTextStream out(&config);
    out << "silent\nshow-error\nfail\nhttp1.1\nparallel\nparallel-max = " << parallel << '\n';
    for (const QString& url : urls)
        out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
    out.flush();
    config.close();

    const int before = site.requestCount();
    QProcess process;
    process.start(curl, {QStringLiteral("-K"), config.fileName()});
    const bool ended = process.waitForFinished(120000);
    const double endMs = steadyMs();
    if (!ended || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "curl failed: %s\n", process.readAllStandardError().constData());
        return -1;
    }
    const QList<qint64> arrived = site.receivedTimes(before);
    if (arrived.size() != urls.size()) {
        std::fprintf(stderr, "curl sent %lld requests of %lld\n", static_cast<long long>(arrived.size()),
                     static_cast<long long>(urls.size()));
        return -1;
    }
    return endMs - *std::min_element(arrived.cbegin(), arrived.cend()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startAsTheClientDoes();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 7;
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty()) {
        std::fprintf(stderr, "curl not found on PATH\n");
        return 2;
    }
    TempInstall install;
    if (!install.isValid()) {
        std::fprintf(stderr, "cannot set up: %s\n", qPrintable(install.errorString()));
        return 2;
    }

    FakeService site(QStringLiteral("/"));
    const QString root = QStringLiteral("http://127.0.0.1:%1").arg(site.port());
    const QString html = pageHtml();
    site.setDefault(QStringLiteral("guide"), FakeReply::bytes(html.toUtf8()).withHeader("Content-Type", "text/html; charset=utf-8"));
    QStringList urls{root + QStringLiteral("/guide?do=export_xhtml")};
    qint64 imageBytes = 0;
    for (int i = 0; i < imageCount; ++i) {
        const QByteArray bytes = png(i);
        imageBytes += bytes.size();
        site.setDefault(imagePath(i), FakeReply::bytes(bytes).withHeader("Content-Type", "image/png"));
        urls.append(root + QLatin1Char('/') + imagePath(i));
    }

    BenchHost host;
    TForm6 window(host);
    window.show();

    // Both sides once before the rounds: code paths, decoders, curl's binary in the page cache.
    if (showThroughTheViewer(window, urls.first()) < 0 || fetchWithCurl(curl, site, urls, 24) < 0
        || fetchWithCurl(curl, site, urls, 50) < 0)
        return 1;
    const qint64 rssBefore = bench::statusKb("VmRSS");
    const qsizetype documents = window.HtmlViewer1->findChildren<QTextDocument*>().size();

    bench::Paired asMany;
    bench::Paired curlsOwn;
    QSet<int> viewerConnections;
    // The viewer's page and its requests, checked; its time, or negative.
    const auto viewerRound = [&] {
        const int requestsBefore = site.requestCount();
        const double ms = showThroughTheViewer(window, urls.first());
        const QList<RecordedRequest> asked = site.requests().mid(requestsBefore);
        for (const RecordedRequest& request : asked)
            viewerConnections.insert(request.connection);
        if (ms >= 0 && asked.size() != urls.size()) {
            std::fprintf(stderr, "the viewer sent %lld requests of %lld\n", static_cast<long long>(asked.size()),
                         static_cast<long long>(urls.size()));
            return -1.0;
        }
        return ms;
    };
    for (int round = 0; round < rounds; ++round) {
        // Who goes first changes every round, so that neither always finds the machine as the other left it.
        double viewerMs = round % 2 == 0 ? viewerRound() : 0;
        const double curlAsMany = fetchWithCurl(curl, site, urls, 24);
        const double curlDefault = fetchWithCurl(curl, site, urls, 50);
        if (round % 2 == 1)
            viewerMs = viewerRound();
        if (viewerMs < 0 || curlAsMany < 0 || curlDefault < 0)
            return 1;
        asMany.add(viewerMs, curlAsMany);
        curlsOwn.add(viewerMs, curlDefault);
        site.clearRequests();
    }
    if (!site.unexpectedRequests().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(site.unexpectedReport()));
        return 1;
    }

    std::printf("A page of %.2f MB with %d images (%.2f MB) through the help viewer, from the call until painted,\n"
                "beside one curl process fetching the same %lld addresses; %d rounds in turns. The viewer used\n"
                "%lld connections in all.\n",
                html.toUtf8().size() / 1048576.0, imageCount, imageBytes / 1048576.0, static_cast<long long>(urls.size()),
                rounds, static_cast<long long>(viewerConnections.size()));
    bench::printHeader("ms");
    bench::printRow(QStringLiteral("viewer vs curl --parallel-max 24"), asMany);
    bench::printRow(QStringLiteral("viewer vs curl --parallel-max 50"), curlsOwn);
    std::printf("resident memory: %lld kB before the rounds, %lld kB after; documents held by the viewer: %lld, then %lld\n",
                static_cast<long long>(rssBefore), static_cast<long long>(bench::statusKb("VmRSS")),
                static_cast<long long>(documents),
                static_cast<long long>(window.HtmlViewer1->findChildren<QTextDocument*>().size()));
    if (window.HtmlViewer1->findChildren<QTextDocument*>().size() != documents) {
        std::fprintf(stderr, "the pages shown were not freed\n");
        return 1;
    }
    return 0;
}
