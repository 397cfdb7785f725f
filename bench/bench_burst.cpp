// A burst of file events through the real window (its watcher on, logged in against a local fake
// service) while the member's long synchronous command runs: the check of a commit signature from
// the Log page, whose reply the service gives only after a while. Timed from the burst's first file
// until every file was reported, in turns with the same burst while the window has nothing else to
// do (the reference). A window that let events go or handled them late shows in the files reported
// and in the difference of the two times, which should be about the command's own length.
//   bench_burst [files] [rounds] [commandMs]    (default 5,000 files, 5 rounds, a reply after 2,000 ms)
// Exits non-zero when a round did not report every file or the command's answer was not shown.
#include "bench/AddedReports.h"
#include "bench/BenchFigures.h"
#include "bench/BenchStart.h"
#include "bench/BenchWindow.h"
#include "core/window/TForm1.h"
#include "git/window/LogPage.h"
#include "workfolder/window/WorkPage.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

const QString signature = QStringLiteral("{Ann Lee:572032da23064ea753c6e55124fb993e:1700000000}");
const QString answer = QStringLiteral("Signed by Ann Lee on 14 Nov 2023");

struct Round {
    double ms = -1;  // from the first file moved until every file was reported
    int files = 0;   // files reported
};

// One window, logged in, its watcher reporting, with a repository "repo" in the data folder.
class Window : public bench::RepoWindow {
public:
    // Moves the files into their own folder of the repository on another thread, once `begin` says
    // so; the round is timed from the first move until every file was reported.
    Round burst(const QStringList& files, const QString& folder, const std::function<bool()>& begin,
                const std::function<void()>& meanwhile, int limitMs)
    {
        const QString into = fixture_->data(QStringLiteral("repo/") + folder + QLatin1Char('/'));
        if (!QDir().mkpath(into))
            return {};
        // On the clock the service notes each request's arrival with.
        std::atomic<qint64> startNs{-1};
        std::thread mover([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!begin() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                          .count();
            for (const QString& file : files)
                (void)QFile::rename(file, into + QFileInfo(file).fileName());
        });
        meanwhile();
        mover.join();

        QSet<QString> expected;
        for (const QString& file : files)
            expected.insert(folder + QLatin1Char('/') + QFileInfo(file).fileName());
        // Timed until the last of them came in, on the service's clock: a look from here every 20 ms
        // would add its own wait.
        bench::AddedReports reports(fixture_->api(), expected);
        bench::waitFor([&] { return reports.look(); }, limitMs, 20);
        Round round;
        round.files = reports.count();
        if (round.files == expected.size())
            round.ms = (reports.lastNs() - startNs) / 1e6;
        return round;
    }

    // The member picks the signature in the log and checks it; the service answers after
    // `commandMs`, then its answer is shown.
    void checkSignatureSlowly(int commandMs)
    {
        form_->PageControl1->setCurrentWidget(&form_->logPage());
        form_->logPage().MemoLog->setPlainText(signature);
        form_->logPage().MemoLog->setTextCursor(form_->logPage().MemoLog->document()->find(signature));
        form_->logPage().MemoLogMouseUp();
        fixture_->api().enqueue(QStringLiteral("checkUserNameSign"), FakeReply::text(answer).delayed(commandMs));
        fixture_->dialogs().expectMsg(TextMatch::exact(answer));
        form_->logPage().chkId->click();
        form_->PageControl1->setCurrentWidget(&form_->workPage());
    }

    [[nodiscard]] bool answerShown() { return fixture_->dialogs().pendingExpectations() == 0; }
    [[nodiscard]] int checks() const { return fixture_->api().requestCount(QStringLiteral("checkUserNameSign")); }
};

} // namespace

int main(int argc, char** argv)
{
    bench::startAsTheClientDoes();
    QApplication app(argc, argv);
    const int files = argc > 1 ? qMax(1, atoi(argv[1])) : 5000;
    const int rounds = argc > 2 ? qMax(1, atoi(argv[2])) : 5;
    const int commandMs = argc > 3 ? qMax(0, atoi(argv[3])) : 2000;

    Window window;
    if (!window.start())
        return 2;
    bench::Paired times;
    QList<double> reported;
    bool complete = true;
    for (int r = 0; r < rounds; ++r) {
        const QString staging = window.fixture().install().root() + QStringLiteral("staging%1/").arg(r);
        const std::optional<QStringList> busy = bench::stageFiles(staging, QStringLiteral("busy-"), files);
        const std::optional<QStringList> idle = bench::stageFiles(staging, QStringLiteral("idle-"), files);
        if (!busy || !idle) {
            std::fprintf(stderr, "cannot stage the files\n");
            return 2;
        }
        // The burst begins once the command's request has reached the service.
        const int checksBefore = window.checks();
        const Round during = window.burst(
            *busy, QStringLiteral("busy%1").arg(r), [&] { return window.checks() > checksBefore; },
            [&] { window.checkSignatureSlowly(commandMs); }, 1800000);
        const bool answered = window.answerShown();
        const Round quiet = window.burst(*idle, QStringLiteral("idle%1").arg(r), [] { return true; }, [] {}, 1800000);
        std::printf("round %d: %.0f ms with the command (%d of %d reported), %.0f ms without (%d of %d)\n", r + 1,
                    during.ms, during.files, files, quiet.ms, quiet.files, files);
        std::fflush(stdout);
        if (during.files < files || quiet.files < files || during.ms < 0 || quiet.ms < 0 || !answered) {
            std::fprintf(stderr, "round %d did not complete%s\n", r + 1, answered ? "" : " (no answer shown)");
            complete = false;
            continue;
        }
        times.add(during.ms, quiet.ms);
        reported.append(during.files);
    }
    std::printf("A burst of %d files moved into a repository of the real window (watcher on) while the member's\n"
                "signature check waits %d ms for the service, in turns with the same burst and no command; timed\n"
                "from the first file moved until every file was reported. %d rounds.\n",
                files, commandMs, rounds);
    bench::printHeader("ms");
    bench::printRow(QStringLiteral("burst during the command vs without"), times, 0);
    bench::printSpread("files reported during the command", reported, 0);
    return complete ? 0 : 1;
}
