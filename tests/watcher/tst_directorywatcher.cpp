// The watcher as its owner sees it: the builder and the folder check, the events of real changes
// in temporary folders, and the threads' lifecycle.
#include "tests/watcher/WatchRecording.h"
#include "watcher/DirectoryWatcherBuilder.h"
#include "watcher/WatcherThreads.h"

#include <QTemporaryDir>

#include <atomic>
#include <semaphore>
#include <thread>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A change made to the watched tree. `sync` waits until the watcher has seen everything so far.
using Change = std::function<void(const QString& root, const std::function<void()>& sync)>;
using Prepare = std::function<void(const QString& root)>;

// How changes() judges the lines it saw. Exact compares the whole list in order; the other two
// compare each listed path's own lines. For example, with the path a.txt, the sequence "A a.txt",
// "M a.txt" passes both. "A a.txt" alone passes only AddedOnce, and "M a.txt", "A a.txt" fails
// both.
enum class Expect {
    Exact,             // the lines, in order
    AddedThenModified, // per listed path: first "A", then one or more "M"; nothing else
    AddedOnce,         // per listed path: first "A", then only "M" (maybe none); nothing else
};

// QDir::mkpath makes every missing parent, so "a/b/c" needs one call, and it returns true when the
// folder already exists.
bool mkdir(const QString& path)
{
    return QDir().mkpath(path);
}

// QFile::rename is tried first and QDir::rename only if it fails, so one helper serves both files
// and folders in the rows below.
bool rename(const QString& from, const QString& to)
{
    return QFile::rename(from, to) || QDir().rename(from, to);
}

IDirectoryWatcherPtr build(const QString& folder, bool recursive, TDirectoryEventCallback callback,
                           const QStringList& skipped = {})
{
    // A fresh builder for each call, so one test's settings cannot reach another's watcher.
    IDirectoryWatcherBuilderPtr builder = TDirectoryWatcherBuilder::New();
    builder->WatchDirectory(folder).Recursively(recursive).OnChangeTrigger(std::move(callback));
    if (!skipped.isEmpty())
        builder->SkipFoldersNamed(skipped);
    return builder->Build();
}

// Every folder below `root` ("" for the root), so a test can wait until each is watched.
QStringList foldersBelow(const QString& root)
{
    // Breadth-first walk in which each entry ends in '/' and the root is "". A root holding
    // sub/deep/ gives "", "sub/", "sub/deep/". QDir::Hidden is needed so a .git folder is listed.
    QStringList folders{QString()};
    QDir dir(root);
    // An index loop, not a range-for, because the list grows while it is walked and appending
    // would invalidate iterators.
    for (int i = 0; i < folders.size(); ++i)
        for (const QString& name : QDir(root + folders[i]).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            folders << folders[i] + name + QLatin1Char('/');
    return folders;
}

} // namespace

// Lets the QTest data columns of changes_data hold these types.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Prepare)
Q_DECLARE_METATYPE(Expect)

class TestDirectoryWatcher : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void directoryGetsItsDelimiter_data();
    void directoryGetsItsDelimiter();
    void builderDefaults();
    void startChecksTheFolder_data();
    void startChecksTheFolder();
    void startFollowsALinkToAFolder();
    void secondStartStartsNothing();

    void changes_data();
    void changes();

    void fileNowAFolderIsDropped();
    void neverStartedStartsNoThread();
    void releaseRightAfterStart();
    void releaseDuringACallback();
    void removedRootEndsTheThreads();
    void twoWatchersAreIndependent();

private:
    // Watcher threads alive before any test ran; every count is compared against it rather than
    // against zero.
    int baseline_ = 0;
};

void TestDirectoryWatcher::initTestCase()
{
    baseline_ = liveWatcherThreads();
}

void TestDirectoryWatcher::init()
{
    // A watcher released by the previous test may still be ending its threads; waiting here keeps
    // them out of this test's counts.
    QTRY_COMPARE_WITH_TIMEOUT(liveWatcherThreads(), baseline_, 5000);
}

void TestDirectoryWatcher::directoryGetsItsDelimiter_data()
{
    // A '/' is expected to be added only when the text ends in neither '/' nor '\', and empty text
    // stays empty.
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("without") << "/tmp/x" << "/tmp/x/";
    QTest::newRow("with") << "/tmp/x/" << "/tmp/x/";
    QTest::newRow("backslash kept") << "C:\\a\\" << "C:\\a\\";
    QTest::newRow("relative with backslash") << "rel\\" << "rel\\";
}

void TestDirectoryWatcher::directoryGetsItsDelimiter()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);
    // Built but never started, so this checks only the stored text and touches no folder.
    QCOMPARE(TDirectoryWatcherBuilder::New()->WatchDirectory(given).Build()->GetDirectory(), stored);
}

void TestDirectoryWatcher::builderDefaults()
{
    IDirectoryWatcherBuilderPtr builder = TDirectoryWatcherBuilder::New();
    IDirectoryWatcherPtr plain = builder->WatchDirectory(QStringLiteral("/tmp")).Build();
    QVERIFY(!plain->GetRecursive());
    // The same builder again, now recursive; the `plain` watcher built before must not change with
    // it.
    IDirectoryWatcherPtr deep = builder->Recursively(true).Build();
    QVERIFY(deep->GetRecursive());
    QVERIFY(!plain->GetRecursive()); // every Build is a watcher of its own
    QVERIFY(plain != deep);
}

void TestDirectoryWatcher::startChecksTheFolder_data()
{
    // The four rows cover empty text, a missing path, a regular file and a symbolic link to a
    // file. Each must be refused.
    QTest::addColumn<QString>("relative"); // below a temporary folder; "-" for an empty folder text
    QTest::newRow("empty") << "-";
    QTest::newRow("missing") << "missing";
    QTest::newRow("a file") << "file.txt";
    QTest::newRow("a link to a file") << "filelink";
}

void TestDirectoryWatcher::startChecksTheFolder()
{
    QFETCH(QString, relative);
    QTemporaryDir temp;
    QVERIFY(writeFile(temp.filePath(QStringLiteral("file.txt"))));
    // The file and the link are made in every row, so the "filelink" row has a real target.
    QVERIFY(QFile::link(temp.filePath(QStringLiteral("file.txt")), temp.filePath(QStringLiteral("filelink"))));
    const QString folder = relative == QLatin1String("-") ? QString() : temp.filePath(relative);
    IDirectoryWatcherPtr watcher = build(folder, true, [](const QString&, TDirectoryEventType) {});
    // Start has to throw EDirectoryWatcher; reaching QFAIL means it returned normally.
    try {
        watcher->Start();
        QFAIL("Start accepted an invalid folder");
    } catch (const EDirectoryWatcher& e) {
        QCOMPARE(e.message(), QStringLiteral("TDirectoryWatcher: No or invalid folder"));
    }
    // A refused Start must leave no thread running.
    QCOMPARE(liveWatcherThreads(), baseline_);
}

void TestDirectoryWatcher::startFollowsALinkToAFolder()
{
    QTemporaryDir temp;
    QVERIFY(mkdir(temp.filePath(QStringLiteral("real"))));
    QVERIFY(QFile::link(temp.filePath(QStringLiteral("real")), temp.filePath(QStringLiteral("link"))));
    // The root is the link's path, not the real folder's, so lines() strips it only if deliveries
    // carry paths under the link.
    const QString root = temp.filePath(QStringLiteral("link")) + QLatin1Char('/');
    WatchRecording recording(root);
    {
        IDirectoryWatcherPtr watcher = build(root, false, recording.callback());
        watcher->Start();
        // Waits until the watch is in place; without it, the write below could happen before the
        // watch exists.
        QVERIFY(recording.waitForSentinel());
        QVERIFY(writeFile(temp.filePath(QStringLiteral("real/inside.txt"))));
        // The queue is ordered, so once this second sentinel arrives, the addition of inside.txt
        // has arrived too.
        QVERIFY(recording.waitForSentinel());
        QVERIFY(recording.lines().contains(QStringLiteral("A inside.txt")));
    }
    // The watcher was released at the closing brace. `recording` is declared outside the block and
    // outlives it, as WatchRecording's destructor requires.
    QTRY_COMPARE_WITH_TIMEOUT(liveWatcherThreads(), baseline_, 5000);
}

void TestDirectoryWatcher::secondStartStartsNothing()
{
    QTemporaryDir temp;
    IDirectoryWatcherPtr watcher = build(temp.path(), true, [](const QString&, TDirectoryEventType) {});
    watcher->Start();
    QTRY_COMPARE_WITH_TIMEOUT(liveWatcherThreads(), baseline_ + 2, 5000); // watcher and trigger thread
    // A second Start on a running watcher must not add threads.
    watcher->Start();
    QTRY_COMPARE_WITH_TIMEOUT(liveWatcherThreads(), baseline_ + 2, 5000);
    // A plain compare after the timed wait checks the count still holds, not just that it was
    // reached once.
    QCOMPARE(liveWatcherThreads(), baseline_ + 2);
    watcher.reset();
    QTRY_COMPARE_WITH_TIMEOUT(liveWatcherThreads(), baseline_, 5000);
}

void TestDirectoryWatcher::changes_data()
{
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<QStringList>("skipped");
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<Change>("change");
    QTest::addColumn<Expect>("expect");
    QTest::addColumn<QStringList>("lines");

    // Prepare steps run before the watcher exists, so their files are already in the tree when
    // watching begins.
    const Prepare nothing = [](const QString&) {};
    const Prepare fileA = [](const QString& root) { QVERIFY(writeFile(root + QStringLiteral("a.txt"))); };

    QTest::newRow("create, write, close") << true << QStringList{} << nothing
                                          << Change([](const QString& root, auto&) {
                                                 QVERIFY(writeFile(root + QStringLiteral("a.txt"), "some text"));
                                             })
                                          << Expect::AddedThenModified << QStringList{"a.txt"};
    // A rename is expected as removal of the old name followed by addition of the new one, with no
    // "M".
    QTest::newRow("rename a file") << true << QStringList{} << fileA
                                   << Change([](const QString& root, auto&) {
                                          QVERIFY(rename(root + QStringLiteral("a.txt"), root + QStringLiteral("b.txt")));
                                      })
                                   << Expect::Exact << QStringList{"R a.txt", "A b.txt"};
    QTest::newRow("remove a file") << true << QStringList{} << fileA
                                   << Change([](const QString& root, auto&) {
                                          QVERIFY(QFile::remove(root + QStringLiteral("a.txt")));
                                      })
                                   << Expect::Exact << QStringList{"R a.txt"};
    const Prepare sub = [](const QString& root) { QVERIFY(mkdir(root + QStringLiteral("sub"))); };
    const Change fileInSub = [](const QString& root, auto&) {
        QVERIFY(writeFile(root + QStringLiteral("sub/f.txt"), "x"));
    };
    QTest::newRow("file in a sub-folder") << true << QStringList{} << sub << fileInSub << Expect::AddedThenModified
                                          << QStringList{"sub/f.txt"};
    // Without recursion, a file in sub/ yields no line at all.
    QTest::newRow("file in a sub-folder, not recursive")
        << false << QStringList{} << sub << fileInSub << Expect::Exact << QStringList{};
    // Creating a folder yields no line, yet the next row expects its removal to yield "R empty".
    QTest::newRow("new empty folder") << true << QStringList{} << nothing
                                      << Change([](const QString& root, auto&) {
                                             QVERIFY(mkdir(root + QStringLiteral("empty")));
                                         })
                                      << Expect::Exact << QStringList{};
    QTest::newRow("empty folder removed") << true << QStringList{}
                                          << Prepare([](const QString& root) {
                                                 QVERIFY(mkdir(root + QStringLiteral("empty")));
                                             })
                                          << Change([](const QString& root, auto&) {
                                                 QVERIFY(QDir(root).rmdir(QStringLiteral("empty")));
                                             })
                                          << Expect::Exact << QStringList{"R empty"};
    const Prepare folderD = [](const QString& root) { QVERIFY(writeFile(root + QStringLiteral("d/x.txt"))); };
    // Only the folder's removal is expected; neither the new name "e" nor its file x.txt shows up.
    QTest::newRow("folder renamed") << true << QStringList{} << folderD
                                    << Change([](const QString& root, auto&) {
                                           QVERIFY(rename(root + QStringLiteral("d"), root + QStringLiteral("e")));
                                       })
                                    << Expect::Exact << QStringList{"R d"};
    // After the rename, changes inside the folder are expected under the new name e/, so the watch
    // follows the folder.
    QTest::newRow("renamed folder keeps its paths")
        << true << QStringList{} << folderD
        << Change([](const QString& root, auto&) {
               QVERIFY(rename(root + QStringLiteral("d"), root + QStringLiteral("e")));
               QVERIFY(writeFile(root + QStringLiteral("e/y.txt"), "y"));
               QVERIFY(QFile::remove(root + QStringLiteral("e/x.txt")));
           })
        << Expect::Exact << QStringList{"R d", "A e/y.txt", "M e/y.txt", "R e/x.txt"};
    // Folders made with files in them at once; each file must be reported, starting with "A". The
    // folders themselves must not appear, since changes() fails on any unlisted path.
    QTest::newRow("new folders with immediate contents")
        << true << QStringList{} << nothing
        << Change([](const QString& root, auto&) {
               QVERIFY(mkdir(root + QStringLiteral("n")));
               QVERIFY(writeFile(root + QStringLiteral("n/x.txt")));
               QVERIFY(mkdir(root + QStringLiteral("a/b/c")));
               QVERIFY(writeFile(root + QStringLiteral("a/b/c/f")));
           })
        << Expect::AddedOnce << QStringList{"n/x.txt", "a/b/c/f"};
    QTest::newRow("folder moved in")
        << true << QStringList{} << nothing
        << Change([](const QString& root, const std::function<void()>& sync) {
               // `outside` is removed when the lambda returns, after the folder has already been
               // moved out of it.
               QTemporaryDir outside;
               QVERIFY(writeFile(outside.filePath(QStringLiteral("m/old.txt"))));
               QVERIFY(writeFile(outside.filePath(QStringLiteral("m/k/older.txt"))));
               QVERIFY(rename(outside.filePath(QStringLiteral("m")), root + QStringLiteral("moved")));
               // Waits until the move has been handled, so the write below lands in a tree the
               // watcher already knows. The files that came along with the move give no lines.
               sync();
               QVERIFY(writeFile(root + QStringLiteral("moved/k/y.txt"), "y"));
           })
        << Expect::Exact << QStringList{"A moved/k/y.txt", "M moved/k/y.txt"};
    // After the move out and a sync, writes at the new place must give nothing; only "R d" is
    // expected.
    QTest::newRow("folder moved out")
        << true << QStringList{} << folderD
        << Change([](const QString& root, const std::function<void()>& sync) {
               QTemporaryDir outside;
               QVERIFY(rename(root + QStringLiteral("d"), outside.filePath(QStringLiteral("d"))));
               sync();
               QVERIFY(writeFile(outside.filePath(QStringLiteral("d/x.txt")), "changed"));
               QVERIFY(writeFile(outside.filePath(QStringLiteral("d/new.txt")), "new"));
           })
        << Expect::Exact << QStringList{"R d"};
    QTest::newRow("non-ASCII name") << true << QStringList{} << nothing
                                    << Change([](const QString& root, auto&) {
                                           QVERIFY(writeFile(root + QStringLiteral("\u00e4\u20ac.txt")));
                                       })
                                    << Expect::AddedThenModified << QStringList{QStringLiteral("\u00e4\u20ac.txt")};
    // A file last written an hour ago, so that nothing about it is recent but what a row does.
    const Prepare oldFileA = [](const QString& root) {
        const QString path = root + QStringLiteral("a.txt");
        QVERIFY(writeFile(path, "old text"));
        // Access and modification times are both set one hour back; a flags value of 0 follows
        // symbolic links.
        const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), hourAgo, 0) == 0);
    };
    // Raw ::open, so each row controls the exact flags. O_CLOEXEC and O_NOCTTY are always added;
    // mode 0644 matters only when O_CREAT makes the file.
    const auto withFileA = [](const QString& root, int flags) {
        return ::open(QFile::encodeName(root + QStringLiteral("a.txt")).constData(), flags | O_CLOEXEC | O_NOCTTY, 0644);
    };
    // Opened for writing but never written, the file must give no "M". This is set against the
    // "written" row just below.
    QTest::newRow("opened read-write and closed") << true << QStringList{} << oldFileA
                                                  << Change([withFileA](const QString& root, auto&) {
                                                         const int fd = withFileA(root, O_RDWR);
                                                         QVERIFY(fd >= 0);
                                                         QVERIFY(::close(fd) == 0);
                                                     })
                                                  << Expect::Exact << QStringList{};
    QTest::newRow("written") << true << QStringList{} << oldFileA
                             << Change([withFileA](const QString& root, auto&) {
                                    const int fd = withFileA(root, O_RDWR | O_APPEND);
                                    QVERIFY(fd >= 0);
                                    QVERIFY(::write(fd, "more", 4) == 4);
                                    QVERIFY(::close(fd) == 0);
                                })
                             << Expect::Exact << QStringList{"M a.txt"};
    // What touch does: open, set the times to now, close.
    QTest::newRow("touched") << true << QStringList{} << oldFileA
                             << Change([withFileA](const QString& root, auto&) {
                                    // O_CREAT on an existing file does not recreate it, and
                                    // futimens with nullptr sets both times to now. The row
                                    // expects one "M" with no data written.
                                    const int fd = withFileA(root, O_WRONLY | O_CREAT | O_NONBLOCK);
                                    QVERIFY(fd >= 0);
                                    QVERIFY(::futimens(fd, nullptr) == 0);
                                    QVERIFY(::close(fd) == 0);
                                })
                             << Expect::Exact << QStringList{"M a.txt"};
    // Each sync separates the steps, so the open, the mode change and the close are handled one by
    // one; none of them may count as a modification.
    QTest::newRow("mode changed while open read-write")
        << true << QStringList{} << oldFileA
        << Change([withFileA](const QString& root, const std::function<void()>& sync) {
               const int fd = withFileA(root, O_RDWR);
               QVERIFY(fd >= 0);
               sync();
               QVERIFY(::fchmod(fd, 0600) == 0);
               sync();
               QVERIFY(::close(fd) == 0);
           })
        << Expect::Exact << QStringList{};
    // The time alone would not tell: the stamp taken when it was opened does.
    QTest::newRow("last-write time set back while open")
        << true << QStringList{} << oldFileA
        << Change([withFileA](const QString& root, const std::function<void()>& sync) {
               const int fd = withFileA(root, O_RDWR);
               QVERIFY(fd >= 0);
               sync();
               // 1'000'000'000 seconds after the epoch lies well before the hour-ago stamp, so the
               // file's time moves backwards, yet one "M" is expected.
               const timespec yearsAgo[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
               QVERIFY(::futimens(fd, yearsAgo) == 0);
               sync();
               QVERIFY(::close(fd) == 0);
           })
        << Expect::Exact << QStringList{"M a.txt"};
    // A mode change without any open gives no line.
    QTest::newRow("chmod") << true << QStringList{} << fileA
                           << Change([](const QString& root, auto&) {
                                  QVERIFY(::chmod(QFile::encodeName(root + QStringLiteral("a.txt")).constData(), 0600)
                                          == 0);
                              })
                           << Expect::Exact << QStringList{};
    // A real write counts once: what follows it without changing the file, in a later delivery,
    // is no second modification.
    const auto writtenThen = [withFileA](std::function<void(const QString& path)> after) {
        // The sync lets the write's "M" arrive before `after` runs. Each row below then expects
        // exactly one "M" overall, so `after` must not add a second.
        return Change([withFileA, after](const QString& root, const std::function<void()>& sync) {
            const int fd = withFileA(root, O_RDWR | O_APPEND);
            QVERIFY(fd >= 0);
            QVERIFY(::write(fd, "more", 4) == 4);
            QVERIFY(::close(fd) == 0);
            sync();
            after(root + QStringLiteral("a.txt"));
        });
    };
    QTest::newRow("written, then opened read-write and closed")
        << true << QStringList{} << oldFileA << writtenThen([](const QString& path) {
               const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
               QVERIFY(fd >= 0);
               QVERIFY(::close(fd) == 0);
           })
        << Expect::Exact << QStringList{"M a.txt"};
    QTest::newRow("written, then chmod")
        << true << QStringList{} << oldFileA << writtenThen([](const QString& path) {
               QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
           })
        << Expect::Exact << QStringList{"M a.txt"};
    QTest::newRow("written, then touch -r a.txt a.txt")
        << true << QStringList{} << oldFileA << writtenThen([](const QString& path) {
               // The file's own stat, read back, so the times set below are the ones it already
               // has.
               struct stat own {};
               QVERIFY(::stat(QFile::encodeName(path).constData(), &own) == 0);
               // Access and modification times are written back unchanged, as touch -r a.txt a.txt
               // does; the file's timestamps do not move.
               const timespec times[2] = {own.st_atim, own.st_mtim};
               QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
           })
        << Expect::Exact << QStringList{"M a.txt"};
    // A folder named .git with a file and a sub-folder, so both the skipped and the default rows
    // have something inside it to change.
    const Prepare repository = [](const QString& root) {
        QVERIFY(writeFile(root + QStringLiteral("repo/.git/HEAD")));
        QVERIFY(mkdir(root + QStringLiteral("repo/.git/objects")));
    };
    const Change gitWork = [](const QString& root, auto&) {
        QVERIFY(writeFile(root + QStringLiteral("repo/.git/index"), "index"));
        QVERIFY(writeFile(root + QStringLiteral("repo/.git/objects/ab/cdef"), "object"));
        QVERIFY(writeFile(root + QStringLiteral("repo/work.txt"), "work"));
    };
    // With ".git" skipped, only work.txt may appear, even though objects/ab/ is a new folder made
    // inside the skipped tree.
    QTest::newRow(".git left out") << true << QStringList{".git"} << repository << gitWork
                                   << Expect::AddedThenModified << QStringList{"repo/work.txt"};
    // Without a skip list, every file written inside .git must be reported, each starting with
    // "A".
    QTest::newRow(".git watched by default")
        << true << QStringList{} << repository << gitWork << Expect::AddedOnce
        << QStringList{"repo/.git/index", "repo/.git/objects/ab/cdef", "repo/work.txt"};
}

void TestDirectoryWatcher::changes()
{
    QFETCH(bool, recursive);
    QFETCH(QStringList, skipped);
    QFETCH(Prepare, prepare);
    QFETCH(Change, change);
    QFETCH(Expect, expect);
    QFETCH(QStringList, lines);

    QTemporaryDir temp;
    const QString root = temp.path() + QLatin1Char('/');
    // A QVERIFY inside the lambda returns only from the lambda, so the failure is checked here
    // before any watcher is built.
    prepare(root);
    if (QTest::currentTestFailed())
        return;
    WatchRecording recording(root);
    IDirectoryWatcherPtr watcher = build(root, recursive, recording.callback(), skipped);
    watcher->Start();
    // Sentinels in every folder: once each has arrived, every folder is watched. Those below the
    // root go again, and the root's last sentinel shows that their removal was seen.
    const QStringList folders = recursive ? foldersBelow(root) : QStringList{QString()};
    for (const QString& folder : folders) {
        // When a skip list is given, folders with a .git part are not waited for. The only row
        // that passes one skips ".git", so their sentinels would never arrive.
        if (folder.split(QLatin1Char('/')).contains(QStringLiteral(".git")) && !skipped.isEmpty())
            continue;
        QVERIFY2(recording.waitForSentinel(folder), qPrintable(folder));
    }
    // The root's own sentinels stay in place; lines() drops every sentinel path, so neither their
    // additions nor these removals show up later.
    for (const QString& folder : folders)
        if (!folder.isEmpty())
            recording.removeSentinels(folder);
    QVERIFY(recording.waitForSentinel());
    // Nothing from prepare may be recorded before the change starts; the message lists whatever
    // was.
    QVERIFY2(recording.lines().isEmpty(), qPrintable(recording.lines().join(QLatin1String(" | "))));

    // The sync given to the change waits for a new root sentinel. A QVERIFY inside it returns only
    // from that lambda, hence the check after the call.
    change(root, [&recording] { QVERIFY(recording.waitForSentinel()); });
    if (QTest::currentTestFailed())
        return;
    // This sentinel comes after everything the change caused, so `seen` is complete.
    QVERIFY(recording.waitForSentinel());
    const QStringList seen = recording.lines();

    if (expect == Expect::Exact) {
        QCOMPARE(seen, lines);
        return;
    }
    // Every delivered path, with its two-character "A "/"R "/"M " prefix cut off. Listed paths are
    // removed below; anything left was not expected.
    QStringList paths;
    for (const QString& line : seen)
        paths << line.mid(2);
    for (const QString& path : lines) {
        // The anchored regex with the path escaped matches only lines for that exact path, so
        // "a.txt" matches neither "ba.txt" nor "a.txt.bak".
        const QStringList mine = seen.filter(QRegularExpression(QStringLiteral("^[ARM] ") + QRegularExpression::escape(path) + QLatin1Char('$')));
        QVERIFY2(!mine.isEmpty() && mine.first() == QStringLiteral("A ") + path, qPrintable(seen.join(QLatin1String(" | "))));
        // Every line after the first must be "M": the count of "M" lines among the rest has to
        // equal their number.
        QVERIFY2(mine.mid(1).filter(QRegularExpression(QStringLiteral("^M "))).size() == mine.size() - 1,
                 qPrintable(seen.join(QLatin1String(" | "))));
        if (expect == Expect::AddedThenModified)
            QVERIFY2(mine.size() >= 2, qPrintable(seen.join(QLatin1String(" | "))));
        // removeAll drops repeats as well. For example, "n/x.txt", "n/x.txt", "a/b/c/f" is emptied
        // by the two listed paths.
        paths.removeAll(path);
    }
    QVERIFY2(paths.isEmpty(), qPrintable(seen.join(QLatin1String(" | "))));
}

void TestDirectoryWatcher::fileNowAFolderIsDropped()
{
    // The folder test runs when a record is handled: a file removed and replaced by a folder
    // before its removal is handled gives nothing. A blocked callback holds the watcher back.
    QTemporaryDir temp;
    const QString root = temp.path() + QLatin1Char('/');
    QVERIFY(writeFile(root + QStringLiteral("a.txt")));
    // Starts at zero, so acquire in the hook blocks until the test calls release.
    std::binary_semaphore release(0);
    std::atomic<bool> blocked = false;
    WatchRecording recording(root);
    IDirectoryWatcherPtr watcher = build(root, true, recording.callback([&](const QString& path, TDirectoryEventType) {
        // exchange makes only the first delivery for hold.txt block; a later "M hold.txt" passes
        // straight through.
        if (path.endsWith(QLatin1String("hold.txt")) && !blocked.exchange(true))
            release.acquire();
    }));
    watcher->Start();
    QVERIFY(recording.waitForSentinel());
    QVERIFY(writeFile(root + QStringLiteral("hold.txt")));
    // Waits until the trigger thread is actually parked in the hook before making more changes.
    QTRY_VERIFY_WITH_TIMEOUT(blocked.load(), 5000);
    QVERIFY(writeFile(root + QStringLiteral("queued.txt"))); // the watcher thread now waits in AddEvent
    // The file is removed and a folder of the same name is made while deliveries are held back.
    QVERIFY(QFile::remove(root + QStringLiteral("a.txt")));
    QVERIFY(QDir(root).mkdir(QStringLiteral("a.txt")));
    // Unblocks the hook; the queued records are handled only from here on.
    release.release();
    QVERIFY(recording.waitForSentinel());
    const QStringList seen = recording.lines();
    // Neither a removal nor an addition may mention a.txt.
    QVERIFY2(!seen.join(QLatin1Char('|')).contains(QLatin1String("a.txt")), qPrintable(seen.join(QLatin1Char('|'))));
    // The change queued during the block must still arrive after the release.
    QVERIFY(seen.contains(QStringLiteral("A queued.txt")));
}

void TestDirectoryWatcher::neverStartedStartsNoThread()
{
    QTemporaryDir temp;
    {
        // Building alone must start no thread, and releasing the watcher at the closing brace must
        // start none either.
        IDirectoryWatcherPtr watcher = build(temp.path(), true, [](const QString&, TDirectoryEventType) {});
        QCOMPARE(liveWatcherThreads(), baseline_);
    }
    QCOMPARE(liveWatcherThreads(), baseline_);
}

void TestDirectoryWatcher::releaseRightAfterStart()
{
    QTemporaryDir temp;
    // Twenty folders, each with a sub-folder, give the recursive setup work to do while the
    // watcher is released.
    for (int i = 0; i < 20; ++i)
        QVERIFY(mkdir(temp.filePath(QStringLiteral("f%1/g").arg(i))));
    for (int i = 0; i < 10; ++i) {
        // Each watcher is released at the end of its loop pass, right after Start; the check after
        // the loop needs all their threads gone.
        IDirectoryWatcherPtr watcher = build(temp.path(), true, [](const QString&, TDirectoryEventType) {});
        watcher->Start();
    }
    QTRY_COMPARE_WITH_TIMEOUT(liveWatcherThreads(), baseline_, 5000);
}

void TestDirectoryWatcher::releaseDuringACallback()
{
    QTemporaryDir temp;
    const QString root = temp.path() + QLatin1Char('/');
    // Same blocking hook as in fileNowAFolderIsDropped, here on first.txt.
    std::binary_semaphore release(0);
    std::atomic<bool> blocked = false;
    WatchRecording recording(root);
    IDirectoryWatcherPtr watcher = build(root, true, recording.callback([&](const QString& path, TDirectoryEventType) {
        if (path.endsWith(QLatin1String("first.txt")) && !blocked.exchange(true))
            release.acquire();
    }));
    watcher->Start();
    QVERIFY(recording.waitForSentinel());
    QVERIFY(writeFile(root + QStringLiteral("first.txt")));
    QTRY_VERIFY_WITH_TIMEOUT(blocked.load(), 5000);
    // More changes: the watcher thread now waits to hand them over.
    for (int i = 0; i < 5; ++i)
        QVERIFY(writeFile(root + QStringLiteral("more%1.txt").arg(i)));

    // The callback is let go once the release has returned, or after a deadline: a release that
    // waited for it would wait for ever.
    std::binary_semaphore returned(0);
    std::atomic<bool> waited = false;
    // If the release below has not returned within 30 seconds, this thread frees the callback
    // itself so the test can finish, and `waited` records that.
    std::thread deadline([&] {
        if (!returned.try_acquire_for(std::chrono::seconds(30))) {
            waited = true;
            release.release();
        }
    });
    // Must return while the callback is still blocked.
    watcher.reset();
    returned.release();
    deadline.join();
    QVERIFY(!waited);
    // The trigger thread is still held in the hook, so the threads must still be alive after the
    // release has returned.
    QVERIFY(liveWatcherThreads() > baseline_);

    // Letting the callback go must then end every thread.
    release.release();
    QTRY_COMPARE_WITH_TIMEOUT(liveWatcherThreads(), baseline_, 5000);
}

void TestDirectoryWatcher::removedRootEndsTheThreads()
{
    QTemporaryDir temp;
    // The watched root lies inside the temporary folder, so it can be removed while the temporary
    // folder itself remains.
    const QString root = temp.filePath(QStringLiteral("watched/"));
    QVERIFY(writeFile(root + QStringLiteral("sub/file.txt")));
    WatchRecording recording(root);
    IDirectoryWatcherPtr watcher = build(root, true, recording.callback());
    watcher->Start();
    // Waiting on a sentinel in sub/ shows the recursive watch reached the sub-folder before the
    // tree is removed.
    QVERIFY(recording.waitForSentinel(QStringLiteral("sub/")));
    QVERIFY(QDir(root).removeRecursively());
    // Held, yet ended: the folder is gone.
    QTRY_COMPARE_WITH_TIMEOUT(liveWatcherThreads(), baseline_, 5000);
    // The watcher object is still held, yet its threads have ended.
    QVERIFY(watcher);
}

void TestDirectoryWatcher::twoWatchersAreIndependent()
{
    QTemporaryDir temp;
    const QString root = temp.path() + QLatin1Char('/');
    // Both recordings watch the same folder, so each one also sees the other's sentinels.
    WatchRecording first(root);
    WatchRecording second(root);
    IDirectoryWatcherBuilderPtr builder = TDirectoryWatcherBuilder::New();
    builder->WatchDirectory(root).OnChangeTrigger(first.callback());
    IDirectoryWatcherPtr a = builder->Build();
    // The same builder with a new callback. The builder is released before either Start, so
    // neither watcher needs it to run.
    IDirectoryWatcherPtr b = builder->OnChangeTrigger(second.callback()).Build();
    builder.reset();
    a->Start();
    b->Start();
    QVERIFY(first.waitForSentinel());
    QVERIFY(second.waitForSentinel());
    a.reset();
    // Releasing `a` must leave `b`'s two threads running.
    QTRY_COMPARE_WITH_TIMEOUT(liveWatcherThreads(), baseline_ + 2, 5000);
    QVERIFY(writeFile(root + QStringLiteral("after.txt")));
    QVERIFY(second.waitForSentinel());
    QVERIFY(second.lines().contains(QStringLiteral("A after.txt")));
    // The released watcher's recording must receive nothing after the release.
    QVERIFY(!first.lines().contains(QStringLiteral("A after.txt")));
}

// A QCoreApplication-based main; QTest's waits keep its event loop turning.
QTEST_GUILESS_MAIN(TestDirectoryWatcher)
#include "tst_directorywatcher.moc"
