#include "git/BatchThread.h"

#include "git/BatchLogLines.h"
#include "git/Utf8Stream.h"

#include <QEventLoop>
#include <QProcess>

#include <mutex>
#include <utility>

namespace {
// How long an aborted script and what it started get to end by themselves (git removes its
// index.lock on SIGTERM) before they are killed.
constexpr int terminateGraceMs = 3000;
// What one read of the output takes at most, into a buffer used again for each.
constexpr qsizetype readChunk = 64 * 1024;
} // namespace

// The lines on their way to the receiver: what came while it was busy waits here, and goes with the
// one hand-over already on its way. The hand-over and the thread share it.
struct TBatchThread::Relay {
    std::mutex mutex;
    QString waiting;
    bool posted = false;
};

TBatchThread::TBatchThread(BatchRun run, platform::ResolvedProgram program, QStringList arguments,
                           QObject* receiver, Completion onDone, Lines onLines)
    : run_(std::move(run)), program_(std::move(program)), arguments_(std::move(arguments)), receiver_(receiver),
      onDone_(std::move(onDone)), onLines_(std::move(onLines)), relay_(std::make_shared<Relay>())
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TBatchThread::abort()
{
    aborted_ = true;
    exit(); // ends the wait for output, also one not begun yet
}

void TBatchThread::run()
{
    QProcess process;
    platform::prepareChildProcess(process);
    process.start(program_.program, program_.leading + arguments_);
    BatchLogLines lines;
    if (!process.waitForStarted(-1)) {
        // Judged like any failed run: the completion sees an error line, never an empty "success".
        run_.startFailed = true;
        run_.output = QStringLiteral("error: cannot start ") + program_.file + QStringLiteral(": ")
            + process.errorString() + QLatin1Char('\n');
        if (const auto complete = lines.completed(run_.output))
            relay(*complete);
        if (const auto last = lines.rest(run_.output))
            relayLast(*last);
        handOver();
        return;
    }
    // The output is read as it arrives and decoded as it comes, into the one text the completion
    // gets: no interval to wait out. Its lines go on to the log as they are complete.
    Utf8Stream decoder;
    QString output;
    QByteArray chunk(readChunk, Qt::Uninitialized);
    const auto take = [&] {
        qint64 got = 0;
        while ((got = process.read(chunk.data(), chunk.size())) > 0)
            decoder.appendTo(output, QByteArrayView(chunk.constData(), got));
        if (const auto complete = lines.completed(output))
            relay(*complete);
    };
    QEventLoop loop;
    connect(&process, &QProcess::readyReadStandardOutput, &loop, take);
    connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    if (!aborted_)
        loop.exec();
    if (aborted_) {
        platform::endProcessTree(process, terminateGraceMs);
        return;
    }
    take();
    decoder.finish(output);
    if (const auto complete = lines.completed(output))
        relay(*complete);
    if (const auto last = lines.rest(output))
        relayLast(*last);
    run_.output = std::move(output);
    run_.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    handOver();
}

void TBatchThread::relay(QStringView lines)
{
    QObject* receiver = receiver_.data();
    if (aborted_ || !onLines_ || !receiver)
        return;
    std::lock_guard guard(relay_->mutex);
    relay_->waiting.append(lines);
    if (relay_->posted)
        return;
    relay_->posted = true;
    QMetaObject::invokeMethod(
        receiver,
        [relay = relay_, onLines = onLines_] {
            QString entry;
            {
                std::lock_guard taken(relay->mutex);
                entry = std::exchange(relay->waiting, QString());
                relay->posted = false;
            }
            entry.truncate(BatchLogLines::entrySize(entry));
            onLines(std::move(entry));
        },
        Qt::QueuedConnection);
}

void TBatchThread::relayLast(QStringView entry)
{
    QObject* receiver = receiver_.data();
    if (aborted_ || !onLines_ || !receiver)
        return;
    // After the hand-over of what waits, if one is on its way: both go to the same thread, in order.
    QMetaObject::invokeMethod(
        receiver, [onLines = onLines_, text = entry.toString()]() mutable { onLines(std::move(text)); },
        Qt::QueuedConnection);
}

void TBatchThread::handOver()
{
    if (aborted_ || !onDone_)
        return;
    QObject* receiver = receiver_.data();
    if (!receiver)
        return;
    QMetaObject::invokeMethod(
        receiver, [done = onDone_, run = std::move(run_)]() mutable { done(run); }, Qt::QueuedConnection);
}
