#include "workfolder/FolderReading.h"

#include "platform/FolderFiles.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {
// Files read between two looks at whether the reading was stopped.
constexpr qsizetype batchFiles = 1000;
// How long rows may wait before the list is told of them whatever their number: a slow disk still
// shows its files as they come. (Each slice costs the list a pass over all its rows: on a fast disk
// the number alone decides, so that the slices double.)
constexpr qint64 tellAfterMs = 1000;
} // namespace

FolderReading::FolderReading(std::unique_ptr<platform::FolderFileReader> reader, QStringList readAlready,
                             qsizetype sliceFiles, bool whole, std::function<void()> ready)
    : reader_(std::move(reader)), readAlready_(std::move(readAlready)), sliceFiles_(sliceFiles), whole_(whole),
      ready_(std::move(ready)), handedOver_(readAlready_.size())
{
}

FolderReading::~FolderReading()
{
    stopped_ = true;
    wait();
}

FolderReading::Slice FolderReading::take()
{
    const QMutexLocker lock(&mutex_);
    Slice slice;
    slice.rows = std::exchange(waiting_, {});
    slice.end = end_;
    handedOver_ += slice.rows.size();
    told_ = false;
    taken_.wakeAll();
    return slice;
}

void FolderReading::run()
{
    // Sorted runs, merged as a merge sort merges them (a run with one no larger before it): the
    // rows read are kept in order at a cost that grows with n log n, whenever they are taken.
    QList<QList<FileListRow>> runs;
    const auto mergeLastTwo = [&runs] {
        QList<FileListRow> second = runs.takeLast();
        QList<FileListRow>& first = runs.last();
        QList<FileListRow> merged;
        merged.reserve(first.size() + second.size());
        std::merge(std::make_move_iterator(first.begin()), std::make_move_iterator(first.end()),
                   std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()),
                   std::back_inserter(merged), baseOrderBefore);
        first = std::move(merged);
    };
    qsizetype held = 0;
    QSet<QString> names(readAlready_.cbegin(), readAlready_.cend());
    QElapsedTimer sinceTold;
    sinceTold.start();
    while (!stopped_) {
        const QList<platform::FolderFileReader::File> files = reader_->next(batchFiles);
        QList<FileListRow> batch;
        batch.reserve(files.size());
        for (const platform::FolderFileReader::File& file : files) {
            if (names.contains(file.name))
                continue;
            names.insert(file.name);
            batch.append(fileListRow(file.name, file.size));
        }
        std::sort(batch.begin(), batch.end(), baseOrderBefore);
        held += batch.size();
        runs.append(std::move(batch));
        while (runs.size() >= 2 && runs.at(runs.size() - 2).size() <= runs.last().size())
            mergeLastTwo();
        const bool end = reader_->atEnd();

        QMutexLocker lock(&mutex_);
        if (end) {
            // The last rows go once the list has taken those before them.
            while (told_ && !stopped_)
                taken_.wait(&mutex_, 50);
        }
        const bool enough = !whole_
            && (held >= qMax(sliceFiles_, handedOver_) || (held > 0 && sinceTold.elapsed() >= tellAfterMs));
        if (stopped_ || told_ || !(end || enough))
            continue;
        lock.unlock();
        while (runs.size() >= 2)
            mergeLastTwo();
        QList<FileListRow> rows = runs.isEmpty() ? QList<FileListRow>() : runs.takeLast();
        runs.clear();
        held = 0;
        lock.relock();
        waiting_ = std::move(rows);
        end_ = end;
        told_ = true;
        lock.unlock();
        sinceTold.restart();
        ready_();
        if (end)
            return;
    }
}
