#pragma once
// Figures of a benchmark: each measure collects one value per round, and a row prints its minimum,
// median and maximum beside those of its reference and of their ratio, so that a noisy machine
// shows as a spread instead of hiding in one number.
#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace bench {

struct Spread {
    double min = 0, median = 0, max = 0;
};

inline Spread spreadOf(QList<double> values)
{
    if (values.isEmpty())
        return {};
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.first(), median, values.last()};
}

// One value per round of a measure and of its reference, taken in turns.
struct Paired {
    QList<double> measured;
    QList<double> reference;
    void add(double value, double referenceValue)
    {
        measured.append(value);
        reference.append(referenceValue);
    }
    [[nodiscard]] QList<double> ratios() const
    {
        QList<double> r;
        for (qsizetype i = 0; i < measured.size(); ++i)
            r.append(reference[i] != 0 ? measured[i] / reference[i] : 0);
        return r;
    }
};

inline void printHeader(const char* unit)
{
    std::printf("%-44s %-28s %-28s %s\n", "", "measured (min/median/max)", "reference (min/median/max)",
                "ratio (min/median/max)");
    std::printf("%-44s %-28s %-28s\n", "", unit, unit);
}

inline QString triple(const Spread& s, int decimals)
{
    return QStringLiteral("%1 / %2 / %3").arg(s.min, 0, 'f', decimals).arg(s.median, 0, 'f', decimals).arg(s.max, 0, 'f', decimals);
}

inline void printRow(const QString& label, const Paired& p, int decimals = 1)
{
    std::printf("%-44s %-28s %-28s %s\n", qPrintable(label), qPrintable(triple(spreadOf(p.measured), decimals)),
                qPrintable(triple(spreadOf(p.reference), decimals)), qPrintable(triple(spreadOf(p.ratios()), 3)));
    std::fflush(stdout);
}

// A row of one measure that has no reference: its minimum, median and maximum.
inline void printSpread(const char* label, const QList<double>& values, int decimals)
{
    std::printf("%-44s %s\n", label, qPrintable(triple(spreadOf(values), decimals)));
}

// Waits in the event loop (the thread sleeps between wake-ups) until `done` holds or `timeoutMs`
// have passed; `done` is looked at every `everyMs`. False on time-out.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs, int everyMs = 5)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(everyMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return done();
}

// A value of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when it cannot be read.
inline qint64 statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts a new peak: the kernel's high-water mark of the resident set goes back to the current size.
inline void resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

// How much the peak of the resident set grows from its making on over what the process held then.
class PeakGrowth {
public:
    PeakGrowth()
    {
        resetPeak();
        beforeKb_ = statusKb("VmRSS");
    }
    [[nodiscard]] double mb() const { return (statusKb("VmHWM") - beforeKb_) / 1024.0; }

private:
    qint64 beforeKb_ = -1;
};

// The peak memory `/usr/bin/time -f %M` printed last on the standard error it is given, in MB.
[[nodiscard]] inline double timePeakMb(const QByteArray& standardError)
{
    return standardError.trimmed().split('\n').last().trimmed().toLongLong() / 1024.0;
}

} // namespace bench
