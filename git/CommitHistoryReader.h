#pragma once
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>

// Runs git's commit history in a folder on a thread of its own and hands the log's lines to the
// receiver's thread in pieces as git prints them. One piece is handed over at a time: the next once
// the receiver has taken the one before (pieceTaken), with the lines that came meanwhile. So a piece
// is about as large as what git printed while the last one went into the log, and when the log falls
// behind, git is read no further until it catches up: little waits between git and the log.
class CommitHistoryReader final : public QThread {
public:
    struct Limits {
        // Formatted characters that may wait for the receiver before git is read further.
        qsizetype heldChars = 512 * 1024;
        // How long git may print nothing before its run is ended.
        int silenceMs = 60000;
    };
    // How a run ended: with git's last line handed over, or otherwise told in `error`.
    struct End {
        QString error;
        bool stalled = false; // git printed nothing for Limits::silenceMs
    };
    using Piece = std::function<void(QString lines)>;
    using Ended = std::function<void(const End& end)>;

    // `onPiece` and `onEnd` run on the receiver's thread; nothing runs once the receiver is gone.
    CommitHistoryReader(QString folder, Limits limits, QObject* receiver, Piece onPiece, Ended onEnd);
    // Ends git when it still runs and waits until the thread has ended.
    ~CommitHistoryReader() override;

    // The receiver has the last piece handed over. Any thread.
    void pieceTaken();
    // Ends git (and what it started) and hands nothing more over. Any thread.
    void abort();

protected:
    void run() override;

private:
    // Hands the formatted lines over when no piece is out; true when it did.
    bool offer(QString& lines);
    // Waits up to `ms` until the piece out was taken.
    void waitTaken(int ms);
    void post(std::function<void()> call);

    const QString folder_;
    const Limits limits_;
    QPointer<QObject> receiver_;
    Piece onPiece_;
    Ended onEnd_;
    std::atomic<bool> aborted_{false};
    QMutex mutex_;
    QWaitCondition taken_;
    bool pieceOut_ = false; // guarded by mutex_
};
