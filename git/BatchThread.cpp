#include "git/BatchThread.h"

#include "git/BatchLogLines.h"
#include "platform/MemoryPages.h"

#include <QEventLoop>
#include <QProcess>
#include <QStringDecoder>

#include <mutex>
#include <utility>

namespace {
// How long an aborted script and what it started get to end by themselves (git removes its
// index.lock on SIGTERM) before they are killed.
constexpr int terminateGraceMs = 3000;
// What one read of the output takes at most, into a buffer used again for each.
constexpr qsizetype readChunk = 64 * 1024;
// How far ahead of the decoded text its memory is asked for: the pipe's size in characters.
constexpr qsizetype prepareChars = 128 * 1024;

// UTF-8 decoded as it arrives, straight onto the end of the text, into what one decoding of all the
// bytes at once gives: the bytes of a character that a read cut off wait for the next read. (Qt's
// stateful decoder loses the character after an unfinished one, so each read is decoded on its own.)
class Utf8Stream {
public:
    void appendTo(QString& text, QByteArrayView bytes)
    {
        QByteArray joined;
        if (!pending_.isEmpty()) {
            joined = pending_;
            joined.append(bytes);
            bytes = joined;
        }
        const qsizetype keep = unfinishedTail(bytes);
        pending_ = bytes.last(keep).toByteArray();
        bytes.chop(keep);
        // A byte never decodes to more than one UTF-16 unit; the text grows geometrically.
        const qsizetype before = text.size();
        text.resize(before + bytes.size());
        prepareAhead(text, before, before + bytes.size());
        if (!started_ && !bytes.isEmpty()) {
            started_ = true;
            if (bytes.startsWith("\xEF\xBB\xBF"))
                bytes = bytes.sliced(3);
        }
        const QChar* end = decoder_.appendToBuffer(text.data() + before, bytes);
        text.truncate(end - text.constData());
    }
    void finish(QString& text) { text += QString::fromUtf8(std::exchange(pending_, QByteArray())); }

private:
    // The memory that the text grows into is asked for a pipe's worth ahead at a time instead of a
    // fault a page. (Larger steps were slower: while one is served, the script waits on a full pipe.)
    void prepareAhead(const QString& text, qsizetype from, qsizetype needed)
    {
        if (text.constData() != preparedText_)
            prepared_ = from; // moved: what lies beyond its end is not known to be there
        if (needed <= prepared_)
            return;
        from = qMax(from, prepared_);
        const qsizetype to = qMin(text.capacity(), needed + prepareChars);
        if (to > from)
            platform::backWithMemory(text.constData() + from, std::size_t(to - from) * sizeof(QChar));
        prepared_ = to;
        preparedText_ = text.constData();
    }

    // The bytes at the end that begin a character whose other bytes have not come yet.
    static qsizetype unfinishedTail(QByteArrayView data)
    {
        for (qsizetype back = 1; back <= 3 && back <= data.size(); ++back) {
            const auto c = static_cast<uchar>(data.at(data.size() - back));
            if ((c & 0xC0) == 0x80)
                continue; // a continuation byte: its lead lies further back
            const qsizetype length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 1;
            return length > back ? back : 0;
        }
        return 0;
    }

    // As one decoding of the whole: a byte order mark at the very start goes (started_), any
    // later one stays.
    QStringDecoder decoder_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    bool started_ = false;
    QByteArray pending_;
    const QChar* preparedText_ = nullptr;
    qsizetype prepared_ = 0; // the characters of the text whose memory is there
};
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
