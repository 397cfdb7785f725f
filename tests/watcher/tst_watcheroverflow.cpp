// More changes than the system queues while the callback holds the watcher back: the changes that
// were queued before the loss are dropped, nothing stale arrives, the loss is told, and watching
// goes on.
#include "tests/watcher/WatchRecording.h"
#include "watcher/DirectoryWatcherBuilder.h"

#include <QTemporaryDir>

#include <atomic>
#include <semaphore>

class TestWatcherOverflow : public QObject {
    Q_OBJECT

private slots:
    void overflowDropsStaleChangesAndIsTold();
};

void TestWatcherOverflow::overflowDropsStaleChangesAndIsTold()
{
    QFile limitFile(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    QVERIFY(limitFile.open(QIODevice::ReadOnly));
    const int limit = limitFile.readAll().trimmed().toInt();
    QVERIFY(limit > 0);
    if (limit > 100000)
        QSKIP("The system queues too many changes to overflow in a test");
    // Each new file gives two events (made, closed after writing): well over twice the queue.
    const int files = limit + limit / 4;

    QTemporaryDir temp;
    const QString root = temp.path() + QLatin1Char('/');
    QVERIFY(QDir().mkpath(root + QStringLiteral("storm")));
    std::binary_semaphore release(0);
    std::atomic<bool> blocked = false;
    std::atomic<int> notices = 0;
    QString noticeFolder;
    WatchRecording recording(root);
    IDirectoryWatcherPtr watcher =
        TDirectoryWatcherBuilder::New()
            ->WatchDirectory(root)
            .Recursively(true)
            .OnChangeTrigger(recording.callback([&](const QString& path, TDirectoryEventType) {
                if (path.endsWith(QLatin1String("hold.txt")) && !blocked.exchange(true))
                    release.acquire();
            }))
            .OnOverflow([&](const QString& directory) {
                noticeFolder = directory;
                ++notices;
            })
            .Build();
    watcher->Start();
    QVERIFY(recording.waitForSentinel(QStringLiteral("storm/")));
    recording.removeSentinels(QStringLiteral("storm/"));
    QVERIFY(recording.waitForSentinel());

    QVERIFY(writeFile(root + QStringLiteral("hold.txt")));
    QTRY_VERIFY_WITH_TIMEOUT(blocked.load(), 5000);
    for (int i = 0; i < files; ++i) {
        QFile file(root + QStringLiteral("storm/f%1").arg(i));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(notices.load(), 0);
    release.release();

    QVERIFY(recording.waitForSentinel());
    QCOMPARE(notices.load(), 1);
    QCOMPARE(noticeFolder, root);
    int delivered = 0;
    for (const QString& line : recording.lines())
        if (line.startsWith(QLatin1String("A storm/")))
            ++delivered;
    // Only what was read before the watcher was held back may arrive; the drain that holds the
    // overflow (most of the queue) is dropped whole.
    QVERIFY2(delivered < limit / 2, qPrintable(QString::number(delivered)));

    // Watching goes on, in the sub-folder too.
    QVERIFY(writeFile(root + QStringLiteral("storm/after.txt")));
    QVERIFY(recording.waitForSentinel());
    QVERIFY(recording.lines().contains(QStringLiteral("A storm/after.txt")));
}

QTEST_GUILESS_MAIN(TestWatcherOverflow)
#include "tst_watcheroverflow.moc"
