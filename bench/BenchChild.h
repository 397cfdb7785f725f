#pragma once
// A round of a benchmark in a process of its own, so that what it measures (its peak memory above
// all) is its own: the benchmark starts itself again with the round's arguments, and the child
// hands its figures back as the last line it prints.
#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QStringList>

#include <cstdio>

namespace bench {

// The child's side: its figures, as the last line of its output.
inline void reportToParent(const QList<double>& figures)
{
    for (qsizetype i = 0; i < figures.size(); ++i)
        std::printf(i + 1 < figures.size() ? "%.3f " : "%.3f\n", figures[i]);
    std::fflush(stdout);
}

// This benchmark run again with `arguments`, its errors passed on: the `count` figures it reported;
// none when it failed or reported another number of them.
[[nodiscard]] inline QList<double> runInChild(const QStringList& arguments, qsizetype count)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    process.waitForFinished(-1);
    const QList<QByteArray> parts = process.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || parts.size() != count)
        return {};
    QList<double> figures;
    for (const QByteArray& part : parts)
        figures.append(part.toDouble());
    return figures;
}

} // namespace bench
