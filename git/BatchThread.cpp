#include "git/BatchThread.h"

#include "git/Utf8Stream.h"

#include <QEventLoop>
#include <QProcess>

#include <utility>

namespace {
// How long an aborted script and what it started get to end by themselves (git removes its
// index.lock on SIGTERM) before they are killed.
constexpr int terminateGraceMs = 3000;
// What one read of the output takes at most, into a buffer used again for each.
constexpr qsizetype readChunk = 64 * 1024;
} // namespace

TBatchThread::TBatchThread(BatchRun run, platform::ResolvedProgram program, QStringList arguments,
                           QObject* receiver, Completion onDone)
    : run_(std::move(run)), program_(std::move(program)), arguments_(std::move(arguments)), receiver_(receiver),
      onDone_(std::move(onDone))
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
    if (!process.waitForStarted(-1)) {
        // Judged like any failed run: the completion sees an error line, never an empty "success".
        run_.startFailed = true;
        run_.output = QStringLiteral("error: cannot start ") + program_.file + QStringLiteral(": ")
            + process.errorString() + QLatin1Char('\n');
        handOver();
        return;
    }
    // The output is read as it arrives and decoded as it comes, into the one text the completion
    // gets: no interval to wait out, and no second copy of a large output.
    Utf8Stream decoder;
    QString output;
    QByteArray chunk(readChunk, Qt::Uninitialized);
    const auto take = [&] {
        qint64 got = 0;
        while ((got = process.read(chunk.data(), chunk.size())) > 0)
            decoder.appendTo(output, QByteArrayView(chunk.constData(), got));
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
    run_.output = std::move(output);
    run_.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    handOver();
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
