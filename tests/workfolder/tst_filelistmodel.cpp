// The file list's model on real folders: what it lists, how it sorts, and that reading the same
// folder again keeps the selection.
#include "tests/workfolder/FileListRows.h"
#include "workfolder/FileListModel.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A folder of files whose order differs by every column.
class Folder {
public:
    // ok starts as whether the temporary folder could be made, and the && skips every later write
    // after the first failure, so a test only has to check ok once. The sizes give each column its
    // own order: by size ascending it is zeta.md (5), delta.c (50), Alpha.md (100), gamma (200),
    // beta.txt (300). By name, Alpha.md comes first only because case is folded.
    Folder()
    {
        ok = dir.isValid();
        const std::pair<const char*, qsizetype> files[] = {
            {"beta.txt", 300}, {"Alpha.md", 100}, {"gamma", 200}, {"delta.c", 50}, {"zeta.md", 5},
        };
        for (const auto& [name, size] : files)
            ok = ok && writeFile(path(QString::fromLatin1(name)), size);
    }
    // With no name the result ends in "/", which is the form rootPath() reports back, so tests
    // compare the two directly.
    [[nodiscard]] QString path(const QString& name = QString()) const { return dir.path() + QLatin1Char('/') + name; }

    // The folder and every file written into it are deleted when the Folder goes out of scope, so
    // each slot starts from a fresh copy.
    QTemporaryDir dir;
    // Stays false when the folder could not be made or any file could not be written; every test
    // verifies it before using the folder.
    bool ok = false;
};

} // namespace

// Each slot builds its own Folder and model, so no state passes from one test to the next; each
// _data slot feeds rows to the slot of the same name.
class TestFileListModel : public QObject {
    Q_OBJECT

private slots:
    void listsFilesOnly();
    void columns();
    void sorting_data();
    void sorting();
    void sortIsKeptForLaterReads();
    void readingAgainKeepsTheSelection();
    void readingAgainDropsOnlyFilesThatAreGone();
    void settingTheSameRootReadsAgain();
    void anotherRootResets();
    void missingFolderListsNothing();
    void oneFileFollowed_data();
    void oneFileFollowed();
    void oneFileKeepsTheSelectionOfOthers();
    void queuedChangesWaitUntilApplied();
};

void TestFileListModel::listsFilesOnly()
{
    Folder folder;
    QVERIFY(folder.ok);
    // A dot file, a subfolder holding a file of its own and a dangling link must all stay out of
    // the list. The link to gamma resolves to a file, so it is listed under its link name.
    QVERIFY(writeFile(folder.path(QStringLiteral(".hidden")), 1));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(writeFile(folder.path(QStringLiteral("sub/inner.txt")), 1));
    // QFile::link takes the target first: broken.lnk points at "nowhere", which is never created.
    QVERIFY(QFile::link(folder.path(QStringLiteral("nowhere")), folder.path(QStringLiteral("broken.lnk"))));
    QVERIFY(QFile::link(folder.path(QStringLiteral("gamma")), folder.path(QStringLiteral("link-to-gamma"))));

    FileListModel model;
    model.setRootPath(folder.path());
    QCOMPARE(model.rootPath(), folder.path());
    // No sort column: names in the name column's order.
    QCOMPARE(names(model), (QStringList{"Alpha.md", "beta.txt", "delta.c", "gamma", "link-to-gamma", "zeta.md"}));
    // filePath joins the root path with the row's name. Row 1 is beta.txt because the folded names
    // put Alpha.md first.
    QCOMPARE(model.filePath(1), folder.path(QStringLiteral("beta.txt")));
    // Alpha.md, beta.txt and delta.c come before gamma, giving row 3. rowOf returns -1 for any
    // name that is not listed, as the hidden file shows.
    QCOMPARE(model.rowOf(QStringLiteral("gamma")), 3);
    QCOMPARE(model.rowOf(QStringLiteral(".hidden")), -1);
}

void TestFileListModel::columns()
{
    Folder folder;
    QVERIFY(folder.ok);
    FileListModel model;
    model.setRootPath(folder.path());
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Size"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Type"));

    const int beta = model.rowOf(QStringLiteral("beta.txt"));
    QCOMPARE(model.index(beta, 0).data().toString(), QStringLiteral("beta.txt"));
    // The Size column's display text is the locale's traditional size format with one decimal,
    // while SizeRole gives the plain byte count, 300 here.
    QCOMPARE(model.index(beta, 1).data().toString(), QLocale().formattedDataSize(300, 1, QLocale::DataSizeTraditionalFormat));
    QCOMPARE(model.index(beta, 1).data(FileListModel::SizeRole).toLongLong(), 300);
    // The Type column shows the extension with its dot. gamma has no dot, so its cell is an empty
    // string.
    QCOMPARE(model.index(beta, 2).data().toString(), QStringLiteral(".txt"));
    QCOMPARE(model.index(model.rowOf(QStringLiteral("gamma")), 2).data().toString(), QString());
    // Every name cell carries an icon, and no cell may be edited in place.
    QVERIFY(!model.index(beta, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(!(model.flags(model.index(beta, 0)) & Qt::ItemIsEditable));
}

// Each row names the sorted column, the direction and the full name order expected from Folder's
// five files.
void TestFileListModel::sorting_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("name A-Z") << 0 << Qt::AscendingOrder
                              << QStringList{"Alpha.md", "beta.txt", "delta.c", "gamma", "zeta.md"};
    QTest::newRow("name Z-A") << 0 << Qt::DescendingOrder
                              << QStringList{"zeta.md", "gamma", "delta.c", "beta.txt", "Alpha.md"};
    // Sizes of 5, 50, 100, 200 and 300 bytes, smallest first.
    QTest::newRow("size ascending") << 1 << Qt::AscendingOrder
                                    << QStringList{"zeta.md", "delta.c", "Alpha.md", "gamma", "beta.txt"};
    QTest::newRow("size descending") << 1 << Qt::DescendingOrder
                                     << QStringList{"beta.txt", "gamma", "Alpha.md", "delta.c", "zeta.md"};
    // Equal types keep the name order in both directions.
    QTest::newRow("type ascending") << 2 << Qt::AscendingOrder
                                    << QStringList{"gamma", "delta.c", "Alpha.md", "zeta.md", "beta.txt"};
    // Extensions in descending byte order are ".txt", ".md", ".c" and gamma's empty one. Alpha.md
    // and zeta.md share ".md" and stay in name order, so this list is not the ascending list
    // reversed.
    QTest::newRow("type descending") << 2 << Qt::DescendingOrder
                                     << QStringList{"beta.txt", "Alpha.md", "zeta.md", "delta.c", "gamma"};
}

void TestFileListModel::sorting()
{
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, expected);
    Folder folder;
    QVERIFY(folder.ok);
    FileListModel model;
    model.setRootPath(folder.path());
    QItemSelectionModel selection(&model);
    // The row is selected before sorting. The check after the sort shows that the model moved the
    // persistent indexes the selection model holds, instead of leaving the selection on the old
    // row number.
    selection.select(model.index(model.rowOf(QStringLiteral("gamma")), 0),
                     QItemSelectionModel::Select | QItemSelectionModel::Rows);

    model.sort(column, order);
    QCOMPARE(names(model), expected);
    // sortColumn and sortOrder report exactly what sort() was given, in each of the six rows.
    QCOMPARE(model.sortColumn(), column);
    QCOMPARE(model.sortOrder(), order);
    QCOMPARE(selectedNames(model, selection), QStringList{"gamma"}); // the selection moves with its row
}

void TestFileListModel::sortIsKeptForLaterReads()
{
    Folder folder;
    QVERIFY(folder.ok);
    FileListModel model;
    model.setRootPath(folder.path());
    // Sort by size, largest first. big.bin, at 1000 bytes, outgrows every file of Folder, so it
    // heads the list only if reload applies the same sort.
    model.sort(1, Qt::DescendingOrder);
    QVERIFY(writeFile(folder.path(QStringLiteral("big.bin")), 1000));
    model.reload();
    QCOMPARE(names(model).first(), QStringLiteral("big.bin"));

    QTemporaryDir other;
    QVERIFY(writeFile(other.path() + QStringLiteral("/small"), 1));
    QVERIFY(writeFile(other.path() + QStringLiteral("/large"), 9));
    // A new root keeps the sort as well: large (9 bytes) comes before small (1 byte).
    model.setRootPath(other.path());
    QCOMPARE(names(model), (QStringList{"large", "small"}));
}

void TestFileListModel::readingAgainKeepsTheSelection()
{
    Folder folder;
    QVERIFY(folder.ok);
    FileListModel model;
    model.setRootPath(folder.path());
    QItemSelectionModel selection(&model);
    // Alpha.md (row 0) and gamma (row 3) are selected as whole rows.
    for (const char* name : {"Alpha.md", "gamma"})
        selection.select(model.index(model.rowOf(QString::fromLatin1(name)), 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate makes gamma the current index without touching the selection.
    selection.setCurrentIndex(model.index(model.rowOf(QStringLiteral("gamma")), 0), QItemSelectionModel::NoUpdate);
    // These spies catch any signal the reread might send; all of them must stay silent.
    QSignalSpy selectionChanged(&selection, &QItemSelectionModel::selectionChanged);
    QSignalSpy currentChanged(&selection, &QItemSelectionModel::currentChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // A new file sorts in front of both: their rows move, the selection follows them.
    QVERIFY(writeFile(folder.path(QStringLiteral("aaa.txt")), 1));
    // Setting the same root reads the folder again. aaa.txt folds to AAA.TXT, which sorts before
    // ALPHA.MD, so Alpha.md moves to row 1 and gamma to row 4.
    model.setRootPath(folder.path());
    QCOMPARE(model.rowOf(QStringLiteral("aaa.txt")), 0);
    QCOMPARE(selectedNames(model, selection), (QStringList{"Alpha.md", "gamma"}));
    QCOMPARE(model.fileName(selection.currentIndex().row()), QStringLiteral("gamma"));
    // The same files are still selected and only their rows moved. So neither the selection nor
    // the current index may be reported as changed, and the model may not reset.
    QCOMPARE(selectionChanged.count(), 0);
    QCOMPARE(currentChanged.count(), 0);
    QCOMPARE(reset.count(), 0);
}

void TestFileListModel::readingAgainDropsOnlyFilesThatAreGone()
{
    Folder folder;
    QVERIFY(folder.ok);
    FileListModel model;
    model.setRootPath(folder.path());
    QItemSelectionModel selection(&model);
    for (const char* name : {"Alpha.md", "gamma", "zeta.md"})
        selection.select(model.index(model.rowOf(QString::fromLatin1(name)), 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);

    QVERIFY(QFile::remove(folder.path(QStringLiteral("gamma"))));
    QVERIFY(QFile::remove(folder.path(QStringLiteral("beta.txt"))));
    // reload reads the folder again. The two removed files lose their rows, and gamma's selection
    // goes with its row.
    model.reload();
    QCOMPARE(names(model), (QStringList{"Alpha.md", "delta.c", "zeta.md"}));
    QCOMPARE(selectedNames(model, selection), (QStringList{"Alpha.md", "zeta.md"}));
}

void TestFileListModel::settingTheSameRootReadsAgain()
{
    Folder folder;
    QVERIFY(folder.ok);
    FileListModel model;
    model.setRootPath(folder.path());
    QVERIFY(writeFile(folder.path(QStringLiteral("new.txt")), 1));
    // The model does not see a new file by itself; only a new read lists it.
    QCOMPARE(model.rowOf(QStringLiteral("new.txt")), -1);
    // chopped(1) drops the trailing "/". The path then differs as text but names the same folder,
    // which must count as the same root and be read again.
    model.setRootPath(folder.path().chopped(1)); // the same folder, written without the final "/"
    QVERIFY(model.rowOf(QStringLiteral("new.txt")) >= 0);
    // rootPath is given back with its trailing "/", whatever form was passed.
    QCOMPARE(model.rootPath(), folder.path());
}

void TestFileListModel::anotherRootResets()
{
    Folder folder;
    QVERIFY(folder.ok);
    QTemporaryDir other;
    QVERIFY(writeFile(other.path() + QStringLiteral("/only.txt"), 1));
    FileListModel model;
    model.setRootPath(folder.path());
    QItemSelectionModel selection(&model);
    // Row 0 is selected so that the reset can be seen to clear it.
    selection.select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.setRootPath(other.path());
    // Unlike a reread of the same folder, a new folder resets the model exactly once. The reset
    // drops every index, and with them the selection.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(names(model), QStringList{"only.txt"});
    QVERIFY(!selection.hasSelection());
}

void TestFileListModel::missingFolderListsNothing()
{
    Folder folder;
    QVERIFY(folder.ok);
    FileListModel model;
    model.setRootPath(folder.path());
    // The folder itself is removed. A reload must then give an empty list instead of keeping the
    // old rows.
    QVERIFY(folder.dir.remove());
    model.reload();
    QCOMPARE(model.rowCount(), 0);
    // A folder that never existed also lists nothing, and its path is still stored with a trailing
    // "/".
    model.setRootPath(QStringLiteral("/no/such/folder"));
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.rootPath(), QStringLiteral("/no/such/folder/"));
}

// A change to one file, then the model told of that file alone: the rows must be what a whole read of
// the folder gives, in the same order, without the folder being read.
void TestFileListModel::oneFileFollowed_data()
{
    QTest::addColumn<int>("column"); // -1: the base order only
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QString>("change"); // "add", "remove", "resize", "hide", "folder", "link"
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    // Six sort setups, from no sort column to each column, times eleven changes give 66 rows. The
    // sizes column runs in both directions and type only ascending.
    for (const auto& [column, ascending] : {std::pair{-1, true}, {0, true}, {0, false}, {1, true}, {1, false}, {2, true}}) {
        // Builds the tag prefix, for example "-1 up" for the base order or "1 down" for size
        // descending.
        const QByteArray sort = QByteArray::number(column) + (ascending ? " up" : " down");
        QTest::addRow("%s: new file", sort.constData()) << column << ascending << "add" << "carrot.md" << 120;
        QTest::addRow("%s: new first", sort.constData()) << column << ascending << "add" << "aaa" << 1;
        QTest::addRow("%s: new, blank and non-ASCII", sort.constData()) << column << ascending << "add" << " ä b.txt" << 7;
        QTest::addRow("%s: removed", sort.constData()) << column << ascending << "remove" << "beta.txt" << 0;
        // zeta.md grows from 5 to 1000 bytes, past beta.txt's 300, so under a size sort it must
        // move from one end of the list to the other.
        QTest::addRow("%s: grown past all", sort.constData()) << column << ascending << "resize" << "zeta.md" << 1000;
        QTest::addRow("%s: shrunk below all", sort.constData()) << column << ascending << "resize" << "beta.txt" << 1;
        QTest::addRow("%s: same size", sort.constData()) << column << ascending << "resize" << "gamma" << 200;
        // The last four rows change nothing that may be listed: a dot file, a folder, a dangling
        // link, and a name nothing is written to. The "none" change matches no branch of the test,
        // so that name is never written.
        QTest::addRow("%s: hidden file", sort.constData()) << column << ascending << "add" << ".dot" << 3;
        QTest::addRow("%s: folder", sort.constData()) << column << ascending << "folder" << "sub" << 0;
        QTest::addRow("%s: broken link", sort.constData()) << column << ascending << "link" << "dangling" << 0;
        QTest::addRow("%s: never there", sort.constData()) << column << ascending << "none" << "ghost" << 0;
    }
}

void TestFileListModel::oneFileFollowed()
{
    QFETCH(int, column);
    QFETCH(bool, ascending);
    QFETCH(QString, change);
    QFETCH(QString, name);
    QFETCH(int, size);
    Folder folder;
    QVERIFY(folder.ok);
    const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    FileListModel model;
    model.setRootPath(folder.path());
    if (column >= 0)
        model.sort(column, order);
    // folderRead counts full reads of the folder from here on.
    QSignalSpy reads(&model, &FileListModel::folderRead);

    const QString path = folder.path(name);
    if (change == QLatin1String("add") || change == QLatin1String("resize"))
        QVERIFY(writeFile(path, size));
    else if (change == QLatin1String("remove"))
        QVERIFY(QFile::remove(path));
    else if (change == QLatin1String("folder"))
        QVERIFY(QDir(folder.path()).mkdir(name));
    else if (change == QLatin1String("link"))
        QVERIFY(QFile::link(folder.path(QStringLiteral("nowhere")), path));
    model.updateFile(name);
    // No folderRead means updateFile placed the row by itself, without reading the whole folder.
    QCOMPARE(reads.count(), 0);

    // A second model that reads the folder afresh gives the order updateFile must match.
    FileListModel whole;
    whole.setRootPath(folder.path());
    if (column >= 0)
        whole.sort(column, order);
    QCOMPARE(names(model), names(whole));
    for (int row = 0; row < whole.rowCount(); ++row) {
        // rowOf must give each name the same row as the fresh read does, not a row left over from
        // before the update.
        QCOMPARE(model.rowOf(whole.fileName(row)), row);
        // Sizes come from SizeRole, so a resized file must show its new byte count and not only a
        // new position.
        QCOMPARE(model.data(model.index(row, FileListModel::SizeColumn), FileListModel::SizeRole),
                 whole.data(whole.index(row, FileListModel::SizeColumn), FileListModel::SizeRole));
    }
}

void TestFileListModel::oneFileKeepsTheSelectionOfOthers()
{
    Folder folder;
    QVERIFY(folder.ok);
    FileListModel model;
    model.setRootPath(folder.path());
    // Size ascending gives zeta.md 5, delta.c 50, Alpha.md 100, gamma 200, beta.txt 300.
    model.sort(FileListModel::SizeColumn, Qt::AscendingOrder);
    QItemSelectionModel selection(&model);
    for (const char* name : {"delta.c", "gamma"})
        selection.select(model.index(model.rowOf(QString::fromLatin1(name)), 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Each of the three updates must send one signal of its own kind: an insert, a move and a
    // removal.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    QVERIFY(writeFile(folder.path(QStringLiteral("a-new")), 60)); // between delta.c (50) and Alpha.md (100)
    model.updateFile(QStringLiteral("a-new"));
    QVERIFY(writeFile(folder.path(QStringLiteral("delta.c")), 400)); // moves from first to last
    model.updateFile(QStringLiteral("delta.c"));
    QVERIFY(QFile::remove(folder.path(QStringLiteral("zeta.md"))));
    model.updateFile(QStringLiteral("zeta.md"));

    // Adding a-new (60) gives zeta.md, delta.c, a-new, Alpha.md, gamma, beta.txt. delta.c at 400
    // goes to the end. Removing zeta.md leaves the five names checked here.
    QCOMPARE(names(model), (QStringList{"a-new", "Alpha.md", "gamma", "beta.txt", "delta.c"}));
    QCOMPARE(selectedNames(model, selection), (QStringList{"gamma", "delta.c"}));
    // delta.c's resize is reported as one move, not as a removal followed by an insert, and that
    // is why its selection survives.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(removed.count(), 1);
}

void TestFileListModel::queuedChangesWaitUntilApplied()
{
    Folder folder;
    QVERIFY(folder.ok);
    FileListModel model;
    model.setRootPath(folder.path());
    const QStringList before = names(model);
    QSignalSpy reads(&model, &FileListModel::folderRead);

    QVERIFY(writeFile(folder.path(QStringLiteral("a-new")), 60));
    QVERIFY(QFile::remove(folder.path(QStringLiteral("zeta.md"))));
    // a-new is queued twice and zeta.md once. Nothing changes in the rows until the queue is
    // applied.
    for (const char* name : {"a-new", "zeta.md", "a-new"})
        model.queueUpdate(QString::fromLatin1(name));
    QVERIFY(model.hasQueuedUpdates());
    QCOMPARE(names(model), before);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.applyQueuedUpdates();
    // Applying empties the queue.
    QVERIFY(!model.hasQueuedUpdates());
    FileListModel whole;
    whole.setRootPath(folder.path());
    QCOMPARE(names(model), names(whole));
    QCOMPARE(inserted.count(), 1); // each file once, however often it changed
    QCOMPARE(removed.count(), 1);
    // The queued names were handled one by one, without reading the whole folder.
    QCOMPARE(reads.count(), 0);

    // A read of the folder takes every file as it is: what was queued is dropped.
    QVERIFY(writeFile(folder.path(QStringLiteral("b-new")), 10));
    model.queueUpdate(QStringLiteral("b-new"));
    // The reread lists b-new by itself and drops the update queued for it.
    model.setRootPath(folder.path());
    QVERIFY(!model.hasQueuedUpdates());
    QVERIFY(model.rowOf(QStringLiteral("b-new")) >= 0);
    QSignalSpy afterRead(&model, &QAbstractItemModel::rowsInserted);
    model.applyQueuedUpdates();
    // With the queue dropped, applying it inserts nothing, so b-new is not added twice.
    QCOMPARE(afterRead.count(), 0);
}

QTEST_MAIN(TestFileListModel)
#include "tst_filelistmodel.moc"
