// The capture window beside the real main window, on a list of 10,000 captures:
// - start: the window made on the list and shown, until its list's first paint; beside the same
//   with an empty list;
// - add one: a new text copied, until the list has painted it (clipboard listener, list, file);
//   beside the same copy into an empty list; the aim is 20 ms. Then once more after a single line
//   of 3 MB (a copied data line) was captured too, which the file holds from then on;
// - long capture: a click on the 3 MB capture, until the content field has painted it; beside a
//   click on a short capture; the aim is 200 ms.
// Rounds are taken in turns with their references. It ends non-zero when the window did not do
// all of its work: a capture missing from the list or the file, the content field not showing the
// capture picked, or the card not getting the whole capture.
//   bench_capture [rounds]    (default 5)
#include "bench/BenchFigures.h"
#include "bench/BenchStart.h"
#include "core/window/TForm1.h"
#include "tools/window/CompanionWindows.h"
#include "tests/support/WindowFixture.h"
#include "tools/CaptureFile.h"
#include "tools/TcaptureFrm.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

constexpr int listSize = 10000;
constexpr qsizetype longSize = 3 * 1024 * 1024;
constexpr double addAimMs = 20;
constexpr double clickAimMs = 200;
constexpr int paintTimeoutMs = 600000;

// The milliseconds from start() to the first paint of the widget after it.
class PaintClock final : public QObject {
public:
    explicit PaintClock(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
    void start()
    {
        painted_ = -1;
        clock_.start();
    }
    // Waits for the paint; -1 when none came in time.
    double waitMs()
    {
        bench::waitFor([this] { return painted_ >= 0; }, paintTimeoutMs, 1);
        return painted_;
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget_ && event->type() == QEvent::Paint && painted_ < 0 && clock_.isValid())
            painted_ = clock_.nsecsElapsed() / 1e6;
        return false;
    }

private:
    QWidget* widget_;
    QElapsedTimer clock_;
    double painted_ = -1;
};

// The captures of the big list: texts of a few words to a few lines.
QStringList bigList()
{
    QStringList list;
    list.reserve(listSize);
    for (int i = 0; i < listSize; ++i) {
        QString text = QStringLiteral("capture %1: ").arg(i) + QString(20 + i % 180, QLatin1Char('a' + i % 26));
        if (i % 7 == 0)
            text += QStringLiteral("\nsecond line\nthird line");
        list.append(text);
    }
    return list;
}

// A single line of hexadecimal digits, as a copied data line is: nowhere to break it.
QString longLine()
{
    QString line;
    line.reserve(longSize);
    const QString chunk = QStringLiteral("0123456789abcdef");
    while (line.size() < longSize)
        line += chunk;
    line.truncate(longSize);
    return line;
}

struct Window {
    std::unique_ptr<WindowFixture> fixture;
    std::unique_ptr<TcaptureFrm> capture;
};

// The main window started on an install whose captures' file holds `list`, without the capture window.
bool startMain(Window& w, const QStringList& list)
{
    w.fixture = std::make_unique<WindowFixture>();
    if (!w.fixture->isValid()) {
        std::fprintf(stderr, "cannot set up: %s\n", qPrintable(w.fixture->errorString()));
        return false;
    }
    if (!saveCaptures(list, w.fixture->install().exeFile(QStringLiteral("captures.txt")))
        || !w.fixture->start()) {
        std::fprintf(stderr, "the main window did not start\n");
        return false;
    }
    return true;
}

// The capture window made on its list and shown: ms until the list's first paint; -1 when it failed.
double startCapture(Window& w, int expected)
{
    QElapsedTimer clock;
    clock.start();
    w.capture = std::make_unique<TcaptureFrm>(w.fixture->window().companions().captureHost());
    PaintClock paint(w.capture->capListBox->viewport());
    paint.start();
    const double madeMs = clock.nsecsElapsed() / 1e6;
    w.capture->bringToFront();
    const double paintedMs = paint.waitMs();
    if (paintedMs < 0 || w.capture->capListBox->count() != expected) {
        std::fprintf(stderr, "the capture window did not show its %d captures\n", expected);
        return -1;
    }
    return madeMs + paintedMs;
}

// A new text copied: ms until the list has painted it; -1 when it was not captured whole.
double copy(Window& w, const QString& text)
{
    const int before = w.capture->capListBox->count();
    PaintClock paint(w.capture->capListBox->viewport());
    paint.start();
    QGuiApplication::clipboard()->setText(text);
    const double ms = paint.waitMs();
    const QString file = w.fixture->install().exeFile(QStringLiteral("captures.txt"));
    const std::optional<QStringList> saved = loadCaptures(file);
    if (ms < 0 || w.capture->capListBox->count() != before + 1 || w.capture->captures().last() != text
        || !saved || saved->size() != before + 1 || saved->last() != text) {
        std::fprintf(stderr, "the copied text did not reach the list and the file\n");
        return -1;
    }
    return ms;
}

// A click on the capture of the row: ms until the content field has painted; -1 when it does not
// show the capture's beginning or the card would not get the whole capture.
double click(Window& w, int row)
{
    QListWidget* list = w.capture->capListBox;
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    QCoreApplication::processEvents();
    const QString capture = w.capture->captures().at(row);
    PaintClock paint(w.capture->capMemo->viewport());
    paint.start();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    const double ms = paint.waitMs();
    const QString shown = w.capture->capMemo->toPlainText();
    if (ms < 0 || !shown.startsWith(capture.left(1000)) || w.capture->cardContent() != capture) {
        std::fprintf(stderr, "the content field does not show the capture clicked, or the card would not get it whole\n");
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startAsTheClientDoes();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const QStringList big = bigList();
    const QString longText = longLine();

    bench::Paired start;
    bench::Paired add;
    bench::Paired addBesideLong;
    bench::Paired longClick;
    for (int round = 0; round < rounds; ++round) {
        const QString text = QStringLiteral("new capture %1 of this run").arg(round);
        const QString more = QStringLiteral("one more capture %1").arg(round);
        // One install at a time: the window's files lie beside the executable the install sets.
        double fullStart = -1, fullAdd = -1, longAdd = -1, longMs = -1, shortMs = -1;
        {
            Window full;
            if (!startMain(full, big))
                return 1;
            fullStart = startCapture(full, listSize);
            fullAdd = fullStart < 0 ? -1 : copy(full, text);
            const bool longCopied = fullAdd >= 0 && copy(full, longText) >= 0;
            longAdd = longCopied ? copy(full, more) : -1;
            const int longRow = listSize + 1;
            longMs = longAdd < 0 ? -1 : click(full, longRow);
            shortMs = longMs < 0 ? -1 : click(full, longRow + 1);
        }
        double emptyStart = -1, emptyAdd = -1;
        {
            Window empty;
            if (!startMain(empty, {}))
                return 1;
            emptyStart = startCapture(empty, 0);
            emptyAdd = emptyStart < 0 ? -1 : copy(empty, text);
        }
        if (shortMs < 0 || emptyAdd < 0)
            return 1;
        start.add(fullStart, emptyStart);
        add.add(fullAdd, emptyAdd);
        addBesideLong.add(longAdd, emptyAdd);
        longClick.add(longMs, shortMs);
    }

    std::printf("The capture window on %d captures, then one of %lld characters on a single line; %d rounds.\n",
                listSize, static_cast<long long>(longSize), rounds);
    bench::printHeader("ms");
    bench::printRow(QStringLiteral("start: 10,000 captures vs none"), start);
    bench::printRow(QStringLiteral("add one: to 10,000 vs to none"), add);
    bench::printRow(QStringLiteral("add one: beside the 3 MB one vs to none"), addBesideLong);
    bench::printRow(QStringLiteral("click: the 3 MB line vs a short capture"), longClick);
    const auto aim = [](const char* what, const bench::Paired& p, double aimMs) {
        const bench::Spread s = bench::spreadOf(p.measured);
        std::printf("%-44s %s ms; aim %.0f ms; ratio to the aim %s\n", what, qPrintable(bench::triple(s, 1)), aimMs,
                    qPrintable(bench::triple({s.min / aimMs, s.median / aimMs, s.max / aimMs}, 2)));
    };
    aim("add one to 10,000", add, addAimMs);
    aim("click on the 3 MB line", longClick, clickAimMs);
    return 0;
}
