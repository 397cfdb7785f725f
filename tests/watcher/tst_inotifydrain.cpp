// The inotify reader's pure half: decoding the descriptor's bytes, pairing renames, the walk after an
// overflow and what it reports, the watch bookkeeping for folders made, renamed, moved in and out,
// and telling a real change of a file from an open, a close or a mode.
#include "platform/Inotify_linux.h"

#include <QTest>

#include <algorithm>
#include <cstring>

using namespace platform;
using namespace platform::inotify;

namespace {

Event ev(int wd, std::uint32_t mask, const QByteArray& name = {}, std::uint32_t cookie = 0)
{
    return Event{wd, mask, cookie, name};
}

// The bytes the system would hand out for `events`, names zero-padded to a multiple of 16.
QByteArray bytesOf(const std::vector<Event>& events)
{
    QByteArray bytes;
    for (const Event& e : events) {
        const std::uint32_t len = e.name.isEmpty() ? 0 : static_cast<std::uint32_t>((e.name.size() / 16 + 1) * 16);
        inotify_event header{e.wd, e.mask, e.cookie, len};
        bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
        QByteArray name = e.name;
        name.resize(len, '\0');
        bytes.append(name);
    }
    return bytes;
}

// "1 a.txt" for an added a.txt: the action number and the path, as the watcher's table reads them.
QStringList describe(const std::vector<ChangeRecord>& records)
{
    QStringList lines;
    for (const ChangeRecord& r : records)
        lines << QString::number(r.action) + QLatin1Char(' ') + r.relativePath;
    return lines;
}

// A folder tree in memory. Watch descriptors belong to folders as the system's belong to inodes:
// a renamed folder keeps its descriptor.
class FakeTree final : public WatchOps {
public:
    FakeTree() { folders.insert(QByteArray(), {}); }

    void mkdir(const QByteArray& path)
    {
        folders.insert(path + '/', {});
        parentOf(path).push_back({leafOf(path), true, std::nullopt});
    }
    // A file whose stamp is asked for only with `stamped`.
    void touch(const QByteArray& path) { parentOf(path).push_back({leafOf(path), false, std::nullopt}); }
    void stamped(const QByteArray& path, FileStamp stamp)
    {
        touch(path);
        stamps.insert(path, stamp);
    }
    void removeFile(const QByteArray& path)
    {
        std::vector<Entry>& entries = parentOf(path);
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [name = leafOf(path)](const Entry& e) { return e.name == name; }),
                      entries.end());
        stamps.remove(path);
    }
    void rmdirAll(const QByteArray& folder)
    {
        for (auto it = folders.begin(); it != folders.end();)
            it = it.key().startsWith(folder) ? folders.erase(it) : std::next(it);
        for (auto it = wds.begin(); it != wds.end();)
            it = it.key().startsWith(folder) ? wds.erase(it) : std::next(it);
    }
    void rename(const QByteArray& from, const QByteArray& to)
    {
        for (const QByteArray& key : folders.keys())
            if (key.startsWith(from))
                folders.insert(to + key.mid(from.size()), folders.take(key));
        for (const QByteArray& key : wds.keys())
            if (key.startsWith(from))
                wds.insert(to + key.mid(from.size()), wds.take(key));
    }
    [[nodiscard]] int wd(const QByteArray& folder) const { return wds.value(folder, -1); }

    int addWatch(const QByteArray& folder) override
    {
        ++addCalls;
        if (!folders.contains(folder))
            return -1;
        auto it = wds.find(folder);
        if (it == wds.end()) {
            if (limit >= 0 && wds.size() >= limit)
                return limitReached;
            it = wds.insert(folder, next++);
        }
        return it.value();
    }
    void removeWatch(int wd) override { removed.push_back(wd); }
    std::vector<Entry> listFolder(const QByteArray& folder) override
    {
        std::vector<Entry> entries = folders.value(folder);
        for (Entry& entry : entries)
            if (!entry.isFolder)
                entry.stamp = stamp(folder + entry.name);
        return entries;
    }
    std::optional<FileStamp> stamp(const QByteArray& path) override
    {
        if (folders.contains(path + '/'))
            return FileStamp{0, 0, true};
        const auto it = stamps.constFind(path);
        return it == stamps.constEnd() ? std::nullopt : std::optional<FileStamp>(it.value());
    }

    QMap<QByteArray, std::vector<Entry>> folders;
    QMap<QByteArray, int> wds;
    QMap<QByteArray, FileStamp> stamps; // files that can be looked at, with their size and last-write time
    std::vector<int> removed;
    int next = 1;
    int addCalls = 0;
    qsizetype limit = -1; // how many watches the system allows; -1: no limit

private:
    static QByteArray leafOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }
    std::vector<Entry>& parentOf(const QByteArray& path)
    {
        const int slash = path.lastIndexOf('/');
        return folders[slash < 0 ? QByteArray() : path.left(slash + 1)];
    }
};

QStringList watchedFolders(const DrainTranslator& translator)
{
    QStringList folders;
    for (int wd : translator.table().descriptors())
        folders << QString::fromUtf8(*translator.table().folderOf(wd));
    folders.sort();
    return folders;
}

DirChangeOptions recursive(QByteArrayList skipped = {})
{
    DirChangeOptions options;
    options.recursive = true;
    options.skippedFolderNames = std::move(skipped);
    return options;
}

// A fake tree with the folders given, watched recursively from its root.
struct WatchedTree {
    explicit WatchedTree(std::initializer_list<const char*> folders = {})
    {
        for (const char* folder : folders)
            parts.tree.mkdir(folder);
        watching = parts.translator.watchTree();
    }
    struct Parts {
        FakeTree tree;
        DrainTranslator translator{tree, recursive()};
    } parts;
    bool watching = false;
};

} // namespace

class TestInotifyDrain : public QObject {
    Q_OBJECT

private slots:
    void parsesPaddedNames();
    void truncatedTailIsNotUsed_data();
    void truncatedTailIsNotUsed();

    void recordsOfOneDrain_data();
    void recordsOfOneDrain();
    void rootGoneEndsTheDrain();

    void newFolderIsWatchedAndScanned();
    void scanDoesNotReportTwice();
    void folderRenamedInsideKeepsPaths();
    void folderMovedOutIsForgotten();
    void folderMovedInIsWatchedSilently();
    void skippedFolderNames();
    void overflowRewalksTheTree();
    void nonRecursiveWatchesTheRootOnly();
    void prefixRewriteTouchesOnlyThatSubtree();

    void modifiedOnlyWhenTheFileChanged_data();
    void modifiedOnlyWhenTheFileChanged();
    void filesKnownFollowTheTree();
    void notFoldersAreThoseLookedAtLast();
    void watchLimitLeavesFoldersUnwatched();
};

void TestInotifyDrain::parsesPaddedNames()
{
    const std::vector<Event> written = {ev(1, IN_CREATE, "a.txt"), ev(2, IN_DELETE_SELF),
                                        ev(1, IN_MOVED_FROM | IN_ISDIR, "a folder with a long name", 77),
                                        ev(-1, IN_Q_OVERFLOW)};
    const QByteArray bytes = bytesOf(written);
    const std::vector<Event> read = parseEvents(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    QCOMPARE(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        QCOMPARE(read[i].wd, written[i].wd);
        QCOMPARE(read[i].mask, written[i].mask);
        QCOMPARE(read[i].cookie, written[i].cookie);
        QCOMPARE(read[i].name, written[i].name); // the zero padding is not part of the name
    }
}

void TestInotifyDrain::truncatedTailIsNotUsed_data()
{
    QTest::addColumn<int>("cut"); // bytes taken off the end
    QTest::addColumn<int>("events");
    QTest::newRow("whole") << 0 << 2;
    QTest::newRow("inside the last name") << 3 << 1;
    QTest::newRow("the last name gone") << 16 << 1;
    QTest::newRow("inside the last header") << 16 + 5 << 1;
    QTest::newRow("the last event gone") << 16 + int(sizeof(inotify_event)) << 1;
    QTest::newRow("inside the first name") << 16 + int(sizeof(inotify_event)) + 1 << 0;
}

void TestInotifyDrain::truncatedTailIsNotUsed()
{
    QFETCH(int, cut);
    QFETCH(int, events);
    const QByteArray bytes = bytesOf({ev(1, IN_CREATE, "first"), ev(1, IN_CREATE, "second")});
    const std::vector<Event> read = parseEvents(bytes.constData(), static_cast<std::size_t>(bytes.size() - cut));
    QCOMPARE(int(read.size()), events);
    if (!read.empty())
        QCOMPARE(read.front().name, QByteArray("first"));
}

void TestInotifyDrain::recordsOfOneDrain_data()
{
    QTest::addColumn<std::vector<Event>>("events"); // all in the root, whose descriptor is 1
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<bool>("overflowed");

    // A write and the close after it are one modification (the file is gone by now: the close
    // alone adds nothing).
    QTest::newRow("create, write, close, delete")
        << std::vector<Event>{ev(1, IN_CREATE, "a"), ev(1, IN_MODIFY, "a"), ev(1, IN_CLOSE_WRITE, "a"),
                              ev(1, IN_DELETE, "a")}
        << QStringList{"1 a", "3 a", "2 a"} << false;
    QTest::newRow("modifications of different files")
        << std::vector<Event>{ev(1, IN_MODIFY, "a"), ev(1, IN_MODIFY, "b"), ev(1, IN_MODIFY, "a")}
        << QStringList{"3 a", "3 b", "3 a"} << false;
    QTest::newRow("rename pair") << std::vector<Event>{ev(1, IN_MOVED_FROM, "a", 5), ev(1, IN_MOVED_TO, "b", 5)}
                                 << QStringList{"4 a", "5 b"} << false;
    QTest::newRow("rename pair apart")
        << std::vector<Event>{ev(1, IN_MOVED_FROM, "a", 5), ev(1, IN_MODIFY, "x"), ev(1, IN_MOVED_TO, "b", 5)}
        << QStringList{"4 a", "3 x", "5 b"} << false;
    QTest::newRow("moved out") << std::vector<Event>{ev(1, IN_MOVED_FROM, "a", 5)} << QStringList{"2 a"} << false;
    QTest::newRow("moved in") << std::vector<Event>{ev(1, IN_MOVED_TO, "b", 9)} << QStringList{"1 b"} << false;
    QTest::newRow("cookies differ")
        << std::vector<Event>{ev(1, IN_MOVED_FROM, "a", 5), ev(1, IN_MOVED_TO, "b", 6)} << QStringList{"2 a", "1 b"}
        << false;
    // With a loss, the walk that follows reports the changes (none here, the tree is as it was);
    // the events on either side of the loss are not used.
    QTest::newRow("overflow") << std::vector<Event>{ev(1, IN_CREATE, "e1"), ev(1, IN_CREATE, "e2"),
                                                    ev(-1, IN_Q_OVERFLOW), ev(1, IN_CREATE, "e3")}
                              << QStringList{} << true;
    QTest::newRow("two overflows")
        << std::vector<Event>{ev(-1, IN_Q_OVERFLOW), ev(1, IN_CREATE, "e1"), ev(-1, IN_Q_OVERFLOW)} << QStringList{}
        << true;
    QTest::newRow("a rename cut by an overflow")
        << std::vector<Event>{ev(1, IN_MOVED_FROM, "a", 5), ev(-1, IN_Q_OVERFLOW), ev(1, IN_MOVED_TO, "b", 5)}
        << QStringList{} << true;
    QTest::newRow("unknown descriptor") << std::vector<Event>{ev(42, IN_CREATE, "a")} << QStringList{} << false;
    QTest::newRow("attributes are no change") << std::vector<Event>{ev(1, IN_ATTRIB, "a")} << QStringList{} << false;
    QTest::newRow("non-ASCII name") << std::vector<Event>{ev(1, IN_CREATE, "\xc3\xa4\xe2\x82\xac.txt")}
                                    << QStringList{QStringLiteral("1 \u00e4\u20ac.txt")} << false;
}

void TestInotifyDrain::recordsOfOneDrain()
{
    QFETCH(std::vector<Event>, events);
    QFETCH(QStringList, records);
    QFETCH(bool, overflowed);
    WatchedTree watched;
    QVERIFY(watched.watching);
    auto& [tree, translator] = watched.parts;
    QCOMPARE(tree.wd(""), 1);
    const DrainTranslator::Result result = translator.translate(events);
    QCOMPARE(describe(result.records), records);
    QCOMPARE(result.overflowed, overflowed);
    QVERIFY(!result.rootGone);
}

void TestInotifyDrain::rootGoneEndsTheDrain()
{
    for (std::uint32_t mask : {IN_DELETE_SELF, IN_MOVE_SELF, IN_UNMOUNT, IN_IGNORED}) {
        FakeTree tree;
        tree.mkdir("sub");
        DrainTranslator translator(tree, recursive());
        QVERIFY(translator.watchTree());
        const DrainTranslator::Result result = translator.translate(
            {ev(1, IN_DELETE, "a"), ev(tree.wd("sub/"), IN_DELETE_SELF), ev(1, mask), ev(1, IN_CREATE, "late")});
        QVERIFY(result.rootGone);
        QCOMPARE(describe(result.records), QStringList{"2 a"});
    }
    // A sub-folder's own end is bookkeeping only.
    FakeTree tree;
    tree.mkdir("sub");
    DrainTranslator translator(tree, recursive());
    QVERIFY(translator.watchTree());
    const int sub = tree.wd("sub/");
    const DrainTranslator::Result result =
        translator.translate({ev(sub, IN_DELETE_SELF), ev(sub, IN_IGNORED), ev(1, IN_DELETE | IN_ISDIR, "sub")});
    QVERIFY(!result.rootGone);
    QCOMPARE(describe(result.records), QStringList{"2 sub"});
    QCOMPARE(translator.table().folderOf(sub), nullptr);
}

void TestInotifyDrain::newFolderIsWatchedAndScanned()
{
    WatchedTree watched;
    QVERIFY(watched.watching);
    auto& [tree, translator] = watched.parts;
    // Made, with contents, before the reader saw the folder's creation.
    tree.mkdir("n");
    tree.touch("n/x.txt");
    tree.mkdir("n/m");
    tree.touch("n/m/y.txt");
    const DrainTranslator::Result result = translator.translate({ev(1, IN_CREATE | IN_ISDIR, "n")});
    QCOMPARE(describe(result.records), (QStringList{"1 n", "1 n/x.txt", "1 n/m", "1 n/m/y.txt"}));
    QCOMPARE(watchedFolders(translator), (QStringList{"", "n/", "n/m/"}));

    // Later changes in the new folders carry their paths.
    const DrainTranslator::Result later = translator.translate({ev(tree.wd("n/m/"), IN_MODIFY, "y.txt")});
    QCOMPARE(describe(later.records), QStringList{"3 n/m/y.txt"});
}

void TestInotifyDrain::scanDoesNotReportTwice()
{
    WatchedTree watched;
    QVERIFY(watched.watching);
    auto& [tree, translator] = watched.parts;
    tree.mkdir("n");
    tree.touch("n/x.txt");
    tree.touch("n/y.txt");
    tree.mkdir("n/m");
    QCOMPARE(describe(translator.translate({ev(1, IN_CREATE | IN_ISDIR, "n")}).records),
             (QStringList{"1 n", "1 n/x.txt", "1 n/y.txt", "1 n/m"}));
    const int n = tree.wd("n/");
    const int addsBefore = tree.addCalls;

    // The next drain brings the creations that happened between the watch and the scan: already
    // reported. A removal and re-creation in between is news.
    const DrainTranslator::Result next =
        translator.translate({ev(n, IN_CREATE, "x.txt"), ev(n, IN_CREATE | IN_ISDIR, "m"), ev(n, IN_DELETE, "y.txt"),
                              ev(n, IN_CREATE, "y.txt"), ev(n, IN_CREATE, "z.txt")});
    QCOMPARE(describe(next.records), (QStringList{"2 n/y.txt", "1 n/y.txt", "1 n/z.txt"}));
    QCOMPARE(tree.addCalls, addsBefore); // "m" was not walked again

    // Only the drain right after the scan is checked: a later creation of the same name is news.
    QCOMPARE(describe(translator.translate({ev(n, IN_CREATE, "x.txt")}).records), QStringList{"1 n/x.txt"});
}

void TestInotifyDrain::folderRenamedInsideKeepsPaths()
{
    WatchedTree watched({"a", "a/b", "ab"});
    QVERIFY(watched.watching);
    auto& [tree, translator] = watched.parts;
    const int a = tree.wd("a/");
    const int b = tree.wd("a/b/");

    tree.rename("a/", "c/");
    // Events queued before the rename still carry the old path; those after it the new one.
    const DrainTranslator::Result result =
        translator.translate({ev(b, IN_MODIFY, "before"), ev(1, IN_MOVED_FROM | IN_ISDIR, "a", 7),
                              ev(1, IN_MOVED_TO | IN_ISDIR, "c", 7), ev(b, IN_MODIFY, "after")});
    QCOMPARE(describe(result.records), (QStringList{"3 a/b/before", "4 a", "5 c", "3 c/b/after"}));
    QCOMPARE(*translator.table().folderOf(a), QByteArray("c/"));
    QCOMPARE(*translator.table().folderOf(b), QByteArray("c/b/"));
    QCOMPARE(watchedFolders(translator), (QStringList{"", "ab/", "c/", "c/b/"}));
    QVERIFY(tree.removed.empty());
}

void TestInotifyDrain::folderMovedOutIsForgotten()
{
    WatchedTree watched({"a", "a/b", "ab"});
    QVERIFY(watched.watching);
    auto& [tree, translator] = watched.parts;
    const int a = tree.wd("a/");
    const int b = tree.wd("a/b/");

    const DrainTranslator::Result result = translator.translate({ev(1, IN_MOVED_FROM | IN_ISDIR, "a", 7)});
    QCOMPARE(describe(result.records), QStringList{"2 a"});
    std::vector<int> removed = tree.removed;
    std::sort(removed.begin(), removed.end());
    QCOMPARE(removed, (std::vector<int>{a, b}));
    QCOMPARE(watchedFolders(translator), (QStringList{"", "ab/"}));

    // Whatever the system still queued for them is not reported under a stale path.
    QVERIFY(translator.translate({ev(b, IN_CREATE, "f"), ev(b, IN_IGNORED)}).records.empty());
}

void TestInotifyDrain::folderMovedInIsWatchedSilently()
{
    WatchedTree watched;
    QVERIFY(watched.watching);
    auto& [tree, translator] = watched.parts;
    tree.mkdir("m");
    tree.touch("m/old.txt");
    tree.mkdir("m/k");
    tree.touch("m/k/older.txt");
    const DrainTranslator::Result result = translator.translate({ev(1, IN_MOVED_TO | IN_ISDIR, "m", 3)});
    QCOMPARE(describe(result.records), QStringList{"1 m"});
    QCOMPARE(watchedFolders(translator), (QStringList{"", "m/", "m/k/"}));
    QCOMPARE(describe(translator.translate({ev(tree.wd("m/k/"), IN_CREATE, "new.txt")}).records),
             QStringList{"1 m/k/new.txt"});
}

void TestInotifyDrain::skippedFolderNames()
{
    FakeTree tree;
    tree.mkdir(".git");
    tree.mkdir(".git/objects");
    tree.mkdir("repo");
    tree.mkdir("repo/.git");
    tree.mkdir("repo/x.git");
    tree.mkdir("repo/src");
    DrainTranslator translator(tree, recursive({".git"}));
    QVERIFY(translator.watchTree());
    QCOMPARE(watchedFolders(translator), (QStringList{"", "repo/", "repo/src/", "repo/x.git/"}));
    const int repo = tree.wd("repo/");
    const int src = tree.wd("repo/src/");

    // A new ".git" is reported (the folder test drops it later) but neither watched nor scanned.
    tree.mkdir("new");
    tree.mkdir("new/.git");
    tree.touch("new/.git/HEAD");
    QCOMPARE(describe(translator.translate({ev(1, IN_CREATE | IN_ISDIR, "new")}).records),
             (QStringList{"1 new", "1 new/.git"}));
    QCOMPARE(watchedFolders(translator), (QStringList{"", "new/", "repo/", "repo/src/", "repo/x.git/"}));

    // Renamed to a skipped name: no longer watched.
    tree.rmdirAll("repo/.git/");
    tree.rename("repo/src/", "repo/.git/");
    QCOMPARE(describe(translator
                          .translate({ev(repo, IN_MOVED_FROM | IN_ISDIR, "src", 1),
                                      ev(repo, IN_MOVED_TO | IN_ISDIR, ".git", 1)})
                          .records),
             (QStringList{"4 repo/src", "5 repo/.git"}));
    QCOMPARE(watchedFolders(translator), (QStringList{"", "new/", "repo/", "repo/x.git/"}));
    QCOMPARE(tree.removed, std::vector<int>{src});

    // Renamed from a skipped name: watched from now on.
    tree.rename("repo/.git/", "repo/back/");
    (void)translator.translate(
        {ev(repo, IN_MOVED_FROM | IN_ISDIR, ".git", 2), ev(repo, IN_MOVED_TO | IN_ISDIR, "back", 2)});
    QCOMPARE(watchedFolders(translator), (QStringList{"", "new/", "repo/", "repo/back/", "repo/x.git/"}));
}

void TestInotifyDrain::overflowRewalksTheTree()
{
    FakeTree tree;
    tree.mkdir("a");
    tree.mkdir("gone");
    tree.mkdir("gone/deeper");
    tree.stamped("keep.txt", FileStamp{1, 10});
    tree.stamped("changed.txt", FileStamp{1, 10});
    tree.stamped("removed.txt", FileStamp{1, 10});
    tree.stamped("a/set back.txt", FileStamp{1, 10});
    tree.stamped("gone/f.txt", FileStamp{1, 10});
    tree.stamped("gone/deeper/g.txt", FileStamp{1, 10});
    tree.mkdir("now a file");
    tree.stamped("now a file/in.txt", FileStamp{1, 10});
    DrainTranslator translator(tree, recursive());
    QVERIFY(translator.watchTree());
    const int gone = tree.wd("gone/");
    const int deeper = tree.wd("gone/deeper/");
    const int nowAFile = tree.wd("now a file/");

    // While events were lost: a folder was made (its creation event is lost), another removed,
    // files made, removed, written, their last-write time set back.
    tree.mkdir("a/new");
    tree.stamped("a/new/f.txt", FileStamp{1, 10});
    tree.rmdirAll("gone/");
    tree.stamps.insert("changed.txt", FileStamp{2, 20});
    tree.stamps.insert("a/set back.txt", FileStamp{1, 5});
    tree.removeFile("removed.txt");
    tree.stamped("new.txt", FileStamp{1, 10});
    tree.rmdirAll("now a file/");
    tree.removeFile("now a file");
    tree.stamped("now a file", FileStamp{1, 10});
    const DrainTranslator::Result result =
        translator.translate({ev(1, IN_CREATE, "x"), ev(-1, IN_Q_OVERFLOW), ev(1, IN_CREATE, "y")});
    QVERIFY(result.overflowed);
    QVERIFY(!result.rootGone);
    QStringList records = describe(result.records);
    // A folder's removal follows those of its contents.
    QCOMPARE(records.mid(0, 6), (QStringList{"2 now a file/in.txt", "2 now a file", "2 gone/deeper/g.txt",
                                             "2 gone/deeper", "2 gone/f.txt", "2 gone"}));
    records.sort();
    QCOMPARE(records, (QStringList{"1 a/new", "1 a/new/f.txt", "1 new.txt", "1 now a file", "2 gone", "2 gone/deeper",
                                   "2 gone/deeper/g.txt", "2 gone/f.txt", "2 now a file", "2 now a file/in.txt",
                                   "2 removed.txt", "3 a/set back.txt", "3 changed.txt"}));
    QCOMPARE(watchedFolders(translator), (QStringList{"", "a/", "a/new/"}));
    std::vector<int> removed = tree.removed;
    std::sort(removed.begin(), removed.end());
    std::vector<int> expected{gone, deeper, nowAFile};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(removed, expected);
    QCOMPARE(translator.filesKnown(), std::size_t(6));

    // The creations the walk reported may still be queued: not reported twice. Later changes are
    // told from the stamps the walk took.
    const DrainTranslator::Result next = translator.translate(
        {ev(1, IN_CREATE, "new.txt"), ev(tree.wd("a/new/"), IN_CREATE, "f.txt"), ev(1, IN_CLOSE_WRITE, "changed.txt"),
         ev(tree.wd("a/new/"), IN_DELETE, "f.txt")});
    QCOMPARE(describe(next.records), QStringList{"2 a/new/f.txt"});
}

void TestInotifyDrain::nonRecursiveWatchesTheRootOnly()
{
    FakeTree tree;
    tree.mkdir("sub");
    DrainTranslator translator(tree, DirChangeOptions{});
    QVERIFY(translator.watchTree());
    QCOMPARE(watchedFolders(translator), QStringList{""});
    tree.mkdir("n");
    tree.touch("n/x");
    QCOMPARE(describe(translator.translate({ev(1, IN_CREATE | IN_ISDIR, "n")}).records), QStringList{"1 n"});
    QCOMPARE(watchedFolders(translator), QStringList{""});

    FakeTree missing;
    missing.folders.clear();
    DrainTranslator nothing(missing, recursive());
    QVERIFY(!nothing.watchTree());
}

void TestInotifyDrain::prefixRewriteTouchesOnlyThatSubtree()
{
    WatchTable table;
    table.add(1, "");
    table.add(2, "a/");
    table.add(3, "a/b/");
    table.add(4, "ab/");
    table.add(5, "x/a/");
    table.renamePrefix("a/", "z/");
    QCOMPARE(*table.folderOf(2), QByteArray("z/"));
    QCOMPARE(*table.folderOf(3), QByteArray("z/b/"));
    QCOMPARE(*table.folderOf(4), QByteArray("ab/"));
    QCOMPARE(*table.folderOf(5), QByteArray("x/a/"));
    QCOMPARE(table.wdOf("a/"), -1);
    QCOMPARE(table.wdOf("z/b/"), 3);

    std::vector<int> taken = table.takeSubtree("z/");
    std::sort(taken.begin(), taken.end());
    QCOMPARE(taken, (std::vector<int>{2, 3}));
    QCOMPARE(table.size(), std::size_t(3));

    // A descriptor handed out again for a folder under a new path moves there.
    table.add(4, "ac/");
    QCOMPARE(table.wdOf("ab/"), -1);
    QCOMPARE(table.wdOf("ac/"), 4);
    // A folder removed: a stale IN_IGNORED of its old descriptor leaves the new watch alone.
    table.add(6, "ac/");
    table.removeWd(4);
    QCOMPARE(table.wdOf("ac/"), 6);
}

namespace {

// The files of the watched folder and their stamps at one moment.
using Files = QMap<QByteArray, FileStamp>;

// One drain: the events, the files as they are when the events are handled, and the records.
struct Drain {
    std::vector<Event> events;
    Files files;
    QStringList records;
};

constexpr std::int64_t second = 1'000'000'000;
const FileStamp old{100, 1000 * second};

} // namespace

void TestInotifyDrain::modifiedOnlyWhenTheFileChanged_data()
{
    QTest::addColumn<Files>("atStart"); // when the watch began
    QTest::addColumn<std::vector<Drain>>("drains");
    const std::int64_t t = 5000 * second; // long after the file's last change
    const FileStamp touched{100, t};
    const FileStamp written{140, t};
    const Files a{{"a", old}};
    QTest::newRow("opened read-write and closed, nothing written")
        << a << std::vector<Drain>{{{ev(1, IN_CLOSE_WRITE, "a")}, a, {}}};
    QTest::newRow("written") << a << std::vector<Drain>{{{ev(1, IN_MODIFY, "a"), ev(1, IN_CLOSE_WRITE, "a")},
                                                          {{"a", written}}, {"3 a"}}};
    QTest::newRow("touched") << a << std::vector<Drain>{{{ev(1, IN_ATTRIB, "a"), ev(1, IN_CLOSE_WRITE, "a")},
                                                          {{"a", touched}}, {"3 a"}}};
    QTest::newRow("mode changed") << a << std::vector<Drain>{{{ev(1, IN_ATTRIB, "a")}, a, {}}};
    QTest::newRow("last-write time set back")
        << a << std::vector<Drain>{{{ev(1, IN_ATTRIB, "a")}, {{"a", FileStamp{100, 10 * second}}}, {"3 a"}}};
    QTest::newRow("written through a memory mapping, closed")
        << a << std::vector<Drain>{{{ev(1, IN_CLOSE_WRITE, "a")}, {{"a", touched}}, {"3 a"}}};
    QTest::newRow("gone before its close was handled") << a << std::vector<Drain>{{{ev(1, IN_CLOSE_WRITE, "a")}, {}, {}}};
    QTest::newRow("a folder's mode changed") << Files{} << std::vector<Drain>{{{ev(1, IN_ATTRIB | IN_ISDIR, "a")}, a, {}}};
    // A real change counts once: what follows it in later drains without changing the file again
    // is no second one.
    const Drain write{{ev(1, IN_MODIFY, "a"), ev(1, IN_CLOSE_WRITE, "a")}, {{"a", written}}, {"3 a"}};
    QTest::newRow("written, then opened read-write and closed")
        << a << std::vector<Drain>{write, {{ev(1, IN_CLOSE_WRITE, "a")}, {{"a", written}}, {}}};
    QTest::newRow("written, then its mode or owner changed, or its own last-write time set (touch -r a a)")
        << a << std::vector<Drain>{write, {{ev(1, IN_ATTRIB, "a")}, {{"a", written}}, {}}};
    QTest::newRow("written, then touched")
        << a << std::vector<Drain>{write, {{ev(1, IN_ATTRIB, "a")}, {{"a", FileStamp{140, t + second}}}, {"3 a"}}};
    QTest::newRow("written twice")
        << a << std::vector<Drain>{write, {{ev(1, IN_MODIFY, "a")}, {{"a", FileStamp{180, t + second}}}, {"3 a"}}};
    QTest::newRow("written, the close in a later drain")
        << a << std::vector<Drain>{{{ev(1, IN_MODIFY, "a")}, {{"a", written}}, {"3 a"}},
                                   {{ev(1, IN_CLOSE_WRITE, "a")}, {{"a", written}}, {}}};
    QTest::newRow("made, then closed unchanged")
        << Files{} << std::vector<Drain>{{{ev(1, IN_CREATE, "a"), ev(1, IN_CLOSE_WRITE, "a")}, {{"a", touched}}, {"1 a"}},
                                         {{ev(1, IN_CLOSE_WRITE, "a")}, {{"a", touched}}, {}}};
    // The stamp goes with the name: the renamed file closed unchanged is no change.
    QTest::newRow("renamed, then closed unchanged")
        << a << std::vector<Drain>{{{ev(1, IN_MOVED_FROM, "a", 4), ev(1, IN_MOVED_TO, "b", 4)}, {{"b", old}}, {"4 a", "5 b"}},
                                   {{ev(1, IN_CLOSE_WRITE, "b")}, {{"b", old}}, {}}};
    // Its creation was never read (which a complete record of the folder rules out): told rather
    // than missed.
    QTest::newRow("not seen before") << Files{} << std::vector<Drain>{{{ev(1, IN_ATTRIB, "a")}, a, {"3 a"}}};
}

void TestInotifyDrain::modifiedOnlyWhenTheFileChanged()
{
    QFETCH(Files, atStart);
    QFETCH(std::vector<Drain>, drains);
    FakeTree tree;
    for (auto file = atStart.cbegin(); file != atStart.cend(); ++file)
        tree.stamped(file.key(), file.value());
    DrainTranslator translator(tree, recursive());
    QVERIFY(translator.watchTree());
    for (const Drain& drain : drains) {
        tree.stamps = drain.files;
        QCOMPARE(describe(translator.translate(drain.events).records), drain.records);
    }
}

void TestInotifyDrain::filesKnownFollowTheTree()
{
    WatchedTree watched;
    auto& [tree, translator] = watched.parts;
    tree.mkdir("d");
    tree.stamped("a", old);
    tree.stamped("d/b", old);
    QVERIFY(translator.watchTree());
    QCOMPARE(translator.filesKnown(), std::size_t(2));
    const int d = tree.wd("d/");
    // Made, removed, renamed, moved in, moved out: the record of each folder follows.
    (void)translator.translate({ev(1, IN_CREATE, "c"), ev(1, IN_DELETE, "a"), ev(d, IN_MOVED_FROM, "b", 2),
                                ev(d, IN_MOVED_TO, "e", 2), ev(1, IN_MOVED_TO, "in", 3)});
    QCOMPARE(translator.filesKnown(), std::size_t(3));
    (void)translator.translate({ev(1, IN_MOVED_FROM, "in", 4)});
    QCOMPARE(translator.filesKnown(), std::size_t(2));
    // A folder moved out takes its files along; one removed its own.
    (void)translator.translate({ev(1, IN_MOVED_FROM | IN_ISDIR, "d", 5)});
    QCOMPARE(translator.filesKnown(), std::size_t(1));
    tree.mkdir("f");
    tree.stamped("f/g", old);
    (void)translator.translate({ev(1, IN_CREATE | IN_ISDIR, "f")});
    QCOMPARE(translator.filesKnown(), std::size_t(2));
    const int f = tree.wd("f/");
    (void)translator.translate({ev(f, IN_DELETE_SELF), ev(f, IN_IGNORED)});
    QCOMPARE(translator.filesKnown(), std::size_t(1));
}

void TestInotifyDrain::notFoldersAreThoseLookedAtLast()
{
    WatchedTree watched;
    QVERIFY(watched.watching);
    auto& [tree, translator] = watched.parts;
    // Written: looked at when the drain is over, a file. Removed: gone. Removed and made again as
    // a folder: a folder. Made a folder by the time the drain is over: a folder. Closed unchanged:
    // looked at before the drain was over, not at its end.
    tree.stamps.insert("written", old);
    tree.stamps.insert("closed", old);
    tree.mkdir("now a folder");
    const DrainTranslator::Result result = translator.translate(
        {ev(1, IN_CREATE, "written"), ev(1, IN_MODIFY, "written"), ev(1, IN_CREATE, "removed"),
         ev(1, IN_DELETE, "removed"), ev(1, IN_DELETE, "replaced"), ev(1, IN_CREATE | IN_ISDIR, "replaced"),
         ev(1, IN_CREATE, "now a folder"), ev(1, IN_CLOSE_WRITE, "closed")});
    QCOMPARE(describe(result.records), (QStringList{"1 written", "3 written", "1 removed", "2 removed", "2 replaced",
                                                    "1 replaced", "1 now a folder", "3 closed"}));
    QCOMPARE(result.notFolders, (QSet<QString>{"written", "removed"}));
}

void TestInotifyDrain::watchLimitLeavesFoldersUnwatched()
{
    FakeTree tree;
    for (const char* folder : {"a", "a/b", "c", "c/d", "c/d/e"})
        tree.mkdir(folder);
    tree.limit = 3; // the root, a/ and c/
    DrainTranslator translator(tree, recursive());
    QVERIFY(translator.watchTree());
    QCOMPARE(watchedFolders(translator), (QStringList{"", "a/", "c/"}));
    // Counted with the folders below the first one left out.
    QCOMPARE(translator.takeUnwatched(), (Unwatched{"a/b/", 3}));
    QCOMPARE(translator.takeUnwatched(), Unwatched{}); // told once

    // A folder made later at the limit is counted too, when the drain that brings it is translated.
    tree.mkdir("n");
    (void)translator.translate({ev(1, IN_CREATE | IN_ISDIR, "n")});
    QCOMPARE(translator.takeUnwatched(), (Unwatched{"n/", 1}));

    // With room again, the next walk of the tree (here after lost events) watches them all.
    tree.limit = -1;
    (void)translator.translate({ev(-1, IN_Q_OVERFLOW)});
    QCOMPARE(watchedFolders(translator), (QStringList{"", "a/", "a/b/", "c/", "c/d/", "c/d/e/", "n/"}));
    QCOMPARE(translator.takeUnwatched(), Unwatched{});

    // The watched folder itself at the limit: nothing is watched, and it is the one told.
    FakeTree full;
    full.mkdir("x");
    full.limit = 0;
    DrainTranslator none(full, recursive());
    QVERIFY(!none.watchTree());
    QCOMPARE(none.takeUnwatched(), (Unwatched{"", 2}));
}

QTEST_APPLESS_MAIN(TestInotifyDrain)
#include "tst_inotifydrain.moc"
