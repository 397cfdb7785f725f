// A storm of changes below a watched folder, seen at once by this client's directory watcher (in a
// process of its own, as the client starts it) and by `inotifywait -mr` (Debian's inotify-tools)
// asked for the same kinds of change: what each delivers against what it should, how long after the
// storm the last delivery comes, and the processor time (user and system) each process spends.
//   bench_watcher [files] [folders] [rounds]    (defaults: 10000 files across 100 folders, 20 rounds)
// Exits with 1 when the watcher's delivery was incomplete in any round. Run it beside a load (for
// example `stress-ng --cpu 8`) to see it on a busy machine.
#include "bench/BenchFigures.h"
#include "watcher/DirectoryWatcherBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace {

qint64 nowNs()
{
    // The monotonic clock is one for every process of the machine.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The processor time (user and system) of every thread of a process, from the scheduler's account.
qint64 processCpuNs(qint64 pid)
{
    qint64 total = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + QLatin1Char('/') + tid + QStringLiteral("/schedstat"));
        if (file.open(QIODevice::ReadOnly))
            total += file.readAll().split(' ').value(0).trimmed().toLongLong();
    }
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

bool isStorm(const QString& path)
{
    return path.contains(QLatin1String("storm-"));
}

bool isSentinel(const QString& path)
{
    return path.contains(QLatin1String("sentinel-"));
}

// What one side delivered since the round began.
struct Delivered {
    int added = 0;
    int removed = 0;
    int modifiedFiles = 0;  // files with at least one modification
    int modifiedEvents = 0; // the watcher: per delivery period; inotifywait: MODIFY
    int closeWrite = 0;     // inotifywait only
    int other = 0;          // neither storm nor sentinel: the reads must give none
    int overflows = 0;
    qint64 lastStormNs = 0;
};

// The watcher's side: the client's watcher in this process, counting what it delivers. Its
// callback does no more than the client's (which hands each event to the main thread): a few
// counters under a lock. It prints one line per sentinel it sees, with the counts so far, and starts
// counting anew on "reset" from the standard input.
int runWatcher(const QString& root)
{
    std::mutex mutex;
    Delivered counts;
    QSet<QString> modified;
    const auto print = [](const QByteArray& line) {
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
        std::fflush(stdout);
    };
    IDirectoryWatcherPtr watcher = TDirectoryWatcherBuilder::New()
                                       ->WatchDirectory(root)
                                       .Recursively(true)
                                       .SkipFoldersNamed({QStringLiteral(".git")})
                                       .OnChangeTrigger([&](const QString& path, TDirectoryEventType type) {
                                           std::lock_guard guard(mutex);
                                           if (isSentinel(path)) {
                                               if (type == detAdded)
                                                   print(QStringLiteral("sentinel %2 %3 %4 %5 %6 %7 %8 %1\n")
                                                             .arg(path)
                                                             .arg(counts.added)
                                                             .arg(counts.removed)
                                                             .arg(modified.size())
                                                             .arg(counts.modifiedEvents)
                                                             .arg(counts.other)
                                                             .arg(counts.overflows)
                                                             .arg(counts.lastStormNs)
                                                             .toUtf8());
                                               return;
                                           }
                                           if (!isStorm(path)) {
                                               ++counts.other;
                                               return;
                                           }
                                           counts.lastStormNs = nowNs();
                                           if (type == detAdded)
                                               ++counts.added;
                                           else if (type == detRemoved)
                                               ++counts.removed;
                                           else {
                                               ++counts.modifiedEvents;
                                               modified.insert(path);
                                           }
                                       })
                                       .OnOverflow([&](const QString&) {
                                           std::lock_guard guard(mutex);
                                           ++counts.overflows;
                                       })
                                       .Build();
    watcher->Start();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QCoreApplication::quit(); // the benchmark is over
            return;
        }
        std::lock_guard guard(mutex);
        counts = Delivered{};
        modified.clear();
        print("reset\n");
    });
    return QCoreApplication::exec();
}

// The lines `output` completes, after what the last call left in `partial`; what follows the last
// line break waits there for the next call.
QList<QByteArray> wholeLines(QByteArray& partial, const QByteArray& output)
{
    QByteArray bytes = partial + output;
    const qsizetype end = bytes.lastIndexOf('\n');
    partial = bytes.mid(end + 1);
    bytes.truncate(end + 1);
    return bytes.split('\n');
}

// inotifywait's side: its output, parsed as it comes.
struct ToolOutput {
    Delivered counts;
    QSet<QString> modified;
    QSet<QString> sentinels;
    QByteArray partial;

    void take(const QByteArray& output)
    {
        const QList<QByteArray> lines = wholeLines(partial, output);
        const qint64 now = nowNs();
        for (const QByteArray& line : lines) {
            if (line.isEmpty())
                continue;
            const QByteArray events = line.left(line.indexOf(' '));
            const QString path = QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
            if (events.contains("Q_OVERFLOW"))
                ++counts.overflows;
            if (isSentinel(path)) {
                sentinels.insert(path);
                continue;
            }
            if (!isStorm(path)) {
                ++counts.other;
                continue;
            }
            counts.lastStormNs = now;
            for (const QByteArray& event : events.split(',')) {
                if (event == "CREATE")
                    ++counts.added;
                else if (event == "MODIFY") {
                    ++counts.modifiedEvents;
                    modified.insert(path);
                } else if (event == "CLOSE_WRITE")
                    ++counts.closeWrite;
                else if (event == "DELETE")
                    ++counts.removed;
            }
        }
        counts.modifiedFiles = int(modified.size());
    }
    void reset()
    {
        counts = Delivered{};
        modified.clear();
    }
};

// The watcher process's side, as its lines tell it.
struct WatcherOutput {
    QSet<QString> sentinels;
    Delivered counts; // as of the last sentinel
    int resets = 0;
    QByteArray partial;

    void take(const QByteArray& output)
    {
        for (const QByteArray& line : wholeLines(partial, output)) {
            if (line == "reset") {
                ++resets;
                continue;
            }
            // "sentinel", seven counts, the path (which may hold blanks).
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() < 9 || fields[0] != "sentinel")
                continue;
            counts.added = fields[1].toInt();
            counts.removed = fields[2].toInt();
            counts.modifiedFiles = fields[3].toInt();
            counts.modifiedEvents = fields[4].toInt();
            counts.other = fields[5].toInt();
            counts.overflows = fields[6].toInt();
            counts.lastStormNs = fields[7].toLongLong();
            sentinels.insert(QString::fromUtf8(fields.mid(8).join(' ')));
        }
    }
};

QString cell(int delivered, int expected)
{
    return QStringLiteral("%1 / %2").arg(delivered).arg(expected);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--watch")
        return runWatcher(QString::fromLocal8Bit(argv[2]));
    const int files = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int folders = argc > 2 ? QByteArray(argv[2]).toInt() : 100;
    const int rounds = qMax(1, argc > 3 ? QByteArray(argv[3]).toInt() : 20);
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

    // The reference, asked for the kinds of change the watcher asks the system for.
    QProcess reference;
    QStringList toolArgs{QStringLiteral("-mr"), QStringLiteral("--format"), QStringLiteral("%e %w%f")};
    for (const char* kind : {"create", "delete", "modify", "close_write", "moved_from", "moved_to", "attrib"})
        toolArgs << QStringLiteral("-e") << QString::fromLatin1(kind);
    toolArgs << root;
    ToolOutput toolOutput;
    QByteArray toolErrors;
    QObject::connect(&reference, &QProcess::readyReadStandardError, [&] { toolErrors += reference.readAllStandardError(); });
    QObject::connect(&reference, &QProcess::readyReadStandardOutput,
                     [&] { toolOutput.take(reference.readAllStandardOutput()); });
    reference.start(tool, toolArgs);
    if (!reference.waitForStarted() || !waitUntil([&] { return toolErrors.contains("Watches established"); }, 30000)) {
        out << "inotifywait did not start: " << toolErrors << "\n";
        return 2;
    }

    // The client's watcher, in a process of its own.
    QProcess watcher;
    WatcherOutput watcherOutput;
    watcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&watcher, &QProcess::readyReadStandardOutput,
                     [&] { watcherOutput.take(watcher.readAllStandardOutput()); });
    watcher.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--watch"), root});
    if (!watcher.waitForStarted()) {
        out << "The watcher's process did not start.\n";
        return 2;
    }

    // Both have seen everything so far once a sentinel reached both; the watcher walks the tree on
    // its own thread first, so a new sentinel follows every quarter second.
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
            return watcherOutput.sentinels.contains(path) && toolOutput.sentinels.contains(path);
        };
        return waitUntil(seen, timeoutMs);
    };
    if (!sentinelSeen(folderNames.last(), 30000)) {
        out << "The watchers did not get ready.\n";
        return 2;
    }
    const auto resetCounts = [&] {
        const int before = watcherOutput.resets;
        watcher.write("reset\n");
        toolOutput.reset();
        return waitUntil([&] { return watcherOutput.resets > before; }, 30000);
    };
    const auto ms = [](qint64 ns) { return QString::number(double(ns) / 1e6, 'f', 1); };
    const auto row = [&out](const QString& what, const QString& mine, const QString& theirs) {
        out << what.leftJustified(40) << mine.leftJustified(24) << theirs << "\n";
    };
    out << "Storm: " << files << " files across " << folders << " folders, each created with content, appended to"
        << " and removed; " << rounds << " rounds, both watching all the time\n";
    out << "Reference: inotifywait " << toolArgs.join(QLatin1Char(' ')) << "\n";
    out << "This watcher: recursive, as the client starts it, in a process of its own\n";
    out << "Processor time: user and system, of every thread of each process\n";

    // Nothing changes for a second: neither should spend anything.
    const qint64 idleOwnBefore = processCpuNs(watcher.processId());
    const qint64 idleToolBefore = processCpuNs(reference.processId());
    (void)waitUntil([] { return false; }, 1000);
    out << "Idle for 1 s, processor time (ms): this watcher " << ms(processCpuNs(watcher.processId()) - idleOwnBefore)
        << ", inotifywait " << ms(processCpuNs(reference.processId()) - idleToolBefore) << "\n";

    bench::Paired cpu;        // the rounds both delivered whole
    bench::Paired cpuOwnWhole; // the rounds this watcher delivered whole
    int complete = 0;          // by this watcher
    int compared = 0;          // by both
    for (int round = 1; round <= rounds; ++round) {
        if (!resetCounts()) {
            out << "The watcher's process did not answer.\n";
            return 2;
        }
        const qint64 ownCpuBefore = processCpuNs(watcher.processId());
        const qint64 toolCpuBefore = processCpuNs(reference.processId());

        // The storm, on a thread of its own so this one keeps reading both outputs.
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
        const qint64 ownCpu = processCpuNs(watcher.processId()) - ownCpuBefore;
        const qint64 toolCpu = processCpuNs(reference.processId()) - toolCpuBefore;
        const Delivered& own = watcherOutput.counts;
        const Delivered& theirs = toolOutput.counts;
        const bool delivered = settled && own.added == files && own.removed == files && own.modifiedFiles == files
                               && own.overflows == 0;
        const bool referenceDelivered = theirs.added == files && theirs.removed == files
                                        && theirs.closeWrite == 2 * files && theirs.overflows == 0;

        out << "\nRound " << round << " (storm " << ms(stormEndNs - stormStartNs) << " ms)\n";
        row(QString(), QStringLiteral("this watcher"), QStringLiteral("inotifywait -mr"));
        row(QStringLiteral("files added / CREATE"), cell(own.added, files), cell(theirs.added, files));
        row(QStringLiteral("files modified / CLOSE_WRITE"), cell(own.modifiedFiles, files),
            cell(theirs.closeWrite, 2 * files));
        row(QStringLiteral("modified events / MODIFY"), QString::number(own.modifiedEvents) + QStringLiteral(" (per period)"),
            cell(theirs.modifiedEvents, 2 * files));
        row(QStringLiteral("files removed / DELETE"), cell(own.removed, files), cell(theirs.removed, files));
        row(QStringLiteral("changes lost (overflow)"),
            own.overflows ? QStringLiteral("yes, the tree walked again") : settled ? QStringLiteral("no") : QStringLiteral("did not settle"),
            theirs.overflows ? QStringLiteral("yes") : QStringLiteral("no"));
        row(QStringLiteral("storm end to last delivery (ms)"), ms(own.lastStormNs - stormEndNs),
            ms(theirs.lastStormNs - stormEndNs));
        row(QStringLiteral("processor time (ms)"), ms(ownCpu), ms(toolCpu));
        // A ratio only for a round this watcher delivered whole; where inotifywait lost events it
        // handled fewer, and the ratio is said to be against less work.
        complete += delivered ? 1 : 0;
        if (delivered && toolCpu > 0) {
            cpuOwnWhole.add(double(ownCpu) / 1e6, double(toolCpu) / 1e6);
            if (referenceDelivered) {
                ++compared;
                cpu.add(double(ownCpu) / 1e6, double(toolCpu) / 1e6);
            }
            out << "processor time ratio: " << QString::number(double(ownCpu) / double(toolCpu), 'f', 2)
                << (referenceDelivered ? "" : " (inotifywait lost events, so it did less)") << "\n";
        } else {
            out << "INCOMPLETE: this watcher did not deliver every event"
                << (referenceDelivered ? "" : "; inotifywait lost events too") << "; no ratio\n";
        }
        out.flush();
    }

    // Reads: a program reading every file under the folder, as a search or a build does. Nothing
    // may be reported, and reading asks no event of the system.
    const QStringList readNames = [&] {
        QStringList names;
        for (int i = 0; i < files; ++i)
            names << root + folderNames[i % folders] + QStringLiteral("read-%1").arg(i, 5, 10, QLatin1Char('0'));
        return names;
    }();
    for (const QString& name : readNames)
        touch(name, QByteArray(4096, 'r'));
    (void)sentinelSeen(QString(), 120000);
    const auto readAll = [&] {
        qint64 readerCpu = 0;
        std::thread reader([&] {
            for (int pass = 0; pass < 3; ++pass)
                for (const QString& name : readNames) {
                    QFile file(name);
                    if (file.open(QIODevice::ReadOnly))
                        (void)file.readAll();
                }
            QFile schedstat(QStringLiteral("/proc/thread-self/schedstat"));
            readerCpu = schedstat.open(QIODevice::ReadOnly) ? schedstat.readAll().split(' ').value(0).toLongLong() : 1;
        });
        waitUntil([&] { return readerCpu != 0; }, 600000);
        reader.join();
        return double(readerCpu) / 1e6;
    };
    const int readRounds = qMin(rounds, 5);
    out << "\nReads: " << files << " files of 4 kB read three times over, " << readRounds << " rounds\n";
    row(QString(), QStringLiteral("this watcher"), QStringLiteral("inotifywait -mr"));
    bool readsQuiet = true;
    QList<double> readerWith;
    for (int round = 1; round <= readRounds; ++round) {
        (void)resetCounts();
        const qint64 ownCpuBefore = processCpuNs(watcher.processId());
        const qint64 toolCpuBefore = processCpuNs(reference.processId());
        readerWith << readAll();
        (void)sentinelSeen(QString(), 120000);
        readsQuiet = readsQuiet && watcherOutput.counts.other == 0;
        row(QStringLiteral("round %1: changes reported / lines").arg(round), QString::number(watcherOutput.counts.other),
            QString::number(toolOutput.counts.other));
        row(QStringLiteral("round %1: processor time (ms)").arg(round),
            ms(processCpuNs(watcher.processId()) - ownCpuBefore), ms(processCpuNs(reference.processId()) - toolCpuBefore));
        out.flush();
    }
    watcher.closeWriteChannel();
    if (!watcher.waitForFinished(10000))
        watcher.kill();
    reference.kill();
    reference.waitForFinished();
    QList<double> readerWithout;
    for (int round = 1; round <= readRounds; ++round)
        readerWithout << readAll();
    const auto spread = [](const QList<double>& values) { return bench::triple(bench::spreadOf(values), 1); };
    out << "The reader's processor time (ms, min / median / max): with both watching " << spread(readerWith)
        << ", with nothing watching " << spread(readerWithout) << "\n";

    out << "\nRounds in which this watcher delivered every event: " << complete << " of " << rounds
        << "; in which inotifywait did too: " << compared << "\n";
    const auto summary = [&](const char* which, const bench::Paired& figures) {
        if (figures.measured.isEmpty())
            return;
        out << "Processor time over the " << figures.measured.size() << " rounds " << which
            << " (ms, min / median / max): this watcher " << spread(figures.measured) << ", inotifywait "
            << spread(figures.reference) << ", ratio " << bench::triple(bench::spreadOf(figures.ratios()), 2)
            << " (aim: at most 1.50)\n";
    };
    summary("both delivered whole", cpu);
    if (compared != complete)
        summary("this watcher delivered whole", cpuOwnWhole);
    out.flush();
    const bool allDelivered = complete == rounds && readsQuiet;
    if (!allDelivered)
        out << "FAILED: the watcher's delivery was incomplete" << (readsQuiet ? "" : ", or reads were reported") << "\n";
    return allDelivered ? 0 : 1;
}
