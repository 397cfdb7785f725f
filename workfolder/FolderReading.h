#pragma once
#include "workfolder/FileListRow.h"

#include <QList>
#include <QStringList>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

namespace platform {
class FolderFileReader;
}

// Reads on what a reader of a large folder has not read yet, on a thread of its own, for the file
// list: the rows it makes wait, in the list's base order, until the list takes them. The list is
// told when a slice is ready: once at least as many rows wait as it holds already (at least
// `sliceFiles`; with `whole`, only at the end), or a moment after the last time, and at the end;
// never while it has not taken the slice before, whose successor grows meanwhile. So a folder of
// any size comes in a few slices whose merging costs about as much as the rows.
class FolderReading final : public QThread {
public:
    // `ready` runs on the reading's thread; it is called once for each take the list is to make.
    // `readAlready`: the names the reader gave before; a folder read while a file in it was
    // replaced may give a name twice, and each is listed once.
    FolderReading(std::unique_ptr<platform::FolderFileReader> reader, QStringList readAlready, qsizetype sliceFiles,
                  bool whole, std::function<void()> ready);
    // Stops the reading and waits until its thread has ended.
    ~FolderReading() override;

    struct Slice {
        QList<FileListRow> rows; // in base order
        bool end = false;        // the folder is read to its end
    };
    // The rows waiting now. Any thread.
    [[nodiscard]] Slice take();

protected:
    void run() override;

private:
    std::unique_ptr<platform::FolderFileReader> reader_;
    const QStringList readAlready_;
    const qsizetype sliceFiles_;
    const bool whole_;
    std::function<void()> ready_;
    std::atomic<bool> stopped_{false};
    QMutex mutex_;
    QWaitCondition taken_;
    QList<FileListRow> waiting_; // guarded by mutex_
    qsizetype handedOver_;       // guarded by mutex_: rows the list holds
    bool told_ = false;          // guarded by mutex_: the list was told and has not taken yet
    bool end_ = false;           // guarded by mutex_
};
