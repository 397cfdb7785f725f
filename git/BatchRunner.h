#pragma once
#include "git/BatchRun.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QThread;

// Runs the Git scripts beside the executable, one at a time, each on a thread of its own, and hands
// its end to the main thread (through the main-thread gate) with the run's own record. The hourglass
// shows from the start until the end is handed over. The log follows the run as it goes: a line
// with the date and time when it starts, then the output's lines as they come; when the completion
// runs, the log holds the whole output, and reads as one entry of it would.
class BatchRunner : public QObject {
    Q_OBJECT
public:
    // Gets the run's one record: it may take the output; `ended` then reports the run without it.
    using Completion = std::function<void(BatchRun&)>;
    // Takes one entry for the log (one line, or many at once).
    using Log = std::function<void(QString)>;

    explicit BatchRunner(QObject* parent = nullptr);
    ~BatchRunner() override;

    // Where the runs are logged; none: they are not.
    void setLog(Log log) { log_ = std::move(log); }

    // Starts the script named in `run` ("\gPush.bat"), its folder as the first argument and the
    // words of `run.argument` after it, and returns at once. A missing script is told with "msg006"
    // and nothing starts; nor does anything while a run is going (callers refuse first). True when
    // the run started.
    bool start(BatchRun run, Completion completion);
    // True from a start until its completion has returned.
    [[nodiscard]] bool running() const { return active_; }
    // The script of the run going; empty when none is.
    [[nodiscard]] QString currentScript() const { return currentScript_; }
    // The name of the file that runs for it ("gPush.sh"), as log lines name it; empty when none runs.
    [[nodiscard]] QString currentScriptFile() const;
    // Kills the running script with what it started and drops its completion.
    void stop();

    // The file that runs for a script name ("\gPush.bat"): the shell script beside the executable.
    [[nodiscard]] static QString scriptFile(const QString& script);

    // The line that begins a run's part of the log: the local date (the system's short format),
    // a blank and the time (its long format).
    [[nodiscard]] static QString dateTimeLine();

signals:
    // Right before the script starts.
    void starting(const BatchRun& run);
    // The script has ended (its output is all in the log) or was stopped; its completion comes
    // next, unless it was stopped.
    void scriptEnded();
    // The completion has run (`handled`: it returned normally) and the runner is idle again.
    void ended(const BatchRun& run, bool handled);

private:
    void complete(quint64 generation, const Completion& completion, BatchRun& run);
    void logLines(quint64 generation, QString lines);
    void restoreCursor();

    Log log_;
    bool active_ = false;
    bool cursorShown_ = false;
    quint64 generation_ = 0; // a completion of another generation is dropped
    QString currentScript_;
    QPointer<QThread> thread_;
};
