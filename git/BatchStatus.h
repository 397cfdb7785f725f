#pragma once
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// What the bottom bar says while a Git script runs: which script, and for how long it has run,
// renewed about once a second (TimerIntervals); nothing once it has ended. The time is read from the installed clock
// (platform::clock), so tests decide how much of it has passed.
class BatchStatus : public QObject {
    Q_OBJECT
public:
    // Shows a text in the bottom bar; an empty one takes the text away.
    using Show = std::function<void(const QString&)>;
    explicit BatchStatus(Show show, QObject* parent = nullptr);

    // The script whose file is `scriptFile` ("gClone.sh") has started.
    void started(const QString& scriptFile);
    // It has ended, or was stopped.
    void ended();
    // The timer that renews the text while a script runs.
    [[nodiscard]] QTimer& timer() { return timer_; }

    // "gClone.sh is running (1:05)": the time as minutes and seconds, with hours in front from the
    // first hour on.
    [[nodiscard]] static QString text(const QString& scriptFile, qint64 elapsedMs);

private:
    void renew();

    Show show_;
    QString file_;
    qint64 startedMs_ = 0;
    QTimer timer_;
};
