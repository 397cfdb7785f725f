#pragma once
// The real main window as the benchmarks drive it: logged in against the fixture's fake service and
// shown as a member sees it; for the benchmarks of file events, its own watcher reporting on the
// data folder and the files that are moved in.
#include "bench/BenchFigures.h"
#include "core/window/TForm1.h"
#include "tests/support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <optional>

namespace bench {

[[nodiscard]] inline bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// `count` files of one byte in `folder` (made when missing), named `stem` and a number of six
// digits, so that they sort as they were made: their paths; none when one could not be written.
[[nodiscard]] inline std::optional<QStringList> stageFiles(const QString& folder, const QString& stem, int count)
{
    if (!QDir().mkpath(folder))
        return std::nullopt;
    QStringList files;
    for (int i = 0; i < count; ++i) {
        files.append(folder + stem + QStringLiteral("%1.txt").arg(i, 6, 10, QLatin1Char('0')));
        if (!writeFile(files.last(), "x"))
            return std::nullopt;
    }
    return files;
}

// The fixture's window started, logged in and shown at a member's size with its pages; null, said
// on the error output, when it did not start.
[[nodiscard]] inline TForm1* showLoggedIn(WindowFixture& fixture)
{
    TForm1* form = fixture.startLoggedIn();
    if (!form) {
        std::fprintf(stderr, "the window did not start\n");
        return nullptr;
    }
    form->resize(1000, 700);
    form->show();
    fixture.showPages();
    return form;
}

// The service's answers to what a file event makes the window ask: nobody else has the file, and
// the report is taken.
inline void answerFileEvents(FakeService& api)
{
    api.setDefault(QStringLiteral("unintg"), FakeReply::text(QStringLiteral("OK")));
    api.setDefault(QStringLiteral("checkFileEngagement"), FakeReply::text(QStringLiteral("NOTENGAGED")));
    api.setDefault(QStringLiteral("setUserEngagement"), FakeReply::text(QStringLiteral("OK")));
}

// Waits until the window's watcher reports a change of `sentinel` (a file in a repository of the
// data folder), then removes the file, then waits until nothing more arrives for half a second.
// The watcher reads the tree on its own thread first and a change before it got there goes unseen,
// so the file is written anew until a change is reported. False, said on the error output, when
// none was.
[[nodiscard]] inline bool untilWatched(FakeService& api, const QString& sentinel)
{
    const QString reports = QStringLiteral("setUserEngagement");
    const int before = api.requestCount(reports);
    for (int i = 0; i < 100 && api.requestCount(reports) == before; ++i) {
        (void)writeFile(sentinel, QByteArray::number(i));
        waitFor([&] { return api.requestCount(reports) > before; }, 200);
    }
    if (api.requestCount(reports) == before || !QFile::remove(sentinel)) {
        std::fprintf(stderr, "the watcher did not start\n");
        return false;
    }
    for (int last = -1; last != api.requestCount();) {
        last = api.requestCount();
        waitFor([] { return false; }, 500, 100);
    }
    return true;
}

// showLoggedIn(), answerFileEvents() and untilWatched() in one: the window, once its watcher
// reports; null when it did not get there.
[[nodiscard]] inline TForm1* startWatched(WindowFixture& fixture, const QString& sentinel)
{
    answerFileEvents(fixture.api());
    TForm1* form = showLoggedIn(fixture);
    return form && untilWatched(fixture.api(), sentinel) ? form : nullptr;
}

// A window whose data folder holds the repository "repo", started as startWatched() starts it, with
// the requests so far forgotten. The benchmarks of file events derive their window from it.
class RepoWindow {
public:
    // `folders`: made below the repository besides its ".git". False, said on the error output, when
    // the window did not get there.
    [[nodiscard]] bool start(const QStringList& folders = {})
    {
        WindowOptions options;
        options.ini = QStringLiteral("[System]\nCountRepo=0\n");
        fixture_ = std::make_unique<WindowFixture>(options);
        bool made = fixture_->isValid();
        for (const QString& folder : QStringList{QStringLiteral(".git")} + folders)
            made = made && QDir(fixture_->data()).mkpath(QStringLiteral("repo/") + folder);
        if (!made) {
            std::fprintf(stderr, "cannot set up: %s\n", qPrintable(fixture_->errorString()));
            return false;
        }
        form_ = startWatched(*fixture_, fixture_->data(QStringLiteral("repo/sentinel.txt")));
        if (!form_)
            return false;
        fixture_->api().clearRequests();
        return true;
    }
    WindowFixture& fixture() { return *fixture_; }

protected:
    std::unique_ptr<WindowFixture> fixture_;
    TForm1* form_ = nullptr;
};

} // namespace bench
