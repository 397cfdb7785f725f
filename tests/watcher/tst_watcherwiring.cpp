// The main window's watcher: started on the data folder at start-up, left and restarted around
// batches, its lost-changes notice logged, its threads gone when the window is.
#include "core/window/TForm1.h"
#include "git/window/LogPage.h"
#include "tests/support/WindowFixture.h"
#include "watcher/WatcherFactory.h"
#include "watcher/WatcherThreads.h"
#include "workfolder/window/WorkPage.h"

#include <QPlainTextEdit>
#include <QTest>

#include <thread>

namespace {

// What the window asked of the watchers it built.
struct BuiltWatcher {
    QString directory;
    bool recursive = false;
    QStringList skipped;
    TDirectoryEventCallback callback;
    TDirectoryOverflowCallback overflow;
    TDirectoryUnwatchedCallback unwatched;
    int starts = 0;
};

class FakeWatcher final : public IDirectoryWatcher {
public:
    explicit FakeWatcher(std::shared_ptr<BuiltWatcher> built) : built_(std::move(built)) {}
    void Start() override { ++built_->starts; }
    QString GetDirectory() const override { return built_->directory; }
    bool GetRecursive() const override { return built_->recursive; }

private:
    std::shared_ptr<BuiltWatcher> built_;
};

class FakeBuilder final : public IDirectoryWatcherBuilder {
public:
    explicit FakeBuilder(QList<std::shared_ptr<BuiltWatcher>>& built) : built_(built) {}
    IDirectoryWatcherBuilder& WatchDirectory(const QString& d) override { next_.directory = d; return *this; }
    IDirectoryWatcherBuilder& Recursively(bool r) override { next_.recursive = r; return *this; }
    IDirectoryWatcherBuilder& OnChangeTrigger(TDirectoryEventCallback c) override { next_.callback = c; return *this; }
    IDirectoryWatcherBuilder& OnOverflow(TDirectoryOverflowCallback n) override { next_.overflow = n; return *this; }
    IDirectoryWatcherBuilder& OnUnwatchedFolders(TDirectoryUnwatchedCallback n) override { next_.unwatched = n; return *this; }
    IDirectoryWatcherBuilder& SkipFoldersNamed(const QStringList& s) override { next_.skipped = s; return *this; }
    IDirectoryWatcherPtr Build() override
    {
        built_ << std::make_shared<BuiltWatcher>(next_);
        return std::make_shared<FakeWatcher>(built_.last());
    }

private:
    QList<std::shared_ptr<BuiltWatcher>>& built_;
    BuiltWatcher next_;
};

} // namespace

class TestWatcherWiring : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startUpWatchesTheDataFolder();
    void lostChangesAreLoggedForTheRunningWatcherOnly();
    void foldersLeftUnwatchedAreLogged();

private:
    // A started window whose watchers are fakes that record what it asked of them; null when it did
    // not start with exactly one.
    TForm1* startWithFakeWatchers(QList<std::shared_ptr<BuiltWatcher>>& built);

    std::unique_ptr<WindowFixture> fixture_;
};

void TestWatcherWiring::init()
{
    WindowOptions options;
    options.shippedEnglish = false;
    fixture_ = std::make_unique<WindowFixture>(options);
    QVERIFY2(fixture_->isValid(), qPrintable(fixture_->errorString()));
}

void TestWatcherWiring::cleanup()
{
    fixture_.reset();
    installDirectoryWatcherFactory({});
}

void TestWatcherWiring::startUpWatchesTheDataFolder()
{
    const int baseline = liveWatcherThreads();
    TForm1* started = fixture_->start();
    QVERIFY(started);
    TForm1& form = *started;
    QVERIFY(form.workPage().directoryWatcher);
    QCOMPARE(form.workPage().directoryWatcher->GetDirectory(), fixture_->data());
    QVERIFY(form.workPage().directoryWatcher->GetRecursive());
    QVERIFY(!form.workPage().watcherStopped);
    QTRY_COMPARE(liveWatcherThreads(), baseline + 2);

    // Around a batch: left, then a new watcher.
    form.workPage().stopDirectoryWatcher();
    QVERIFY(form.workPage().watcherStopped);
    QVERIFY(!form.workPage().directoryWatcher);
    QTRY_COMPARE(liveWatcherThreads(), baseline);
    form.workPage().startDirectoryWatcher();
    QVERIFY(!form.workPage().watcherStopped);
    QVERIFY(form.workPage().directoryWatcher);
    QTRY_COMPARE(liveWatcherThreads(), baseline + 2);

    // The destruction waits for the threads, so they are gone before the application object.
    form.FormDestroy();
    QCOMPARE(liveWatcherThreads(), baseline);
    VERIFY_DIALOGS_DONE(fixture_->dialogs());
}

TForm1* TestWatcherWiring::startWithFakeWatchers(QList<std::shared_ptr<BuiltWatcher>>& built)
{
    installDirectoryWatcherFactory([&built] { return std::make_shared<FakeBuilder>(built); });
    TForm1* started = fixture_->start();
    return started && built.size() == 1 ? started : nullptr;
}

void TestWatcherWiring::lostChangesAreLoggedForTheRunningWatcherOnly()
{
    QList<std::shared_ptr<BuiltWatcher>> built;
    TForm1* started = startWithFakeWatchers(built);
    QVERIFY(started);
    TForm1& form = *started;
    QCOMPARE(built[0]->directory, form.settings().workFolderRoot);
    QVERIFY(built[0]->recursive);
    QCOMPARE(built[0]->skipped, QStringList{".git"});
    QCOMPARE(built[0]->starts, 1);

    const QString line = QStringLiteral("Directory watcher: too many changes at once below ") + form.settings().workFolderRoot
                         + QStringLiteral(", so the folder was read again; the files added, removed or changed "
                                          "meanwhile are reported, each once.");
    std::thread([notice = built[0]->overflow, root = form.settings().workFolderRoot] { notice(root); }).join();
    QTRY_VERIFY(form.logPage().MemoLog->toPlainText().contains(line));

    // A released watcher's notice is dropped, also when a start replaces a running watcher. The
    // inbox keeps the order, so once the newest watcher's notice is logged, an older one would be.
    const auto sentinelLine = [](const QString& folder) {
        return QStringLiteral("Directory watcher: too many changes at once below ") + folder;
    };
    form.workPage().stopDirectoryWatcher();
    built[0]->overflow(form.settings().workFolderRoot); // during a batch: no watcher runs
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    QCOMPARE(form.logPage().MemoLog->toPlainText().count(line), 1);
    form.workPage().startDirectoryWatcher();
    QCOMPARE(built.size(), 2);
    built[0]->overflow(form.settings().workFolderRoot);
    built[0]->callback(form.settings().workFolderRoot + QStringLiteral("stale.txt"), detAdded);
    built[1]->overflow(QStringLiteral("/second/"));
    QTRY_VERIFY(form.logPage().MemoLog->toPlainText().contains(sentinelLine(QStringLiteral("/second/"))));
    form.workPage().startDirectoryWatcher();
    QCOMPARE(built.size(), 3);
    QCOMPARE(built[2]->starts, 1);
    built[1]->overflow(QStringLiteral("/second/"));
    built[2]->overflow(QStringLiteral("/third/"));
    QTRY_VERIFY(form.logPage().MemoLog->toPlainText().contains(sentinelLine(QStringLiteral("/third/"))));
    QCOMPARE(form.logPage().MemoLog->toPlainText().count(line), 1);
    QCOMPARE(form.logPage().MemoLog->toPlainText().count(sentinelLine(QStringLiteral("/second/"))), 1);
    form.FormDestroy();
}

void TestWatcherWiring::foldersLeftUnwatchedAreLogged()
{
    QList<std::shared_ptr<BuiltWatcher>> built;
    TForm1* started = startWithFakeWatchers(built);
    QVERIFY(started);
    TForm1& form = *started;
    QVERIFY(built[0]->unwatched);

    // Told on the watcher's own thread, as the system's limit is met during the walk.
    const QString first = form.settings().workFolderRoot + QStringLiteral("big/deep/");
    std::thread([notice = built[0]->unwatched, first] { notice(first, 1234); }).join();
    QTRY_VERIFY(form.logPage().MemoLog->toPlainText().contains(first));
    const QStringList lines = form.logPage().MemoLog->toPlainText().split(QLatin1Char('\n')).filter(first);
    QCOMPARE(lines.size(), 1);
    // One line: the first folder, how many, and the setting to raise.
    QVERIFY2(lines.first().contains(QLatin1String("1234")), qPrintable(lines.first()));
    QVERIFY2(lines.first().contains(QLatin1String("fs.inotify.max_user_watches")), qPrintable(lines.first()));
    VERIFY_DIALOGS_DONE(fixture_->dialogs());
    form.FormDestroy();
}

QTEST_MAIN(TestWatcherWiring)
#include "tst_watcherwiring.moc"
