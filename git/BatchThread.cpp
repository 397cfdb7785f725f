#include "git/BatchThread.h"

#include <QEventLoop>
#include <QProcess>
#include <QStringDecoder>

namespace {
// How long an aborted script and what it started get to end by themselves (git removes its
// index.lock on SIGTERM) before they are killed.
constexpr int terminateGraceMs = 3000;

// UTF-8 decoded as it arrives: a character cut in two by a read is completed by the next one.
class StreamDecoder final : public QStringDecoder {
public:
    StreamDecoder() : QStringDecoder(QStringDecoder::Utf8) {}
    // What one decoding of all the bytes at once gives for bytes left over at the end.
    [[nodiscard]] QString finish() const { return QString(state.remainingChars, QChar::ReplacementCharacter); }
};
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
    StreamDecoder decoder;
    QString output;
    const auto take = [&] { output += decoder(process.readAllStandardOutput()); };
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
    output += decoder.finish();
    run_.output = std::move(output);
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
        receiver, [done = onDone_, run = std::move(run_)] { done(run); }, Qt::QueuedConnection);
}
