#include "git/CommitHistoryReader.h"

#include "git/CommitHistory.h"
#include "git/Scripts.h"
#include "git/Utf8Stream.h"
#include "platform/Process.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QProcess>

#include <utility>

namespace {
// How long git gets to start; a program that cannot start fails at once.
constexpr int startMs = 30000;
// How often the thread looks up from a wait to see whether it was aborted.
constexpr int pollMs = 50;
// How long git gets to end by itself when the run is aborted, before it is killed.
constexpr int terminateGraceMs = 3000;
// What one read of git's output takes at most, into a buffer used again for each.
constexpr qsizetype readChunk = 64 * 1024;

// Lines joined by "\n" followed by more of them.
void appendLines(QString& lines, QString more)
{
    if (lines.isEmpty()) {
        lines = std::move(more);
    } else if (!more.isEmpty()) {
        lines += QLatin1Char('\n');
        lines += more;
    }
}
} // namespace

CommitHistoryReader::CommitHistoryReader(QString folder, Limits limits, QObject* receiver, Piece onPiece, Ended onEnd)
    : folder_(std::move(folder)), limits_(limits), receiver_(receiver), onPiece_(std::move(onPiece)),
      onEnd_(std::move(onEnd))
{
}

CommitHistoryReader::~CommitHistoryReader()
{
    abort();
    wait();
}

void CommitHistoryReader::pieceTaken()
{
    const QMutexLocker lock(&mutex_);
    pieceOut_ = false;
    taken_.wakeAll();
}

void CommitHistoryReader::abort()
{
    aborted_ = true;
    const QMutexLocker lock(&mutex_);
    taken_.wakeAll();
}

void CommitHistoryReader::post(std::function<void()> call)
{
    QObject* receiver = receiver_.data();
    if (aborted_ || !receiver)
        return;
    QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
}

bool CommitHistoryReader::offer(QString& lines)
{
    if (lines.isEmpty())
        return false;
    {
        const QMutexLocker lock(&mutex_);
        if (pieceOut_)
            return false;
        pieceOut_ = true;
    }
    // The piece is held by the call alone, so the log can free it as it goes in.
    post([onPiece = onPiece_, piece = std::exchange(lines, QString())]() mutable { onPiece(std::move(piece)); });
    return true;
}

void CommitHistoryReader::waitTaken(int ms)
{
    QMutexLocker lock(&mutex_);
    if (pieceOut_ && !aborted_)
        taken_.wait(&mutex_, ms);
}

void CommitHistoryReader::run()
{
    const platform::ResolvedProgram program = platform::resolveProgram(scripts::git);
    QProcess process;
    platform::prepareChildProcess(process);
    process.setWorkingDirectory(folder_);
    process.start(program.program, program.leading + commitHistoryArguments());
    if (!process.waitForStarted(startMs)) {
        End end;
        end.error = QStringLiteral("Cannot run ") + program.file + QStringLiteral(": ") + process.errorString();
        process.kill();
        post([onEnd = onEnd_, end] { onEnd(end); });
        return;
    }

    Utf8Stream decoder;
    CommitHistoryFormatter formatter;
    QString text;
    QString lines; // formatted, not yet handed over
    QByteArray chunk(readChunk, Qt::Uninitialized);
    // One read at a time, so that what waits formatted exceeds the limit by a read at most.
    const auto readSome = [&] {
        const qint64 got = process.read(chunk.data(), chunk.size());
        if (got <= 0)
            return false;
        decoder.appendTo(text, QByteArrayView(chunk.constData(), got));
        formatter.add(text);
        text.resize(0);
        appendLines(lines, formatter.take());
        return true;
    };

    QDeadlineTimer silence(limits_.silenceMs);
    for (;;) {
        if (aborted_) {
            platform::endProcessTree(process, terminateGraceMs);
            return;
        }
        offer(lines);
        if (lines.size() >= limits_.heldChars) {
            // The log is behind: git waits on its pipe meanwhile, which is no silence of its own.
            waitTaken(pollMs);
            silence.setRemainingTime(limits_.silenceMs);
            continue;
        }
        if (process.bytesAvailable() > 0 || process.waitForReadyRead(pollMs)) {
            readSome();
            silence.setRemainingTime(limits_.silenceMs);
            continue;
        }
        if (process.state() == QProcess::NotRunning)
            break;
        if (silence.hasExpired()) {
            platform::endProcessTree(process, terminateGraceMs);
            End end;
            end.stalled = true;
            end.error = QStringLiteral("git printed nothing for %1 seconds in %2, so its commit history was stopped.")
                            .arg(limits_.silenceMs / 1000.0)
                            .arg(folder_);
            post([onEnd = onEnd_, end] { onEnd(end); });
            return;
        }
    }
    // git has ended: what it printed last is still to be read.
    for (;;) {
        if (aborted_)
            return;
        offer(lines);
        if (lines.size() >= limits_.heldChars)
            waitTaken(pollMs);
        else if (!readSome())
            break;
    }
    decoder.finish(text);
    formatter.add(text);
    formatter.finish();
    appendLines(lines, formatter.take());
    while (!lines.isEmpty()) {
        if (aborted_)
            return;
        if (!offer(lines))
            waitTaken(pollMs);
    }
    post([onEnd = onEnd_] { onEnd(End()); });
}
