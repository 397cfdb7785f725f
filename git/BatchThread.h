#pragma once
#include "git/BatchRun.h"
#include "platform/Process.h"

#include <QPointer>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

// Runs one Git script on a thread of its own, so the window stays alive while Git works. The thread
// owns its process, reads its output as it arrives until the process has ended and hands the
// finished run to `receiver`'s thread with a queued call; it touches nothing else. It deletes
// itself once it has ended.
class TBatchThread final : public QThread {
    Q_OBJECT
public:
    using Completion = std::function<void(BatchRun&)>;

    // `arguments` follow the program's leading ones. `onDone` runs on the receiver's thread with the
    // thread's own record, which it may take from; it is dropped when the receiver is gone or the run
    // was aborted.
    TBatchThread(BatchRun run, platform::ResolvedProgram program, QStringList arguments, QObject* receiver,
                 Completion onDone);

    // Ends the script (and what it started: asked first, killed after a grace period) and drops
    // its completion. Any thread.
    void abort();
    [[nodiscard]] bool aborted() const { return aborted_; }

protected:
    void run() override;

private:
    void handOver();

    BatchRun run_;
    const platform::ResolvedProgram program_;
    const QStringList arguments_;
    QPointer<QObject> receiver_;
    Completion onDone_;
    std::atomic<bool> aborted_{false};
};
