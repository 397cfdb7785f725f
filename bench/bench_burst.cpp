// A burst of file events through the real window (its watcher on, logged in against a local fake
// service) while the member's long synchronous command runs: the check of a commit signature from
// the Log page, whose reply the service gives only after a while. Timed from the burst's first file
// until every file was reported, in turns with the same burst while the window has nothing else to
// do (the reference). A window that let events go or handled them late shows in the files reported
// and in the difference of the two times, which should be about the command's own length.
//   bench_burst [files] [rounds] [commandMs]    (default 5,000 files, 5 rounds, a reply after 2,000 ms)
// Exits non-zero when a round did not report every file or the command's answer was not shown.
#include "bench/BenchFigures.h"
#include "bench/BenchStart.h"
#include "core/window/TForm1.h"
#include "git/window/LogPage.h"
#include "workfolder/window/WorkPage.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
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

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QStringList stageFiles(const QString& folder, const QString& stem, int count)
{
    if (!QDir().mkpath(folder))
        return {};
    QStringList files;
    for (int i = 0; i < count; ++i) {
        files.append(folder + stem + QStringLiteral("-%1.txt").arg(i, 6, 10, QLatin1Char('0')));
        if (!writeFile(files.last(), "x"))
            return {};
    }
    return files;
}

struct Round {
    double ms = -1;  // from the first file moved until every file was reported
    int files = 0;   // files reported
};

// One window, logged in, its watcher reporting, with a repository "repo" in the data folder.
class Window {
public:
    bool start()
    {
        WindowOptions options;
        options.ini = QStringLiteral("[System]\nCountRepo=0\n");
        fixture_ = std::make_unique<WindowFixture>(options);
        if (!fixture_->isValid() || !QDir(fixture_->data()).mkpath(QStringLiteral("repo/.git"))) {
            std::fprintf(stderr, "cannot set up: %s\n", qPrintable(fixture_->errorString()));
            return false;
        }
        FakeService& api = fixture_->api();
        api.setDefault(QStringLiteral("unintg"), FakeReply::text(QStringLiteral("OK")));
        api.setDefault(QStringLiteral("checkFileEngagement"), FakeReply::text(QStringLiteral("NOTENGAGED")));
        api.setDefault(QStringLiteral("setUserEngagement"), FakeReply::text(QStringLiteral("OK")));
        form_ = fixture_->startLoggedIn();
        if (!form_) {
            std::fprintf(stderr, "the window did not start\n");
            return false;
        }
        form_->resize(1000, 700);
        form_->show();
        fixture_->showPages();
        // The watcher reads the tree on its own thread first: a file that arrives before it got
        // there goes unseen, so another comes until one is reported.
        const QString sentinel = fixture_->data(QStringLiteral("repo/sentinel.txt"));
        for (int i = 0; i < 100 && api.requestCount(QStringLiteral("setUserEngagement")) == 0; ++i) {
            (void)writeFile(sentinel, QByteArray::number(i));
            bench::waitFor([&] { return api.requestCount(QStringLiteral("setUserEngagement")) > 0; }, 200);
        }
        if (api.requestCount(QStringLiteral("setUserEngagement")) == 0 || !QFile::remove(sentinel)) {
            std::fprintf(stderr, "the watcher did not start\n");
            return false;
        }
        for (int last = -1; last != api.requestCount();) {
            last = api.requestCount();
            bench::waitFor([] { return false; }, 500, 100);
        }
        api.clearRequests();
        return true;
    }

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
        FakeService& api = fixture_->api();
        QSet<QString> added;
        qint64 lastNs = 0; // when the last of them came in: a look from here every 20 ms would add its own wait
        qsizetype read = 0;
        const auto allReported = [&] {
            const QList<RecordedRequest> reports = api.requests(QStringLiteral("setUserEngagement"));
            for (; read < reports.size(); ++read) {
                const QString type =
                    QJsonDocument::fromJson(reports.at(read).body).object().value(QStringLiteral("engagement_type")).toString();
                if (type.startsWith(QLatin1String("ADDED ")) && expected.contains(type.mid(6))) {
                    added.insert(type.mid(6));
                    lastNs = qMax(lastNs, reports.at(read).receivedNs);
                }
            }
            return added.size() == expected.size();
        };
        bench::waitFor(allReported, limitMs, 20);
        Round round;
        round.files = int(added.size());
        if (round.files == expected.size())
            round.ms = (lastNs - startNs) / 1e6;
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
    WindowFixture& fixture() { return *fixture_; }

private:
    std::unique_ptr<WindowFixture> fixture_;
    TForm1* form_ = nullptr;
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
        const QStringList busy = stageFiles(staging, QStringLiteral("busy"), files);
        const QStringList idle = stageFiles(staging, QStringLiteral("idle"), files);
        if (busy.isEmpty() || idle.isEmpty()) {
            std::fprintf(stderr, "cannot stage the files\n");
            return 2;
        }
        // The burst begins once the command's request has reached the service.
        const int checksBefore = window.checks();
        const Round during = window.burst(
            busy, QStringLiteral("busy%1").arg(r), [&] { return window.checks() > checksBefore; },
            [&] { window.checkSignatureSlowly(commandMs); }, 1800000);
        const bool answered = window.answerShown();
        const Round quiet = window.burst(idle, QStringLiteral("idle%1").arg(r), [] { return true; }, [] {}, 1800000);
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
    std::printf("%-44s %s\n", "files reported during the command", qPrintable(bench::triple(bench::spreadOf(reported), 0)));
    return complete ? 0 : 1;
}
