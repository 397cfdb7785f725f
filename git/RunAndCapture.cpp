/*
 * Runs a program to its end by spinning a local event loop that gathers its output and ends on
 * finish, on a failed start or at a deadline. The MainThreadGate wait is held only while the
 * program starts and the loop spins. runAndCapture is the short form that drops the ran flag.
 */
#include "git/RunAndCapture.h"

#include "core/AppErrors.h"
#include "core/Dialogs.h"
#include "core/MainThreadGate.h"
#include "core/TimerIntervals.h"
#include "core/Translations.h"
#include "widgets/WaitCursor.h"
#include "platform/Process.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

namespace {
// How long a stopped program may take to end by itself (git removes its lock files) before it is killed.
constexpr int stopGraceMs = 2000;
} // namespace

QStringList captureArguments(const QStringList& params)
{
    // The first parameter is always kept; with no parameters at all, value(0) still gives one
    // empty argument. For example, {"a", "", "c"} gives {"a", "c"}.
    QStringList args{params.value(0)};
    for (qsizetype i = 1; i < params.size(); ++i)
        if (!params.at(i).isEmpty())
            args.append(params.at(i));
    return args;
}

QString runAndCapture(const QString& exe, const QStringList& params, const QString& workDir)
{
    return runAndCaptureRun(exe, params, workDir).output;
}

CapturedRun runAndCaptureRun(const QString& exe, const QStringList& params, const QString& workDir,
                             const ChildVariables& variables)
{
    const WaitCursor cursor;
    const platform::ResolvedProgram program = platform::resolveProgram(exe);
    // Only scripts are checked beforehand; a missing program surfaces as FailedToStart.
    if (program.script && !QFileInfo(program.file).isFile()) {
        showMsg(trFmt(QStringLiteral("msg006"), {program.file}));
        return {};
    }

    QProcess process;
    platform::prepareChildProcess(process);
    if (!variables.isEmpty()) {
        QProcessEnvironment env = process.processEnvironment();
        for (const auto& [name, value] : variables) {
            if (value.isEmpty())
                env.remove(name);
            else
                env.insert(name, value);
        }
        process.setProcessEnvironment(env);
    }
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    QByteArray bytes;
    QEventLoop loop;
    bool startFailed = false;
    // Output is gathered as it arrives, so a full pipe cannot hold the child up.
    QObject::connect(&process, &QProcess::readyRead, &loop, [&] { bytes += process.readAll(); });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // Other errors are left to finished, which also ends the loop after a crash.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            startFailed = true;
            loop.quit();
        }
    });

    bool overran = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        overran = true;
        loop.quit();
    });
    {
        const MainThreadGate::Wait wait;
        process.start(program.program, program.leading + captureArguments(params));
        // A start that fails at once may already have reported its error; the loop runs only when
        // something can end it.
        if (!startFailed && process.state() != QProcess::NotRunning) {
            deadline.start(timerIntervals().capturedRunMs);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
    }
    if (startFailed)
        throw AppError(QStringLiteral("Cannot run ") + program.file + QStringLiteral(": ") + process.errorString());
    if (overran) {
        // With capturedRunMs at 90000, for example, the message below says 90 seconds.
        platform::endProcessTree(process, stopGraceMs);
        throw AppError(QStringLiteral("%1 had not ended after %2 seconds, so it was stopped; what it was to do may be "
                                      "done in part.")
                           .arg(program.file)
                           .arg(timerIntervals().capturedRunMs / 1000.0));
    }
    // Picks up output that arrived after the last readyRead.
    bytes += process.readAll();
    // Only this return sets ran; the missing-script return leaves it false.
    return {true, platform::joinCapturedLines(bytes)};
}
