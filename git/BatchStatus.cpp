/*
 * Keeps the bottom-bar text for a running script up to date: `started` records the script file and
 * the steady-clock start, shows the text at once rather than after one timer interval, then starts
 * the timer; each timeout renews the text; `ended` stops the timer, clears the file and empties
 * the bar.
 */
#include "git/BatchStatus.h"

#include "core/AppException.h"
#include "core/TimerIntervals.h"
#include "core/Translations.h"
#include "platform/Clock.h"

BatchStatus::BatchStatus(Show show, QObject* parent) : QObject(parent), show_(std::move(show))
{
    timer_.setParent(this); // found among the window's timers
    timer_.setObjectName(QStringLiteral("batchStatusTimer"));
    timer_.setInterval(timerIntervals().batchStatusMs);
    connect(&timer_, &QTimer::timeout, this, [this] { guarded([this] { renew(); }); });
}

void BatchStatus::started(const QString& scriptFile)
{
    file_ = scriptFile;
    startedMs_ = platform::clock().steadyMs();
    renew();
    timer_.start();
}

void BatchStatus::ended()
{
    timer_.stop();
    file_.clear();
    show_(QString());
}

QString BatchStatus::text(const QString& scriptFile, qint64 elapsedMs)
{
    // A negative elapsed time counts as zero; 3905000 ms gives 3905 s, hours 1, so "1:05:05",
    // while 65000 ms gives "1:05".
    const qint64 seconds = qMax<qint64>(0, elapsedMs) / 1000;
    const qint64 hours = seconds / 3600;
    const QLatin1Char zero('0');
    const QString elapsed = hours > 0
        ? QStringLiteral("%1:%2:%3").arg(hours).arg(seconds / 60 % 60, 2, 10, zero).arg(seconds % 60, 2, 10, zero)
        : QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, zero);
    return trFmt(QStringLiteral("msg740"), {scriptFile, elapsed});
}

void BatchStatus::renew()
{
    // Once `ended` has cleared the file, a late timeout shows nothing.
    if (!file_.isEmpty())
        show_(text(file_, platform::clock().steadyMs() - startedMs_));
}
