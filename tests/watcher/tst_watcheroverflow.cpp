// More changes than the system queues: while the watcher's deliveries are held back nothing is lost;
// when the system does drop changes (the reader held back past what it may hold), the tree is
// walked again and what changed meanwhile is reported, and watching goes on.
#include "platform/DirChangeReader.h"
#include "platform/StopSignal.h"
#include "tests/watcher/WatchRecording.h"
#include "watcher/DirectoryWatcherBuilder.h"

#include <QTemporaryDir>

#include <atomic>
#include <semaphore>

namespace {

// The system's queue of changes per watcher; 0 when it cannot be read.
int systemQueueLimit()
{
    QFile limitFile(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    if (!limitFile.open(QIODevice::ReadOnly))
        return 0;
    return limitFile.readAll().trimmed().toInt();
}

// Makes `count` empty files storm/f0... below `root`: two events each (made, closed after writing).
bool storm(const QString& root, int count)
{
    for (int i = 0; i < count; ++i) {
        QFile file(root + QStringLiteral("storm/f%1").arg(i));
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

QString line(const platform::ChangeRecord& record)
{
    const char* kind = record.action == std::uint32_t(platform::ChangeAction::Added)      ? "A "
                       : record.action == std::uint32_t(platform::ChangeAction::Removed)  ? "R "
                       : record.action == std::uint32_t(platform::ChangeAction::Modified) ? "M "
                                                                                           : "? ";
    return QLatin1String(kind) + record.relativePath;
}

} // namespace

class TestWatcherOverflow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void heldDeliveriesLoseNothing();
    void overflowWalksTheTreeAgain();

private:
    int limit_ = 0;
};

void TestWatcherOverflow::initTestCase()
{
    limit_ = systemQueueLimit();
    QVERIFY(limit_ > 0);
    if (limit_ > 100000)
        QSKIP("The system queues too many changes to overflow in a test");
}

void TestWatcherOverflow::heldDeliveriesLoseNothing()
{
    // The callback holds the watcher back, as a busy receiver does, while well over twice the
    // system's queue of changes happens.
    const int files = limit_ + limit_ / 4;
    QTemporaryDir temp;
    const QString root = temp.path() + QLatin1Char('/');
    QVERIFY(QDir().mkpath(root + QStringLiteral("storm")));
    std::binary_semaphore release(0);
    std::atomic<bool> blocked = false;
    std::atomic<int> notices = 0;
    WatchRecording recording(root);
    IDirectoryWatcherPtr watcher =
        TDirectoryWatcherBuilder::New()
            ->WatchDirectory(root)
            .Recursively(true)
            .OnChangeTrigger(recording.callback([&](const QString& path, TDirectoryEventType) {
                if (path.endsWith(QLatin1String("hold.txt")) && !blocked.exchange(true))
                    release.acquire();
            }))
            .OnOverflow([&](const QString&) { ++notices; })
            .Build();
    watcher->Start();
    QVERIFY(recording.waitForSentinel(QStringLiteral("storm/")));
    recording.removeSentinels(QStringLiteral("storm/"));
    QVERIFY(recording.waitForSentinel());

    QVERIFY(writeFile(root + QStringLiteral("hold.txt")));
    QTRY_VERIFY_WITH_TIMEOUT(blocked.load(), 5000);
    QVERIFY(storm(root, files));
    release.release();

    QVERIFY(recording.waitForSentinel(QString(), 60000));
    QCOMPARE(notices.load(), 0);
    QSet<QString> added;
    int others = 0;
    for (const QString& seen : recording.lines()) {
        if (seen.startsWith(QLatin1String("A storm/")))
            added.insert(seen);
        else if (seen.mid(2).startsWith(QLatin1String("storm/")))
            ++others;
    }
    QCOMPARE(added.size(), files);
    QCOMPARE(others, 0); // empty files, never written: made and nothing else
}

void TestWatcherOverflow::overflowWalksTheTreeAgain()
{
    QTemporaryDir temp;
    const QString root = temp.path() + QLatin1Char('/');
    QVERIFY(QDir().mkpath(root + QStringLiteral("storm")));
    QVERIFY(writeFile(root + QStringLiteral("keep.txt")));
    QVERIFY(writeFile(root + QStringLiteral("gone.txt")));
    QVERIFY(writeFile(root + QStringLiteral("changed.txt"), "old"));
    QVERIFY(writeFile(root + QStringLiteral("old folder/f.txt")));

    platform::StopSignal stop;
    platform::DirChangeOptions options;
    options.recursive = true;
    options.maxHeldBytes = 1; // what one read takes, and no more until it is taken
    platform::UnwatchedFolders unwatched;
    const std::unique_ptr<platform::DirChangeReader> reader =
        platform::DirChangeReader::open(root, options, stop, unwatched);
    QVERIFY(reader);
    QCOMPARE(unwatched.count, 0);

    // Nothing is taken meanwhile, so the system's queue overflows; the changes after it are lost.
    const int files = limit_ + limit_ / 4;
    QVERIFY(storm(root, files));
    QVERIFY(QFile::remove(root + QStringLiteral("gone.txt")));
    QVERIFY(writeFile(root + QStringLiteral("changed.txt"), "changed"));
    QVERIFY(QDir(root + QStringLiteral("old folder")).removeRecursively());
    QVERIFY(writeFile(root + QStringLiteral("new folder/inner.txt")));
    QVERIFY(writeFile(root + QStringLiteral("last.txt")));

    QStringList seen;
    int overflows = 0;
    platform::DirChangeReader::Completion completion;
    while (!seen.contains(QStringLiteral("A last.txt"))) {
        QCOMPARE(reader->wait(completion), platform::DirChangeReader::Wait::Records);
        overflows += completion.overflowed ? 1 : 0;
        for (const platform::ChangeRecord& record : completion.records)
            seen << line(record);
    }
    QCOMPARE(overflows, 1);
    QStringList notStorm;
    QSet<QString> stormAdded;
    for (const QString& record : seen) {
        if (record.startsWith(QLatin1String("A storm/")))
            stormAdded.insert(record);
        else
            notStorm << record;
    }
    // Each file once, whether its own events told it or the walk.
    QCOMPARE(stormAdded.size(), files);
    QCOMPARE(seen.size() - notStorm.size(), files);
    notStorm.sort();
    QCOMPARE(notStorm, (QStringList{"A last.txt", "A new folder", "A new folder/inner.txt", "M changed.txt",
                                    "R gone.txt", "R old folder", "R old folder/f.txt"}));

    // Watching goes on, in the new folder too.
    QVERIFY(writeFile(root + QStringLiteral("new folder/after.txt"), "after"));
    seen.clear();
    while (!seen.contains(QStringLiteral("M new folder/after.txt"))) {
        QCOMPARE(reader->wait(completion), platform::DirChangeReader::Wait::Records);
        QVERIFY(!completion.overflowed);
        for (const platform::ChangeRecord& record : completion.records)
            seen << line(record);
    }
    QCOMPARE(seen, (QStringList{"A new folder/after.txt", "M new folder/after.txt"}));
    // What was read before the stop still comes, then the stop.
    stop.raise();
    platform::DirChangeReader::Wait last;
    while ((last = reader->wait(completion)) == platform::DirChangeReader::Wait::Records) {
    }
    QCOMPARE(last, platform::DirChangeReader::Wait::Stopped);
}

QTEST_GUILESS_MAIN(TestWatcherOverflow)
#include "tst_watcheroverflow.moc"
