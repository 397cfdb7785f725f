// A folder larger than the file list reads at once: its first rows are there as soon as the folder
// is set, the rest comes in a few slices merged into their places (the selection, the current item
// and a sort chosen meanwhile follow), a later folder cancels the reading, reading it again keeps
// the rows until the whole new reading replaces them, file events wait for the end; and in the
// window a click the window system queues is answered while the rest loads.
#include "core/window/TForm1.h"
#include "git/window/LogPage.h"
#include "workfolder/window/WorkPage.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowSystemInput.h"
#include "tests/workfolder/FileListRows.h"
#include "workfolder/FileContext.h"
#include "workfolder/FileListModel.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {
constexpr int files = 3000;
constexpr qsizetype firstFiles = 100;
constexpr qsizetype sliceFiles = 50;

// "f0000.txt" ... with sizes and types that order differently from the names.
QString fileName(int i)
{
    static const char* types[] = {".txt", ".md", ".c", ""};
    return QStringLiteral("f%1%2").arg(i, 4, 10, QLatin1Char('0')).arg(QLatin1String(types[i % 4]));
}
qsizetype fileSize(int i)
{
    return (i * 7919) % 1000;
}

bool isSorted(const QStringList& list)
{
    return std::is_sorted(list.cbegin(), list.cend(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}
} // namespace

class TestLargeFolder : public QObject, public WindowTest {
    Q_OBJECT

private slots:
    void initTestCase();

    void firstRowsAtOnceTheRestInFewSlices();
    void selectionFollowsTheSlices();
    void sortChosenWhileLoadingHoldsForTheRest();
    void laterFolderCancelsTheReading();
    void readingAgainKeepsTheRowsUntilWhole();
    void fileEventsWaitForTheEnd();
    void clickAnsweredWhileTheWorkPageLoads();

private:
    [[nodiscard]] QString big() const { return dir_.path() + QStringLiteral("/big/"); }
    [[nodiscard]] QStringList allNames() const;
    void setUpModel(FileListModel& model) const { model.setReadSizes(firstFiles, sliceFiles); }

    QTemporaryDir dir_;
};

void TestLargeFolder::initTestCase()
{
    QVERIFY(QDir().mkpath(big()));
    for (int i = 0; i < files; ++i)
        QVERIFY(writeFile(big() + fileName(i), fileSize(i)));
}

QStringList TestLargeFolder::allNames() const
{
    QStringList all = QDir(big()).entryList(QDir::Files);
    std::sort(all.begin(), all.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return all;
}

void TestLargeFolder::firstRowsAtOnceTheRestInFewSlices()
{
    FileListModel model;
    setUpModel(model);
    QSignalSpy read(&model, &FileListModel::folderRead);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.setRootPath(big());
    // As the call returns: the first rows, in order, and the rest on its way.
    QCOMPARE(model.rowCount(), int(firstFiles));
    QVERIFY(isSorted(names(model)));
    QVERIFY(model.loading());
    QCOMPARE(read.count(), 0);

    QTRY_VERIFY(!model.loading());
    QCOMPARE(read.count(), 1);
    QCOMPARE(read.first().first().toString(), big());
    QCOMPARE(names(model), allNames());
    // Each slice at least as large as what was listed before it (or a slice's worth): the rows
    // are merged a few times, not once per file. 3000 from 100: six doublings and the last rest.
    QVERIFY2(inserted.count() <= 7, qPrintable(QString::number(inserted.count())));
    QCOMPARE(model.rowOf(fileName(1234)), names(model).indexOf(fileName(1234)));
}

void TestLargeFolder::selectionFollowsTheSlices()
{
    FileListModel model;
    setUpModel(model);
    model.setRootPath(big());
    QItemSelectionModel selection(&model);
    const QString first = model.fileName(0);
    const QString last = model.fileName(model.rowCount() - 1);
    selection.select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.select(model.index(model.rowCount() - 1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.setCurrentIndex(model.index(model.rowCount() - 1, 1), QItemSelectionModel::NoUpdate);
    QSignalSpy selectionChanged(&selection, &QItemSelectionModel::selectionChanged);

    QTRY_VERIFY(!model.loading());
    QCOMPARE(selectedNames(model, selection), (QStringList{first, last}));
    QCOMPARE(model.fileName(selection.currentIndex().row()), last);
    QCOMPARE(selection.currentIndex().column(), 1);
    QCOMPARE(selectionChanged.count(), 0);
}

void TestLargeFolder::sortChosenWhileLoadingHoldsForTheRest()
{
    FileListModel model;
    setUpModel(model);
    model.setRootPath(big());
    QVERIFY(model.loading());
    model.sort(1, Qt::DescendingOrder);
    QTRY_VERIFY(!model.loading());

    // As a whole read sorted by size, from the largest down, would list them.
    FileListModel whole;
    whole.setReadSizes(files + 1, files);
    whole.sort(1, Qt::DescendingOrder);
    whole.setRootPath(big());
    QVERIFY(!whole.loading());
    QCOMPARE(names(model), names(whole));
    QCOMPARE(model.index(0, 0).data(FileListModel::SizeRole).toLongLong(), 999);
}

void TestLargeFolder::laterFolderCancelsTheReading()
{
    QTemporaryDir small;
    QVERIFY(writeFile(small.path() + QStringLiteral("/only.txt"), 1));
    FileListModel model;
    setUpModel(model);
    QSignalSpy read(&model, &FileListModel::folderRead);
    model.setRootPath(big());
    QVERIFY(model.loading());
    model.setRootPath(small.path());
    QVERIFY(!model.loading());
    // Whatever the first reading had handed over before it was ended is dropped: a sentinel queued
    // after it comes with the small folder's row alone.
    bool sentinel = false;
    QTimer::singleShot(0, &model, [&] { sentinel = true; });
    QTRY_VERIFY(sentinel);
    QCOMPARE(names(model), QStringList{QStringLiteral("only.txt")});
    QCOMPARE(read.count(), 1);
    QCOMPARE(read.first().first().toString(), small.path() + QLatin1Char('/'));
}

void TestLargeFolder::readingAgainKeepsTheRowsUntilWhole()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    for (int i = 0; i < 500; ++i)
        QVERIFY(writeFile(folder + fileName(i), fileSize(i)));
    FileListModel model;
    setUpModel(model);
    model.setRootPath(folder);
    QTRY_VERIFY(!model.loading());
    QItemSelectionModel selection(&model);
    for (const int i : {3, 250, 499})
        selection.select(model.index(model.rowOf(fileName(i)), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QStringList before = names(model);

    QVERIFY(writeFile(folder + QStringLiteral("a-new-file.txt"), 1));
    QVERIFY(QFile::remove(folder + fileName(250)));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.reload();
    QVERIFY(model.loading());
    // Until the whole folder is read again, the list shows it as it was.
    QCOMPARE(names(model), before);
    QTRY_VERIFY(!model.loading());
    QCOMPARE(model.rowOf(QStringLiteral("a-new-file.txt")), 0);
    QCOMPARE(model.rowOf(fileName(250)), -1);
    QCOMPARE(model.rowCount(), 500);
    QCOMPARE(selectedNames(model, selection), (QStringList{fileName(3), fileName(499)}));
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(reset.count(), 0);
}

void TestLargeFolder::fileEventsWaitForTheEnd()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    for (int i = 0; i < 1000; ++i)
        QVERIFY(writeFile(folder + fileName(i), fileSize(i)));
    FileListModel model;
    setUpModel(model);
    model.setRootPath(folder);
    QVERIFY(model.loading());
    // A file made and one changed while the folder is read: told now, applied at the end, each once.
    QVERIFY(writeFile(folder + QStringLiteral("made-meanwhile.txt"), 5));
    QVERIFY(writeFile(folder + fileName(999), 4321));
    model.updateFile(QStringLiteral("made-meanwhile.txt"));
    model.updateFile(fileName(999));
    model.applyQueuedUpdates();
    QTRY_VERIFY(!model.loading());
    QCOMPARE(names(model).count(QStringLiteral("made-meanwhile.txt")), 1);
    QCOMPARE(model.rowCount(), 1001);
    QCOMPARE(model.index(model.rowOf(fileName(999)), 0).data(FileListModel::SizeRole).toLongLong(), 4321);
    QVERIFY(!model.hasQueuedUpdates());
    QVERIFY(isSorted(names(model)));
}

void TestLargeFolder::clickAnsweredWhileTheWorkPageLoads()
{
    QVERIFY(makeFixture());
    // Made before the window watches the data folder.
    const QString folder = fixture_->data(QStringLiteral("big/"));
    QVERIFY(QDir().mkpath(folder));
    for (int i = 0; i < files; ++i)
        QVERIFY(writeFile(folder + fileName(i), fileSize(i)));
    TForm1* form = fixture_->startLoggedIn();
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    form->workPage().fileListModel->setReadSizes(firstFiles, sliceFiles);

    // The member clicks the Log page's tab as soon as anything runs after choosing the folder: the
    // click waits in the window system's queue like a member's.
    QTabWidget* pages = form->PageControl1;
    pages->setCurrentWidget(&form->workPage());
    const QueuedClick click = clickOn(pages->tabBar(), pages->tabBar()->tabRect(pages->indexOf(&form->logPage())).center());
    QTimer::singleShot(0, form, [click] { queueClick(click); });
    int rowsAtClick = -1;
    QObject::connect(pages, &QTabWidget::currentChanged, form, [&](int index) {
        if (pages->widget(index) == &form->logPage() && rowsAtClick < 0)
            rowsAtClick = form->workPage().fileListModel->rowCount();
    });
    QVERIFY(form->workPage().selectTreeFolder(folder));
    QCOMPARE(form->workPage().fileListModel->rootPath(), folder);
    QVERIFY(form->workPage().fileListModel->rowCount() > 0);
    // A file a command asks to select that is not listed yet is selected once it is.
    QString later;
    for (int i = 0; later.isEmpty(); ++i)
        if (form->workPage().fileListModel->rowOf(fileName(i)) < 0)
            later = fileName(i);
    form->fileContext().selectListedFile(later);
    QTRY_VERIFY(rowsAtClick >= 0);
    QTRY_VERIFY(!form->workPage().fileListModel->loading());
    // The click took effect while the list still lacked rows; the list is whole at its end.
    QVERIFY2(rowsAtClick < files, qPrintable(QString::number(rowsAtClick)));
    QCOMPARE(WindowFixture::listed(*form), allNames());
    QCOMPARE(form->workPage().selectedFileNames(), QStringList{later});
    dropFixture();
}

QTEST_MAIN(TestLargeFolder)
#include "tst_largefolder.moc"
