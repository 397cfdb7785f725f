// How long the Work page's file list takes to read and show a folder of 20,000 files, and to read
// it again (a refresh) while files are selected. Run it headless:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_filelist
#include "workfolder/FileListModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int fileCount = 20000;
constexpr int runs = 9;
constexpr double aimMs = 200.0;

double medianMs(const std::function<void()>& prepare, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char* what, double ms)
{
    std::printf("%-44s %8.1f ms   aim < %.0f ms   ratio %.2f\n", what, ms, aimMs, ms / aimMs);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir big;
    QTemporaryDir small;
    const char* suffixes[] = {".txt", ".md", ".cpp", ".png", ".docx", ""};
    for (int i = 0; i < fileCount; ++i) {
        QFile file(big.path() + QStringLiteral("/file%1%2").arg(i, 5, 10, QLatin1Char('0')).arg(QLatin1String(suffixes[i % 6])));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(i % 4096, 'x')) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }

    FileListModel model;
    QTreeView view;
    view.setModel(&model);
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.resize(900, 600);
    view.show();
    QCoreApplication::processEvents();

    // Read the folder (a root the list does not show yet) and paint the list.
    const double readAndShow = medianMs([&] { model.setRootPath(small.path()); view.viewport()->grab(); },
                                        [&] {
                                            model.setRootPath(big.path());
                                            view.viewport()->grab();
                                        });

    // Read the folder shown again, with a thousand files selected and one file added.
    int added = 0;
    const double refresh = medianMs(
        [&] {
            model.setRootPath(big.path());
            QItemSelection selection;
            for (int row = 0; row < 1000; ++row)
                selection.select(model.index(row * 20, 0), model.index(row * 20, 2));
            view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
            QFile extra(big.path() + QStringLiteral("/added%1.txt").arg(++added));
            if (!extra.open(QIODevice::WriteOnly))
                std::fprintf(stderr, "cannot write %s\n", qPrintable(extra.fileName()));
            view.viewport()->grab();
        },
        [&] {
            model.setRootPath(big.path());
            view.viewport()->grab();
        });
    const qsizetype kept = view.selectionModel()->selectedRows().size();

    const double sortByName = medianMs([&] { model.sort(0, Qt::DescendingOrder); },
                                       [&] {
                                           model.sort(0, Qt::AscendingOrder);
                                           view.viewport()->grab();
                                       });

    std::printf("File list, %d files (%d runs each, median):\n", fileCount, runs);
    report("read and show a folder", readAndShow);
    report("refresh, 1000 files selected", refresh);
    report("sort by name and show", sortByName);
    std::printf("selection kept by the refresh: %lld of 1000 rows\n", static_cast<long long>(kept));
    // Every file shown, the ones added during the refreshes too.
    const bool allShown = model.rowCount() == fileCount + added;
    if (!allShown)
        std::fprintf(stderr, "the list shows %d of %d files\n", model.rowCount(), fileCount + added);
    return kept == 1000 && allShown ? 0 : 1;
}
