// Folders of 20,000 and 200,000 files on the real window's Work page, chosen in the folder tree: how
// soon the list shows its first rows and how soon it holds them all (each until the list has painted
// them), and how soon clicks the window system queues every 50 ms while it loads are answered; then
// the 20,000-file folder refreshed (1,000 files selected, one added) and sorted. In turns with
// `ls -lU` listing the same folder with its sizes (the reference); the aims: first rows within
// 200 ms, every click within 200 ms, the 20,000 files within 200 ms in all.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_filelist [rounds]    (default 5)
// Exits non-zero when a list did not come whole, a refresh lost the selection or the file it added,
// or no click was answered while a folder loaded.
#include "bench/BenchFigures.h"
#include "bench/BenchStart.h"
#include "bench/BenchWindow.h"
#include "bench/ClickProbe.h"
#include "bench/PaintWatch.h"
#include "core/window/TForm1.h"
#include "workfolder/window/WorkPage.h"
#include "tests/support/WindowFixture.h"
#include "workfolder/FileListModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProcess>
#include <QTreeView>

#include <cstdio>
#include <functional>

namespace {

constexpr int smallCount = 20000;
constexpr int largeCount = 200000;
constexpr int clickEveryMs = 50;

bool makeFiles(const QString& folder, int count)
{
    if (!QDir().mkpath(folder))
        return false;
    const char* suffixes[] = {".txt", ".md", ".cpp", ".png", ".docx", ""};
    for (int i = 0; i < count; ++i) {
        QFile file(folder + QStringLiteral("file%1%2").arg(i, 6, 10, QLatin1Char('0')).arg(QLatin1String(suffixes[i % 6])));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(i % 4096, 'x')) < 0)
            return false;
    }
    return true;
}

// `ls -lU` (sizes, no sorting) of the folder, in milliseconds.
double lsMs(const QString& folder)
{
    QProcess ls;
    ls.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    ls.start(QStringLiteral("ls"), {QStringLiteral("-lU"), folder});
    ls.waitForFinished(-1);
    return clock.nsecsElapsed() / 1e6;
}

struct Loading {
    double firstMs = -1;
    double wholeMs = -1;
    int firstRows = 0;
    QList<double> clicks;
    bool whole = false;
};

class Bench {
public:
    // Clicks go to a label of the Work page (its handler shows the Work page, shown already).
    Bench(TForm1& form, const QString& parking)
        : form_(form), parking_(parking), first_(form.workPage().ShellListView1->viewport(), clock_),
          whole_(form.workPage().ShellListView1->viewport(), clock_),
          clicks_(form.currFolder, QPoint(10, form.currFolder->height() / 2), QPoint(30, form.currFolder->height() / 2), clock_,
                  [&form] { return form.workPage().fileListModel->loading(); })
    {
        clock_.start();
    }

    // The folder chosen in the tree, from another one.
    Loading choose(const QString& folder, int count)
    {
        form_.workPage().selectTreeFolder(parking_);
        bench::waitFor([] { return false; }, 200, 20);
        FileListModel& model = *form_.workPage().fileListModel;
        Loading l;
        bool read = false;
        const QMetaObject::Connection done = QObject::connect(&model, &FileListModel::folderRead, &model, [&] {
            read = true;
            whole_.arm();
        });
        clicks_.answered.clear();
        const qint64 start = clock_.nsecsElapsed();
        first_.arm();
        clicks_.start(clickEveryMs);
        form_.workPage().selectTreeFolder(folder);
        l.firstRows = model.rowCount();
        if (!model.loading() && model.rootPath() == folder) {
            read = true;
            whole_.arm();
        }
        bench::waitFor([&] { return read && whole_.paintedNs() >= 0 && first_.paintedNs() >= 0; }, 600000, 1);
        clicks_.stop();
        bench::waitFor([&] { return !clicks_.waiting(); }, 5000, 5);
        QObject::disconnect(done);
        l.firstMs = (first_.paintedNs() - start) / 1e6;
        l.wholeMs = (whole_.paintedNs() - start) / 1e6;
        l.clicks = clicks_.answered;
        l.whole = model.rootPath() == folder && model.rowCount() == count;
        return l;
    }

    // The folder shown read again (as after a Git command) with 1,000 files selected and one file
    // added, until painted; the selection must stay and the new file come.
    double refresh(bool* keptAndAdded)
    {
        FileListModel& model = *form_.workPage().fileListModel;
        QItemSelection selection;
        for (int row = 0; row < 1000; ++row)
            selection.select(model.index(row * 20, 0), model.index(row * 20, FileListModel::ColumnCount - 1));
        form_.workPage().ShellListView1->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        const QString added = model.rootPath() + QStringLiteral("added%1.txt").arg(++added_);
        QFile extra(added);
        const int rowsBefore = model.rowCount();
        *keptAndAdded = extra.open(QIODevice::WriteOnly);
        extra.close();
        bool read = false;
        const QMetaObject::Connection done = QObject::connect(&model, &FileListModel::folderRead, &model, [&] {
            read = true;
            whole_.arm();
        });
        const qint64 start = clock_.nsecsElapsed();
        form_.workPage().refreshTreeAndList();
        bench::waitFor([&] { return read && whole_.paintedNs() >= 0; }, 600000, 1);
        QObject::disconnect(done);
        const double ms = (whole_.paintedNs() - start) / 1e6;
        const qsizetype kept = form_.workPage().ShellListView1->selectionModel()->selectedRows().size();
        *keptAndAdded = *keptAndAdded && kept == 1000 && model.rowCount() == rowsBefore + 1
                        && model.rowOf(QFileInfo(added).fileName()) >= 0;
        if (!*keptAndAdded)
            std::fprintf(stderr, "the refresh kept %lld of 1000 selected rows and shows %d of %d files\n",
                         static_cast<long long>(kept), model.rowCount(), rowsBefore + 1);
        return ms;
    }

    // A click on the name column's header, until painted.
    double sortByName()
    {
        const qint64 start = clock_.nsecsElapsed();
        whole_.arm();
        form_.workPage().ShellListView1ColumnClick(FileListModel::NameColumn);
        form_.workPage().ShellListView1->viewport()->update();
        bench::waitFor([&] { return whole_.paintedNs() >= 0; }, 600000, 1);
        return (whole_.paintedNs() - start) / 1e6;
    }

private:
    TForm1& form_;
    const QString parking_;
    QElapsedTimer clock_;
    bench::PaintWatch first_;
    bench::PaintWatch whole_;
    bench::ClickProbe clicks_;
    int added_ = 0;
};

double slowest(const QList<double>& values)
{
    double most = -1;
    for (const double v : values)
        most = qMax(most, v);
    return most;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startAsTheClientDoes();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;

    WindowOptions options;
    WindowFixture fixture(options);
    if (!fixture.isValid())
        return 2;
    const QString small = fixture.data(QStringLiteral("files20k/"));
    const QString large = fixture.data(QStringLiteral("files200k/"));
    const QString parking = fixture.data(QStringLiteral("other/"));
    QElapsedTimer making;
    making.start();
    if (!makeFiles(small, smallCount) || !makeFiles(large, largeCount) || !makeFiles(parking, 3)) {
        std::fprintf(stderr, "cannot write the folders\n");
        return 2;
    }
    std::printf("Folders of %d and %d files made in %.1f s.\n", smallCount, largeCount, making.nsecsElapsed() / 1e9);
    std::fflush(stdout);
    // The file each refresh adds is an event for the watcher, which asks the service about it.
    fixture.api().setDefault(QStringLiteral("checkFileEngagement"), FakeReply::text(QStringLiteral("NOTENGAGED")));
    TForm1* form = bench::showLoggedIn(fixture);
    if (!form)
        return 2;
    WindowFixture::choosePage(*form, &form->workPage());
    Bench bench(*form, parking);

    bench::Paired smallWhole, largeFirst, largeWhole, smallAim, largeFirstAim, clickAim, refresh, sort;
    QList<double> largeRows, largeClicks;
    bool complete = true;
    int smallNow = smallCount; // with the files the refreshes add
    for (int round = 0; round < rounds; ++round) {
        const double lsSmall = lsMs(small);
        const Loading s = bench.choose(small, smallNow);
        const double lsLarge = lsMs(large);
        const Loading l = bench.choose(large, largeCount);
        if (!s.whole || !l.whole) {
            std::fprintf(stderr, "round %d: a list did not come whole\n", round + 1);
            complete = false;
        }
        if (l.clicks.isEmpty()) {
            std::fprintf(stderr, "round %d: no click was answered while 200,000 files loaded\n", round + 1);
            complete = false;
        }
        smallWhole.add(s.wholeMs, lsSmall);
        smallAim.add(s.wholeMs, 200);
        largeFirst.add(l.firstMs, 200);
        largeWhole.add(l.wholeMs, lsLarge);
        clickAim.add(slowest(l.clicks), 200);
        largeRows.append(l.firstRows);
        largeClicks.append(l.clicks.size());

        const Loading again = bench.choose(small, smallNow);
        const double lsAgain = lsMs(small);
        bool kept = false;
        refresh.add(bench.refresh(&kept), lsAgain);
        if (!again.whole || !kept)
            complete = false;
        ++smallNow;
        sort.add(bench.sortByName(), 200);
    }
    std::printf("The Work page's file list in the real window, the folder chosen in the tree; %d rounds in turns\n"
                "with ls -lU of the same folder. Aims: first rows and every click within 200 ms, 20,000 files within\n"
                "200 ms in all.\n",
                rounds);
    bench::printHeader("ms");
    bench::printRow(QStringLiteral("20,000 files, whole list painted vs ls"), smallWhole);
    bench::printRow(QStringLiteral("20,000 files, whole list vs the aim"), smallAim);
    bench::printRow(QStringLiteral("200,000 files, first rows painted vs aim"), largeFirst);
    bench::printRow(QStringLiteral("200,000 files, whole list painted vs ls"), largeWhole);
    bench::printRow(QStringLiteral("200,000: slowest click while loading vs aim"), clickAim);
    bench::printRow(QStringLiteral("20,000 files refreshed vs ls"), refresh);
    bench::printRow(QStringLiteral("20,000 files sorted by name vs the aim"), sort);
    bench::printSpread("200,000 files: rows shown at first", largeRows, 0);
    bench::printSpread("200,000 files: clicks answered while loading", largeClicks, 0);
    return complete ? 0 : 1;
}
