#pragma once
#include "git/BatchRun.h"
#include "platform/Process.h"

#include <QPointer>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

// Runs one Git script on a thread of its own, so the window stays alive while Git works. The thread
// owns its process, reads its output as it arrives until the process has ended, passes the lines
// on to `receiver`'s thread as they are complete, and hands the finished run there with a queued
// call; it touches nothing else. It deletes itself once it has ended.
class TBatchThread final : public QThread {
    Q_OBJECT
public:
    using Completion = std::function<void(BatchRun&)>;
    // One entry for the log: whole lines of the output, the line break after the last one dropped
    // (see BatchLogLines). Taken: a large one is not copied on its way to the log.
    using Lines = std::function<void(QString)>;

    // `arguments` follow the program's leading ones. `onLines` runs on the receiver's thread with
    // the output's lines as they come, the last entry before `onDone`; entries that come while the
    // receiver is busy are joined into one. `onDone` runs there with the thread's own record, which
    // it may take from. Both are dropped when the receiver is gone or the run was aborted.
    TBatchThread(BatchRun run, platform::ResolvedProgram program, QStringList arguments, QObject* receiver,
                 Completion onDone, Lines onLines = {});

    // Ends the script (and what it started: asked first, killed after a grace period) and drops
    // its completion. Any thread.
    void abort();
    [[nodiscard]] bool aborted() const { return aborted_; }

protected:
    void run() override;

private:
    struct Relay;
    // Lines of the output (with their line breaks) for the receiver; `last`: the entry that ends
    // the output, after what waits.
    void relay(QStringView lines);
    void relayLast(QStringView entry);
    void handOver();

    BatchRun run_;
    const platform::ResolvedProgram program_;
    const QStringList arguments_;
    QPointer<QObject> receiver_;
    Completion onDone_;
    Lines onLines_;
    std::shared_ptr<Relay> relay_;
    std::atomic<bool> aborted_{false};
};
