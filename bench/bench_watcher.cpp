// A storm of changes below a watched folder, seen at once by this client's directory watcher and
// by `inotifywait -mr` (Debian's inotify-tools): what each delivers against what it should, how
// long after the storm the last delivery comes, and the processor time each spends.
//   bench_watcher [files] [folders] [rounds]    (defaults: 10000 files across 100 folders, 5 rounds)
#include "watcher/DirectoryWatcherBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Time a thread has run, from the scheduler's own account.
qint64 cpuNs(const QString& schedstat)
{
    QFile file(schedstat);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().split(' ').value(0).trimmed().toLongLong();
}

QStringList ownThreads()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

qint64 cpuOfThreads(const QStringList& tids)
{
    qint64 total = 0;
    for (const QString& tid : tids)
        total += cpuNs(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
    return total;
}

// Runs the event loop until `done` answers true or `timeoutMs` passed; false on time-out.
bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

bool touch(const QString& path, const QByteArray& content, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    return file.open(mode) && file.write(content) == content.size();
}

// What the client's watcher delivered, kept as it came: the client's own callback does no more than
// hand the event over either, so the watcher's figures are not the bookkeeping's.
struct OwnCounts {
    std::mutex mutex;
    std::vector<std::pair<QString, TDirectoryEventType>> events;
    QSet<QString> sentinels;
    std::atomic<qint64> lastStormNs = 0;
};

// What inotifywait printed.
struct ToolCounts {
    int create = 0;
    int modify = 0;
    int closeWrite = 0;
    int remove = 0;
    bool overflow = false;
    QSet<QString> sentinels;
    qint64 lastStormNs = 0;
    QByteArray partial;
};

QString cell(int delivered, int expected)
{
    return QStringLiteral("%1 / %2").arg(delivered).arg(expected);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int folders = argc > 2 ? QByteArray(argv[2]).toInt() : 100;
    const int rounds = qMax(1, argc > 3 ? QByteArray(argv[3]).toInt() : 5);
    QTextStream out(stdout);

    const QString tool = QStandardPaths::findExecutable(QStringLiteral("inotifywait"));
    if (tool.isEmpty()) {
        out << "inotifywait is not installed (Debian package inotify-tools); it is the reference.\n";
        return 2;
    }
    QTemporaryDir temp;
    const QString root = temp.path() + QLatin1Char('/');
    QStringList folderNames;
    for (int i = 0; i < folders; ++i) {
        folderNames << QStringLiteral("d%1/").arg(i, 3, 10, QLatin1Char('0'));
        QDir().mkpath(root + folderNames.last());
    }

    // The reference, asked for the same kinds of change as the watcher uses.
    QProcess reference;
    const QStringList toolArgs{QStringLiteral("-mr"), QStringLiteral("--format"), QStringLiteral("%e %w%f"),
                               QStringLiteral("-e"), QStringLiteral("create"), QStringLiteral("-e"),
                               QStringLiteral("delete"), QStringLiteral("-e"), QStringLiteral("modify"),
                               QStringLiteral("-e"), QStringLiteral("close_write"), QStringLiteral("-e"),
                               QStringLiteral("moved_from"), QStringLiteral("-e"), QStringLiteral("moved_to"), root};
    ToolCounts toolCounts;
    QByteArray toolErrors;
    QObject::connect(&reference, &QProcess::readyReadStandardError, [&] { toolErrors += reference.readAllStandardError(); });
    QObject::connect(&reference, &QProcess::readyReadStandardOutput, [&] {
        QByteArray bytes = toolCounts.partial + reference.readAllStandardOutput();
        const int end = bytes.lastIndexOf('\n');
        toolCounts.partial = bytes.mid(end + 1);
        bytes.truncate(end + 1);
        const qint64 now = nowNs();
        for (const QByteArray& line : bytes.split('\n')) {
            if (line.isEmpty())
                continue;
            const QByteArray events = line.left(line.indexOf(' '));
            const QString path = QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
            if (events.contains("Q_OVERFLOW"))
                toolCounts.overflow = true;
            if (path.contains(QLatin1String("sentinel-"))) {
                toolCounts.sentinels.insert(path);
                continue;
            }
            if (!path.contains(QLatin1String("storm-")))
                continue;
            toolCounts.lastStormNs = now;
            for (const QByteArray& event : events.split(',')) {
                if (event == "CREATE")
                    ++toolCounts.create;
                else if (event == "MODIFY")
                    ++toolCounts.modify;
                else if (event == "CLOSE_WRITE")
                    ++toolCounts.closeWrite;
                else if (event == "DELETE")
                    ++toolCounts.remove;
            }
        }
    });
    reference.start(tool, toolArgs);
    if (!reference.waitForStarted() || !waitUntil([&] { return toolErrors.contains("Watches established"); }, 30000)) {
        out << "inotifywait did not start: " << toolErrors << "\n";
        return 2;
    }

    // The client's watcher, as the main window builds it.
    OwnCounts own;
    std::atomic<int> ownOverflows = 0;
    own.events.reserve(std::size_t(8 * files));
    const QStringList threadsBefore = ownThreads();
    IDirectoryWatcherPtr watcher =
        TDirectoryWatcherBuilder::New()
            ->WatchDirectory(root)
            .Recursively(true)
            .SkipFoldersNamed({QStringLiteral(".git")})
            .OnChangeTrigger([&own](const QString& path, TDirectoryEventType type) {
                std::lock_guard guard(own.mutex);
                if (path.contains(QLatin1String("sentinel-"))) {
                    if (type == detAdded)
                        own.sentinels.insert(path);
                    return;
                }
                own.lastStormNs = nowNs();
                own.events.emplace_back(path, type);
            })
            .OnOverflow([&ownOverflows](const QString&) { ++ownOverflows; })
            .Build();
    watcher->Start();

    // Both ready: a sentinel in the last folder reached both (the watcher walks the tree on its
    // own thread first).
    int sentinelCount = 0;
    const auto sentinelSeen = [&](const QString& folder, int timeoutMs) {
        QString path;
        QElapsedTimer sinceLast;
        const auto seen = [&] {
            if (path.isEmpty() || sinceLast.elapsed() > 250) {
                path = root + folder + QStringLiteral("sentinel-%1").arg(++sentinelCount);
                touch(path, QByteArray());
                sinceLast.start();
            }
            std::lock_guard guard(own.mutex);
            return own.sentinels.contains(path) && toolCounts.sentinels.contains(path);
        };
        return waitUntil(seen, timeoutMs);
    };
    if (!sentinelSeen(folderNames.last(), 30000)) {
        out << "The watchers did not get ready.\n";
        return 2;
    }
    QStringList watcherThreads = ownThreads();
    for (const QString& tid : threadsBefore)
        watcherThreads.removeAll(tid);
    const QString toolStat = QStringLiteral("/proc/%1/schedstat").arg(reference.processId());
    const auto ms = [](qint64 ns) { return QString::number(double(ns) / 1e6, 'f', 1); };
    const auto row = [&out](const QString& what, const QString& mine, const QString& theirs) {
        out << what.leftJustified(40) << mine.leftJustified(24) << theirs << "\n";
    };
    out << "Storm: " << files << " files across " << folders << " folders, each created with content, appended to"
        << " and removed; " << rounds << " rounds, both watching all the time\n";
    out << "Reference: inotifywait " << toolArgs.join(QLatin1Char(' ')) << "\n";
    out << "This watcher: recursive, as the client starts it; " << watcherThreads.size() << " threads measured\n";

    // Nothing changes for a second: neither should spend anything.
    const qint64 idleOwnBefore = cpuOfThreads(watcherThreads);
    const qint64 idleToolBefore = cpuNs(toolStat);
    (void)waitUntil([] { return false; }, 1000);
    out << "Idle for 1 s, processor time (ms): this watcher " << ms(cpuOfThreads(watcherThreads) - idleOwnBefore)
        << ", inotifywait " << ms(cpuNs(toolStat) - idleToolBefore) << "\n";

    std::vector<double> ratios;
    bool allDelivered = true;
    for (int round = 1; round <= rounds; ++round) {
        {
            std::lock_guard guard(own.mutex);
            own.events.clear();
        }
        const int overflowsBefore = ownOverflows;
        const ToolCounts toolBefore = toolCounts;
        const qint64 ownCpuBefore = cpuOfThreads(watcherThreads);
        const qint64 toolCpuBefore = cpuNs(toolStat);

        // The storm, on a thread of its own so this one keeps reading the reference's output.
        std::atomic<qint64> stormEndNs = 0;
        const qint64 stormStartNs = nowNs();
        std::thread storm([&] {
            const auto name = [&](int i) {
                return root + folderNames[i % folders] + QStringLiteral("storm-%1").arg(i, 5, 10, QLatin1Char('0'));
            };
            for (int i = 0; i < files; ++i)
                touch(name(i), QByteArrayLiteral("first line\n"));
            for (int i = 0; i < files; ++i)
                touch(name(i), QByteArrayLiteral("second line\n"), QIODevice::Append);
            for (int i = 0; i < files; ++i)
                QFile::remove(name(i));
            stormEndNs = nowNs();
        });
        waitUntil([&] { return stormEndNs.load() != 0; }, 600000);
        storm.join();
        // Everything queued before a final sentinel has been delivered once it arrives.
        const bool settled = sentinelSeen(QString(), 120000);
        const qint64 ownCpu = cpuOfThreads(watcherThreads) - ownCpuBefore;
        const qint64 toolCpu = cpuNs(toolStat) - toolCpuBefore;

        std::lock_guard guard(own.mutex);
        int added = 0;
        int removed = 0;
        int modified = 0;
        QSet<QString> modifiedFiles;
        for (const auto& [path, type] : own.events) {
            if (type == detAdded)
                ++added;
            else if (type == detRemoved)
                ++removed;
            else {
                ++modified;
                modifiedFiles.insert(path);
            }
        }
        const bool delivered = added == files && removed == files && modifiedFiles.size() == files;
        allDelivered = allDelivered && delivered;
        const double ratio = toolCpu > 0 ? double(ownCpu) / double(toolCpu) : 0.0;
        ratios.push_back(ratio);

        out << "\nRound " << round << " (storm " << ms(stormEndNs - stormStartNs) << " ms)\n";
        row(QString(), QStringLiteral("this watcher"), QStringLiteral("inotifywait -mr"));
        row(QStringLiteral("files added / CREATE"), cell(added, files), cell(toolCounts.create - toolBefore.create, files));
        row(QStringLiteral("files modified / CLOSE_WRITE"), cell(int(modifiedFiles.size()), files),
            cell(toolCounts.closeWrite - toolBefore.closeWrite, 2 * files));
        row(QStringLiteral("modified events / MODIFY"), QString::number(modified) + QStringLiteral(" (per period)"),
            cell(toolCounts.modify - toolBefore.modify, 2 * files));
        row(QStringLiteral("files removed / DELETE"), cell(removed, files), cell(toolCounts.remove - toolBefore.remove, files));
        row(QStringLiteral("changes lost (overflow)"),
            ownOverflows != overflowsBefore ? QStringLiteral("yes") : settled ? QStringLiteral("no") : QStringLiteral("did not settle"),
            toolCounts.overflow ? QStringLiteral("yes") : QStringLiteral("no"));
        row(QStringLiteral("storm end to last delivery (ms)"), ms(own.lastStormNs - stormEndNs),
            ms(toolCounts.lastStormNs - stormEndNs));
        row(QStringLiteral("processor time (ms)"), ms(ownCpu), ms(toolCpu));
        out << "processor time ratio: " << QString::number(ratio, 'f', 2) << "; every event delivered: "
            << (delivered ? "yes" : "no") << "\n";
        out.flush();
    }
    // Reads: a program reading every file under the folder, as a search or a build does. The watcher
    // listens for opens and closes too (to tell a file merely opened from one changed), so the
    // kernel queues an event for each; none may be reported, and the watcher's time is set beside
    // that of inotifywait asked for the same kinds of event, and the reader's own time with the
    // watchers and without.
    const QStringList readNames = [&] {
        QStringList names;
        for (int i = 0; i < files; ++i)
            names << root + folderNames[i % folders] + QStringLiteral("read-%1").arg(i, 5, 10, QLatin1Char('0'));
        return names;
    }();
    for (const QString& name : readNames)
        touch(name, QByteArray(4096, 'r'));
    (void)sentinelSeen(QString(), 120000);
    QProcess opens;
    QByteArray opensErrors;
    std::atomic<qint64> opensLines = 0;
    QObject::connect(&opens, &QProcess::readyReadStandardError, [&] { opensErrors += opens.readAllStandardError(); });
    QObject::connect(&opens, &QProcess::readyReadStandardOutput, [&] { opensLines += opens.readAllStandardOutput().count('\n'); });
    QStringList opensArgs = toolArgs;
    opensArgs.removeLast();
    opensArgs << QStringLiteral("-e") << QStringLiteral("open") << QStringLiteral("-e") << QStringLiteral("close_nowrite")
              << QStringLiteral("-e") << QStringLiteral("attrib") << root;
    opens.start(tool, opensArgs);
    const bool opensReady = opens.waitForStarted() && waitUntil([&] { return opensErrors.contains("Watches established"); }, 30000);
    const QString opensStat = QStringLiteral("/proc/%1/schedstat").arg(opens.processId());
    const auto readAll = [&] {
        qint64 readerCpu = 0;
        std::thread reader([&] {
            for (int pass = 0; pass < 3; ++pass)
                for (const QString& name : readNames) {
                    QFile file(name);
                    if (file.open(QIODevice::ReadOnly))
                        (void)file.readAll();
                }
            readerCpu = cpuNs(QStringLiteral("/proc/thread-self/schedstat"));
        });
        waitUntil([&] { return readerCpu != 0; }, 600000);
        reader.join();
        return readerCpu;
    };
    out << "\nReads: " << files << " files of 4 kB read three times over; reference: inotifywait " << opensArgs.join(QLatin1Char(' '))
        << (opensReady ? "" : " (did not start)") << "\n";
    row(QString(), QStringLiteral("this watcher"), QStringLiteral("inotifywait, opens too"));
    QList<double> readerWith;
    int readsReported = 0;
    for (int round = 1; round <= rounds; ++round) {
        int eventsBefore = 0;
        {
            std::lock_guard guard(own.mutex);
            eventsBefore = int(own.events.size());
        }
        const qint64 linesBefore = opensLines;
        const qint64 ownCpuBefore = cpuOfThreads(watcherThreads);
        const qint64 opensCpuBefore = cpuNs(opensStat);
        readerWith << double(readAll());
        (void)sentinelSeen(QString(), 120000);
        int reported = 0;
        {
            std::lock_guard guard(own.mutex);
            reported = int(own.events.size()) - eventsBefore;
        }
        readsReported += reported;
        row(QStringLiteral("round %1: changes reported / lines").arg(round), QString::number(reported),
            QString::number(opensLines - linesBefore));
        row(QStringLiteral("round %1: processor time (ms)").arg(round), ms(cpuOfThreads(watcherThreads) - ownCpuBefore),
            ms(cpuNs(opensStat) - opensCpuBefore));
        out.flush();
    }
    opens.kill();
    opens.waitForFinished();
    const auto readRounds = [&] {
        QList<double> times;
        for (int round = 1; round <= rounds; ++round)
            times << double(readAll());
        return times;
    };
    // The reader again with this watcher alone (the first reference does not ask for opens).
    const QList<double> readerOwn = readRounds();
    watcher.reset();
    reference.kill();
    reference.waitForFinished();
    const QList<double> readerWithout = readRounds();
    const auto spread = [&ms](QList<double> values) {
        std::sort(values.begin(), values.end());
        return ms(qint64(values.first())) + QStringLiteral(" / ") + ms(qint64(values[values.size() / 2])) + QStringLiteral(" / ")
            + ms(qint64(values.last()));
    };
    out << "The reader's processor time (ms, min / median / max): with both watching " << spread(readerWith)
        << ", with this watcher alone " << spread(readerOwn) << ", with nothing watching " << spread(readerWithout) << "\n";

    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    out << "\nProcessor time ratio (this watcher / inotifywait), median of " << rounds << " rounds: "
        << QString::number(sorted[sorted.size() / 2], 'f', 2) << " (aim: at most 1.50); every event delivered in every round: "
        << (allDelivered ? "yes" : "no") << "\n";
    // Events lost, or reads taken for changes: the work was not done as it must be.
    return allDelivered && readsReported == 0 ? 0 : 1;
}
