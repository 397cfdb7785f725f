#pragma once
#include "watcher/DirectoryWatcherAPI.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

// Carries the directory watcher's events from its threads to the main thread. Any thread may hand
// an event in; the main thread takes one per turn of its event loop, in order, with the window
// system's input taken in between (at least every inputPassMs during a backlog), and never starts
// the next while one is being handled (also not while that one sits in a dialog, waits for the
// service or takes that input): however long the backlog, turns run one after another, never one
// inside another. While a synchronous wait is in progress the turn waits behind it (MainThreadGate),
// one turn at a time however many events arrive meanwhile. Each started watcher gets a generation;
// the events of a released watcher are dropped, also those already queued.
class WatcherInbox : public QObject {
    Q_OBJECT
public:
    struct Item {
        enum class Kind { Change, Overflow, Unwatched };
        Kind kind = Kind::Change;
        QString path; // the changed file; for Overflow the watched folder; for Unwatched the first folder
        TDirectoryEventType type = detModified;
        int count = 0; // Unwatched: how many folders
    };
    using Handler = std::function<void(const Item&)>;
    // How long, at most, input waits between two events of a backlog. Taking it is a whole turn of
    // the event loop, which after every event would cost a quick event as much as its handling; a
    // member's click waits no longer than this and the event in progress.
    static constexpr int inputPassMs = 10;

    explicit WatcherInbox(Handler handler, QObject* parent = nullptr);
    ~WatcherInbox() override;

    // Where a failure while handling one event is told (the log), instead of the application-wide
    // handler's message box: a modal box per failing event would hold up every later change, and
    // under a fault (no descriptors left, a folder gone) every event fails the same way.
    void setFailureReport(std::function<void(const QString&)> report) { failureReport_ = std::move(report); }

    // A new watcher begins: from now on only its events are taken. Returns its generation.
    [[nodiscard]] quint64 open();
    // The current watcher is released: its events, queued or still coming, are dropped.
    void close();

    // The watcher's callbacks for `generation`. Safe on any thread, and after the inbox is gone.
    [[nodiscard]] TDirectoryEventCallback eventCallback(quint64 generation) const;
    [[nodiscard]] TDirectoryOverflowCallback overflowCallback(quint64 generation) const;
    [[nodiscard]] TDirectoryUnwatchedCallback unwatchedCallback(quint64 generation) const;

    // How many events wait to be handled. Safe on any thread.
    [[nodiscard]] int queued() const;
    // The most turns that were ever on the stack at once: 1 while no turn began inside another.
    [[nodiscard]] int maxDepth() const { return maxDepth_; }

private:
    struct Shared;
    void scheduleTurn();
    void runTurn();
    void handleOne();

    std::shared_ptr<Shared> shared_;
    Handler handler_;
    std::function<void(const QString&)> failureReport_;
    quint64 lastGeneration_ = 0;
    bool turnPending_ = false; // in the timer, or behind a synchronous wait
    bool inTurn_ = false;      // an event is handled, or the input after it taken
    int depth_ = 0;            // turns begun and not yet returned
    int maxDepth_ = 0;
    QElapsedTimer sinceInputPass_;
    // The next turn: a timer, which the input taken between two events leaves waiting.
    QTimer turnTimer_;
};
