// Which folder commands the folder menu offers, on real folders.
#include "workfolder/FolderMenuState.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestFolderMenuState : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void folders_data();
    void folders();
    void nothingSelectedOffersNothing();

private:
    // Made once for all rows and kept until the test case ends, so every row reads the same folder
    // tree.
    QTemporaryDir root_;
    // Restored in cleanupTestCase, because nothingSelectedOffersNothing changes the working
    // directory and later test cases should not run from inside the temporary tree.
    QString previousCurrent_;
};

void TestFolderMenuState::initTestCase()
{
    QVERIFY(root_.isValid());
    QDir dir(root_.path());
    // A ".git" folder makes its parent a repository root and a ".stfolder" marks a synchronised
    // folder; "syncedrepo" and "repo/inner" combine both kinds.
    for (const char* path : {"plain", "repo/.git", "repo/sub/deeper", "synced/.stfolder", "syncedrepo/.git",
                             "syncedrepo/.stfolder", "repo/inner/.stfolder"})
        QVERIFY(dir.mkpath(QString::fromLatin1(path)));
    previousCurrent_ = QDir::currentPath();
}

void TestFolderMenuState::cleanupTestCase()
{
    QDir::setCurrent(previousCurrent_);
}

void TestFolderMenuState::folders_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("organisationSet");
    QTest::addColumn<bool>("cloneInto");
    // Going by the rows, gitActions needs a repository root and organisationSet together, while
    // cloneInto ignores organisationSet and is offered only outside repositories and synchronised
    // folders.
    QTest::addColumn<bool>("gitActions");

    QTest::newRow("plain folder") << "plain/" << true << true << false;
    QTest::newRow("plain folder, no organisation") << "plain/" << false << true << false;
    QTest::newRow("repository root") << "repo/" << true << false << true;
    QTest::newRow("repository root, no organisation") << "repo/" << false << false << false;
    QTest::newRow("inside a repository") << "repo/sub/" << true << false << false;
    QTest::newRow("deep inside a repository") << "repo/sub/deeper/" << true << false << false;
    QTest::newRow("synchronised folder") << "synced/" << true << false << false;
    QTest::newRow("synchronised repository root") << "syncedrepo/" << true << false << true;
    QTest::newRow("synchronised folder inside a repository") << "repo/inner/" << true << false << false;
    // Never created, yet it offers cloning just like "plain/".
    QTest::newRow("folder gone") << "gone/" << true << true << false;
}

void TestFolderMenuState::folders()
{
    QFETCH(QString, folder);
    QFETCH(bool, organisationSet);
    QFETCH(bool, cloneInto);
    QFETCH(bool, gitActions);
    // The relative folders all end in a slash, so the path passed is a folder path with its
    // trailing separator.
    const FolderMenuState state = folderMenuState(root_.path() + QLatin1Char('/') + folder, organisationSet);
    QCOMPARE(state.cloneInto, cloneInto);
    QCOMPARE(state.gitActions, gitActions);
}

void TestFolderMenuState::nothingSelectedOffersNothing()
{
    // Run from a repository root, a bare ".git" would be found relative to the working directory.
    QVERIFY(QDir::setCurrent(root_.path() + QStringLiteral("/repo")));
    const FolderMenuState state = folderMenuState(QString(), true);
    QVERIFY(!state.cloneInto);
    QVERIFY(!state.gitActions);
}

QTEST_APPLESS_MAIN(TestFolderMenuState)
#include "tst_foldermenustate.moc"
