// The texts of repository files kept between file events: read again whenever the file moved.
#include "core/AppErrors.h"
#include "git/RepoFileCache.h"
#include "tests/git/RepoTree.h"

#include <QTest>

class TestRepoFileCache : public QObject {
    Q_OBJECT

private slots:
    void followsTheFileOnDisk();
    void keepsATextOnlyOnceItSettled();
    void manyFilesEachReadRight();
};

namespace {

// Keeps every text at once: what the cache gives back then depends on the identity alone.
RepoFileCache keepingAtOnce()
{
    return RepoFileCache(platform::fileIdentity, [] { return platform::fileClockNowNs() + RepoFileCache::settleNs; });
}

} // namespace

void TestRepoFileCache::followsTheFileOnDisk()
{
    RepoTree tree;
    QVERIFY(tree.isValid());
    RepoFileCache cache = keepingAtOnce();
    const QString hook = tree.path(QStringLiteral("repo/.git/hooks/pre-push"));

    QCOMPARE(cache.read(hook), std::nullopt);
    // A leading byte-order mark is dropped, as by a plain read, also when the text is kept.
    QVERIFY(tree.write(QStringLiteral("repo/.git/hooks/pre-push"), "\xEF\xBB\xBFhandlePrePush/acme/"));
    QCOMPARE(cache.read(hook), QStringLiteral("handlePrePush/acme/"));
    QCOMPARE(cache.read(hook), QStringLiteral("handlePrePush/acme/"));
    // Written again where it lies.
    QVERIFY(tree.write(QStringLiteral("repo/.git/hooks/pre-push"), "handlePrePush/acme2/ \"ü\"\\"));
    QCOMPARE(cache.read(hook), QString::fromUtf8("handlePrePush/acme2/ \"ü\"\\"));
    // Replaced by another file of the same size, as Git and editors replace files.
    QVERIFY(tree.write(QStringLiteral("other"), "handlePrePush/other/ \"ü\"\\"));
    QVERIFY(QFile::remove(hook));
    QVERIFY(QFile::rename(tree.path(QStringLiteral("other")), hook));
    QCOMPARE(cache.read(hook), QString::fromUtf8("handlePrePush/other/ \"ü\"\\"));
    // Gone, then a folder in its place, which cannot be read as a file.
    QVERIFY(QFile::remove(hook));
    QCOMPARE(cache.read(hook), std::nullopt);
    QVERIFY(tree.mkdir(QStringLiteral("repo/.git/hooks/pre-push")));
    QVERIFY_THROWS_EXCEPTION(AppError, (void)cache.read(hook));
}

void TestRepoFileCache::keepsATextOnlyOnceItSettled()
{
    RepoTree tree;
    QVERIFY(tree.isValid());
    QVERIFY(tree.write(QStringLiteral("config"), "url = x/one.git"));
    const QString config = tree.path(QStringLiteral("config"));
    // File times that did not move although the text did: a second write within the first one's
    // step of the clock. A text read that soon after a change is not kept.
    const platform::FileIdentity frozen{1, 2, 15, 1'000'000'000'000, 1'000'000'000'000};
    std::int64_t now = frozen.changedNs + RepoFileCache::settleNs - 1;
    RepoFileCache cache([&](const QString&) { return frozen; }, [&] { return now; });

    QCOMPARE(cache.read(config), QStringLiteral("url = x/one.git"));
    QVERIFY(tree.write(QStringLiteral("config"), "url = x/two.git"));
    QCOMPARE(cache.read(config), QStringLiteral("url = x/two.git"));
    // Settled: the text is kept, and only a move of the file's identity reads it again.
    now = frozen.changedNs + RepoFileCache::settleNs;
    QCOMPARE(cache.read(config), QStringLiteral("url = x/two.git"));
    QVERIFY(tree.write(QStringLiteral("config"), "url = x/333.git"));
    QCOMPARE(cache.read(config), QStringLiteral("url = x/two.git"));
}

void TestRepoFileCache::manyFilesEachReadRight()
{
    RepoTree tree;
    QVERIFY(tree.isValid());
    RepoFileCache cache = keepingAtOnce();
    const int files = int(RepoFileCache::capacity) * 2 + 3;
    for (int i = 0; i < files; ++i)
        QVERIFY(tree.write(QStringLiteral("f%1").arg(i), QByteArray::number(i)));
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < files; ++i)
            QCOMPARE(cache.read(tree.path(QStringLiteral("f%1").arg(i))), QString::number(i));
}

QTEST_GUILESS_MAIN(TestRepoFileCache)
#include "tst_repofilecache.moc"
