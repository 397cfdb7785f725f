// The lists of repository state: events per repository, modified folders and pulled repositories.
#include "core/SortedStringList.h"
#include "git/RepoEvents.h"
#include "core/RepoLists.h"
#include "tests/git/RepoTree.h"

#include <QTest>

// Case-insensitive lookups for repository events and modified folders, and case-sensitive matching
// of whole names for pulled repositories, each behaviour checked by its own case.
class TestRepoLists : public QObject {
    Q_OBJECT

private slots:
    void eventsKeepOrderAndDuplicates();
    void eventsShareOneEntryWhateverTheCase_data();
    void eventsShareOneEntryWhateverTheCase();
    void eventsOfAnUnknownRepository();
    void programWideEventsLiveBetweenCreateAndFree();
    void modifiedFoldersIgnoreCase();
    void modifiedFoldersAreSorted();
    void trailingSeparatorMakesAnotherItem();
    void pruneKeepsExistingFolders();
    void pulledNamesAreWholeItems();
    void forgetRemovesOnlyThatName();
    void emptyNameCountsAsPulled();
};

void TestRepoLists::eventsKeepOrderAndDuplicates()
{
    RepoEventsMap events;
    events.append(QStringLiteral("myrepo"), QStringLiteral("MODIFIED a.txt"));
    events.append(QStringLiteral("myrepo"), QStringLiteral("ADDED docs/b.txt"));
    events.append(QStringLiteral("myrepo"), QStringLiteral("MODIFIED a.txt"));
    // Events of one repository come back in the order they were appended, each followed by CR LF,
    // and a repeated event is kept twice.
    QCOMPARE(events.get(QStringLiteral("myrepo")),
             QStringLiteral("MODIFIED a.txt\r\nADDED docs/b.txt\r\nMODIFIED a.txt\r\n"));
}

void TestRepoLists::eventsShareOneEntryWhateverTheCase_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("ASCII") << "MyRepo" << "myrepo";
    // Case folding covers letters outside ASCII too: "Ärger" and "äRGER" name the same entry.
    QTest::newRow("non-ASCII") << QString::fromUtf8("Ärger") << QString::fromUtf8("äRGER");
}

void TestRepoLists::eventsShareOneEntryWhateverTheCase()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    RepoEventsMap events;
    events.append(first, QStringLiteral("MODIFIED a.txt"));
    events.append(second, QStringLiteral("REMOVED b.txt"));
    events.append(QStringLiteral("other"), QStringLiteral("ADDED c.txt"));
    const QString both = QStringLiteral("MODIFIED a.txt\r\nREMOVED b.txt\r\n");
    // Either spelling reads the shared entry. Removing it by one spelling clears it for the other,
    // while other repositories keep their events.
    QCOMPARE(events.get(first), both);
    QCOMPARE(events.get(second), both);
    events.remove(second);
    QCOMPARE(events.get(first), QString());
    QCOMPARE(events.get(QStringLiteral("other")), QStringLiteral("ADDED c.txt\r\n"));
}

void TestRepoLists::eventsOfAnUnknownRepository()
{
    RepoEventsMap events;
    events.append(QStringLiteral("shop"), QStringLiteral("ADDED a.txt"));
    // Names match whole: a prefix of "shop" finds nothing, and removing a prefix or a longer name
    // leaves "shop" untouched.
    QCOMPARE(events.get(QStringLiteral("sho")), QString());
    events.remove(QStringLiteral("sho"));
    events.remove(QStringLiteral("shopping"));
    QCOMPARE(events.get(QStringLiteral("shop")), QStringLiteral("ADDED a.txt\r\n"));
}

void TestRepoLists::programWideEventsLiveBetweenCreateAndFree()
{
    // Before createRepoEventsMap the program-wide list does not exist. Appending then does not
    // fail, and the early event is not there once the list is made.
    QVERIFY(repoEventsMap() == nullptr);
    appendRepoEvent(QStringLiteral("shop"), QStringLiteral("ADDED early.txt")); // before the list exists
    createRepoEventsMap();
    QVERIFY(repoEventsMap() != nullptr);
    QCOMPARE(getRepoEvents(QStringLiteral("shop")), QString());
    appendRepoEvent(QStringLiteral("shop"), QStringLiteral("ADDED a.txt"));
    appendRepoEvent(QStringLiteral("Shop"), QStringLiteral("MODIFIED a.txt"));
    QCOMPARE(getRepoEvents(QStringLiteral("SHOP")), QStringLiteral("ADDED a.txt\r\nMODIFIED a.txt\r\n"));
    deleteRepoEvents(QStringLiteral("shop"));
    QCOMPARE(getRepoEvents(QStringLiteral("shop")), QString());
    appendRepoEvent(QStringLiteral("shop"), QStringLiteral("ADDED late.txt"));
    // After freeRepoEventsMap, reads give an empty string and deleting does nothing, so the free
    // functions stay callable without a list.
    freeRepoEventsMap();
    QVERIFY(repoEventsMap() == nullptr);
    QCOMPARE(getRepoEvents(QStringLiteral("shop")), QString());
    deleteRepoEvents(QStringLiteral("shop"));
}

void TestRepoLists::modifiedFoldersIgnoreCase()
{
    SortedStringList folders;
    // add returns true only for a new folder. A spelling that differs only in case counts as
    // already present, and the first spelling is the one kept.
    QVERIFY(folders.add(QStringLiteral("/data/repo/")));
    QVERIFY(!folders.add(QStringLiteral("/data/repo/")));
    QVERIFY(!folders.add(QStringLiteral("/data/Repo/")));
    QCOMPARE(folders.entries(), QStringList{QStringLiteral("/data/repo/")});
    QVERIFY(folders.contains(QStringLiteral("/DATA/REPO/")));
    QVERIFY(!folders.remove(QStringLiteral("/data/rep/")));
    // remove needs the whole path, apart from case, and returns whether an entry went.
    QVERIFY(folders.remove(QStringLiteral("/Data/REPO/")));
    QVERIFY(folders.isEmpty());
}

void TestRepoLists::modifiedFoldersAreSorted()
{
    SortedStringList folders;
    for (const char* folder : {"/data/zeta/", "/data/Alpha/", "/data/beta/", "/data/Gamma/", "/data/alpha2/"})
        folders.add(QString::fromLatin1(folder));
    // Sorted without regard to case: "Alpha" comes before "alpha2", and "beta" before "Gamma".
    QCOMPARE(folders.entries(), (QStringList{"/data/Alpha/", "/data/alpha2/", "/data/beta/", "/data/Gamma/",
                                             "/data/zeta/"}));
    QVERIFY(folders.contains(QStringLiteral("/data/GAMMA/")));
    QVERIFY(!folders.contains(QStringLiteral("/data/gamm/")));
}

void TestRepoLists::trailingSeparatorMakesAnotherItem()
{
    SortedStringList folders;
    QVERIFY(folders.add(QStringLiteral("/data/repo/")));
    // The final separator is part of the text, so the path with it and the path without it are two
    // items.
    QVERIFY(folders.add(QStringLiteral("/data/repo")));
    QCOMPARE(folders.count(), 2);
    QVERIFY(folders.remove(QStringLiteral("/data/repo")));
    QCOMPARE(folders.entries(), QStringList{QStringLiteral("/data/repo/")});
}

void TestRepoLists::pruneKeepsExistingFolders()
{
    RepoTree tree;
    QVERIFY(tree.make({"a", "b", "c", "file:f"}));
    SortedStringList folders;
    for (const char* name : {"a/", "b/", "c/", "f", "never/"})
        folders.add(tree.path(QString::fromLatin1(name)));
    QVERIFY(QDir(tree.path(QStringLiteral("b"))).removeRecursively());
    // Only entries that are existing folders survive: b was removed, f is a file and never/ was
    // never made.
    pruneMissingFolders(folders);
    QCOMPARE(folders.entries(), (QStringList{tree.path("a/"), tree.path("c/")}));
}

void TestRepoLists::pulledNamesAreWholeItems()
{
    PulledRepos pulled;
    // Names match whole and with case: "alphabet" being pulled says nothing about "alpha" or
    // "Alphabet".
    pulled.markPulled(QStringLiteral("alphabet"));
    QVERIFY(pulled.isPulled(QStringLiteral("alphabet")));
    QVERIFY(!pulled.isPulled(QStringLiteral("alpha")));
    QVERIFY(!pulled.isPulled(QStringLiteral("Alphabet")));
    pulled.markPulled(QStringLiteral("alpha"));
    // Marking a name twice keeps a single entry. Names keep the order they were marked in, and
    // text() writes each one after a comma.
    pulled.markPulled(QStringLiteral("alpha"));
    QCOMPARE(pulled.names(), (QStringList{"alphabet", "alpha"}));
    QCOMPARE(pulled.text(), QStringLiteral(",alphabet,alpha"));
}

void TestRepoLists::forgetRemovesOnlyThatName()
{
    PulledRepos pulled;
    for (const char* name : {"alpha", "alphabet", "beta"})
        pulled.markPulled(QString::fromLatin1(name));
    // Forgetting "alpha" leaves "alphabet", so removal goes by whole item, not by substring.
    pulled.forget(QStringLiteral("alpha"));
    QCOMPARE(pulled.text(), QStringLiteral(",alphabet,beta"));
    // forget matches case too: "Beta" leaves "beta" in place, and an unknown name is ignored.
    pulled.forget(QStringLiteral("Beta"));
    pulled.forget(QStringLiteral("gamma"));
    QCOMPARE(pulled.names(), (QStringList{"alphabet", "beta"}));
}

void TestRepoLists::emptyNameCountsAsPulled()
{
    // A file outside every repository: no pull is offered for it.
    PulledRepos pulled;
    QVERIFY(pulled.isPulled(QString()));
    // Marking the empty name adds nothing to the text.
    pulled.markPulled(QString());
    QCOMPARE(pulled.text(), QString());
}

QTEST_GUILESS_MAIN(TestRepoLists)
#include "tst_repolists.moc"
