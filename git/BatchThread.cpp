#include "git/BatchThread.h"

#include <QProcess>

namespace {
constexpr int pollMs = 100; // how soon an abort is seen while the script runs
// How long an aborted script and what it started get to end by themselves (git removes its
// index.lock on SIGTERM) before they are killed.
constexpr int terminateGraceMs = 3000;
}

TBatchThread::TBatchThread(BatchRun run, platform::ResolvedProgram program, QStringList arguments,
                           QObject* receiver, Completion onDone)
    : run_(std::move(run)), program_(std::move(program)), arguments_(std::move(arguments)), receiver_(receiver),
      onDone_(std::move(onDone))
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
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
    // The bytes are kept whole and decoded once at the end: a character or a judged phrase that
    // straddles two reads stays intact.
    QByteArray bytes;
    while (!process.waitForFinished(pollMs)) {
        bytes += process.readAll();
        if (aborted_) {
            platform::endProcessTree(process, terminateGraceMs);
            return;
        }
        if (process.state() == QProcess::NotRunning)
            break;
    }
    bytes += process.readAll();
    run_.output = QString::fromUtf8(bytes);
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
        receiver, [done = onDone_, run = run_] { done(run); }, Qt::QueuedConnection);
}
