// The Work page inside the main window, on a real data folder: the tree and the list following each
// other, the folder history, type-ahead, sorting, the date label, menu enabling, the Delete key and
// the refresh operations.
#include "core/window/BottomBar.h"
#include "core/window/MainActions.h"
#include "core/window/TForm1.h"
#include "core/Translations.h"
#include "git/window/GitRuns.h"
#include "git/window/LogPage.h"
#include "tests/support/WindowFixture.h"
#include "tests/workfolder/FileListRows.h"
#include "workfolder/FileContext.h"
#include "workfolder/FileDateText.h"
#include "workfolder/FileListModel.h"
#include "workfolder/window/WorkPage.h"

#include <QAction>
#include <QApplication>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {

// The type-ahead's wait: longer than any test, which lets it expire when its time has come.
constexpr int typeAheadMs = 3600 * 1000;

bool setModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}

// The actions the folder menu switches, and those it never touches.
QList<QAction*> gitActions(const TForm1& f)
{
    return {f.actions().GitAdd,    f.actions().GitCommit, f.actions().GitPull,   f.actions().GitPush,           f.actions().gitaddSend,         f.actions().gitExtra1,
            f.actions().gitExtra2, f.actions().gitExtra3, f.actions().gitCommitHistory, f.actions().userPutsFolderLock, f.actions().remFolderLockByUser};
}
QList<QAction*> fileActions(const TForm1& f)
{
    return {f.actions().openFile,    f.actions().openWith,       f.actions().actDeleteFile, f.actions().renameFileAct,  f.actions().savefileNotes,
            f.actions().cpyFile,     f.actions().reloadNotesAct, f.actions().putFileLock,   f.actions().removeFileLock, f.actions().revertFiles};
}

// The commands of later work are hidden until they get their handlers, and a hidden action reports
// itself disabled: show them all, as once they are bound.
void showAllActions(TForm1& form)
{
    for (QAction* action : form.actions().ActionList1)
        action->setVisible(true);
}

} // namespace

class TestWorkPage : public QObject, public WindowTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startOpensTheDataFolder();
    void treeSelectionDrivesListAndCaption();
    void selectedFolderStaysInView();
    void vanishedFolderSelectsTheNearestOneAbove();
    void folderRemovedUnderTheSelection();
    void treeModelDroppingItsTopNode();
    void lateListingKeepsTheSelectedFolder();
    void historyStepsBackWithTheRightButton();
    void typeAheadFindsByPrefix();
    void typeAheadKeepsAMatchingSelection();
    void typeAheadTextEmptiesAWhileAfterItsFirstKey();
    void columnClicksSort();
    void listChangeClearsTheFileDetails();
    void clickShowsTheFileDate_data();
    void clickShowsTheFileDate();
    void clickOnAFileThatIsGone();
    void folderMenuEnabling_data();
    void folderMenuEnabling();
    void filesMenuEnablingBySelection();
    void deleteKey();
    void doubleClickOpensTheFile();
    void gotoWatchShowsTheDataFolder();
    void onAppActivateSelectsAgain();
    void activationOfTheApplicationRunsIt();
    void refreshKeepsTheSelection();
    void fileViewTimerRetriesAnEmptyList();
    void currentFolderLabelShowsTheWorkPage();

private:
    [[nodiscard]] QString data(const QString& relative = QString()) const { return fixture_->data(relative); }
    // A started main window, its pages revealed as a login does.
    [[nodiscard]] TForm1* start();
    [[nodiscard]] bool showAndWait(TForm1& form);
    QPoint rowCentre(TForm1& form, const QString& name);
    [[nodiscard]] bool dataFolderLoaded(TForm1& form) const;

};

void TestWorkPage::init()
{
    QLocale::setDefault(QLocale::c());
    WindowOptions options;
    options.shippedEnglish = false;
    options.intervals.typeAheadMs = typeAheadMs;
    // Changes made below the data folder are reported to the service: a closed local port refuses them.
    options.ini = QStringLiteral("[System]\nSystemAPIurl=http://127.0.0.1:1/v1/api/\n");
    options.orgCodes.clear();
    QVERIFY(makeFixture(options));
    QDir dir(data());
    for (const char* folder : {"plain/sub", "repo/.git", "repo/src", "synced/.stfolder", "Docs", "Downloads",
                               "Music", "Music2", "empty"})
        QVERIFY(dir.mkpath(QString::fromLatin1(folder)));
    const std::pair<const char*, qsizetype> files[] = {
        {"plain/a.txt", 30}, {"plain/B.md", 10}, {"plain/c", 20}, {"plain/.hidden", 1}, {"repo/readme.txt", 5},
    };
    for (const auto& [name, size] : files)
        QVERIFY(writeFile(data(QString::fromLatin1(name)), size));
}

void TestWorkPage::cleanup()
{
    dropFixture();
    QLocale::setDefault(QLocale::system());
}

TForm1* TestWorkPage::start()
{
    TForm1* form = fixture_->start();
    if (!form)
        return nullptr;
    fixture_->showPages();
    form->currFolder->show();
    form->bottomBar().dataFolderBtn->show();
    return form;
}

bool TestWorkPage::showAndWait(TForm1& form)
{
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
}

QPoint TestWorkPage::rowCentre(TForm1& form, const QString& name)
{
    const QModelIndex index = form.workPage().fileListModel->index(form.workPage().fileListModel->rowOf(name), 0);
    return form.workPage().ShellListView1->visualRect(index).center();
}

bool TestWorkPage::dataFolderLoaded(TForm1& form) const
{
    // The file system model reads folders on a thread of its own.
    const QModelIndex folder = form.workPage().folderTreeModel->index(data().chopped(1));
    return form.workPage().folderTreeModel->rowCount(folder) == 8;
}

void TestWorkPage::startOpensTheDataFolder()
{
    auto form = start();
    QVERIFY(form);
    QCOMPARE(form->workPage().treeFolder(), data());
    QVERIFY(form->workPage().ShellTreeView1->isExpanded(form->workPage().ShellTreeView1->currentIndex()));
    QCOMPARE(form->workPage().listFolder(), data());
    QCOMPARE(form->currFolder->text(), data());
    QCOMPARE(form->session().currentFolder, data());
    QVERIFY(form->workPage().skipHistoryPush);
    QCOMPARE(form->session().folderHistoryCount, 0);
    QVERIFY(form->workPage().FileViewTimer->isActive());
    // Folders only, hidden ones left out.
    QTRY_VERIFY(dataFolderLoaded(*form));
    const QModelIndex repo = form->workPage().folderTreeModel->index(data(QStringLiteral("repo")));
    form->workPage().ShellTreeView1->expand(repo);
    QTRY_COMPARE(form->workPage().folderTreeModel->rowCount(repo), 1); // "src", not ".git" nor the file
}

void TestWorkPage::treeSelectionDrivesListAndCaption()
{
    auto form = start();
    QVERIFY(form);
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("plain/"))));
    QCOMPARE(form->workPage().treeFolder(), data(QStringLiteral("plain/")));
    QCOMPARE(form->workPage().listFolder(), data(QStringLiteral("plain/")));
    QCOMPARE(WindowFixture::listed(*form), (QStringList{"a.txt", "B.md", "c"})); // no folder, no hidden file
    QCOMPARE(form->currFolder->text(), data(QStringLiteral("plain/")));
    QCOMPARE(form->session().currentFolder, data(QStringLiteral("plain/")));
    QVERIFY(form->workPage().FileViewTimer->isActive());

    // A repository with unpushed work shows with a "*".
    form->workContext().addModifiedRepo(data(QStringLiteral("repo/")));
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("repo"))));
    QCOMPARE(form->currFolder->text(), QStringLiteral("*") + data(QStringLiteral("repo/")));
    QCOMPARE(WindowFixture::listed(*form), QStringList{"readme.txt"});
}

void TestWorkPage::selectedFolderStaysInView()
{
    // The folders beside a folder the program selects are read after it was scrolled to; those
    // sorting before it must not push it out of view.
    QDir dir(data());
    for (int i = 0; i < 200; ++i)
        QVERIFY(dir.mkpath(QStringLiteral("crowded/aa%1").arg(i, 3, 10, QLatin1Char('0'))));
    QVERIFY(dir.mkpath(QStringLiteral("crowded/zz/inner")));
    auto form = start();
    QVERIFY(form);
    QVERIFY(showAndWait(*form));
    QTreeView* tree = form->workPage().ShellTreeView1;

    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("crowded/zz/inner/"))));
    const QModelIndex crowded = form->workPage().folderTreeModel->index(data(QStringLiteral("crowded")));
    QTRY_COMPARE(form->workPage().folderTreeModel->rowCount(crowded), 201);
    QTRY_VERIFY2(tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex())), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6").arg(tree->visualRect(tree->currentIndex()).x()).arg(tree->visualRect(tree->currentIndex()).y()).arg(tree->visualRect(tree->currentIndex()).width()).arg(tree->visualRect(tree->currentIndex()).height()).arg(tree->viewport()->width()).arg(tree->viewport()->height())));
    QCOMPARE(form->workPage().treeFolder(), data(QStringLiteral("crowded/zz/inner/")));
}

void TestWorkPage::vanishedFolderSelectsTheNearestOneAbove()
{
    auto form = start();
    QVERIFY(form);
    QVERIFY(!form->workPage().selectTreeFolder(data(QStringLiteral("plain/gone/deeper/"))));
    QCOMPARE(form->workPage().treeFolder(), data(QStringLiteral("plain/")));
    QCOMPARE(form->workPage().listFolder(), data(QStringLiteral("plain/")));
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestWorkPage::folderRemovedUnderTheSelection()
{
    auto form = start();
    QVERIFY(form);
    QVERIFY(QDir(data()).mkpath(QStringLiteral("doomed/inner")));
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("doomed/inner/"))));

    QVERIFY(QDir(data(QStringLiteral("doomed"))).removeRecursively());
    QTRY_COMPARE(form->workPage().treeFolder(), data());
    QCOMPARE(form->workPage().listFolder(), data());
    QCOMPARE(form->currFolder->text(), data());
}

void TestWorkPage::treeModelDroppingItsTopNode()
{
    auto form = start();
    QVERIFY(form);
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("plain/"))));
    const int recorded = form->session().folderHistoryCount;
    // What the model does when the listing of a folder it no longer knows comes in: its lookup
    // falls back to the invisible root, whose only child "/" is then dropped.
    const bool invoked = QMetaObject::invokeMethod(form->workPage().folderTreeModel, "_q_directoryChanged",
                                                   Q_ARG(QString, data(QStringLiteral("removed-meanwhile"))),
                                                   Q_ARG(QStringList, QStringList()));
    if (!invoked)
        QSKIP("This Qt reports folder listings differently");
    QCOMPARE(form->workPage().treeFolder(), data(QStringLiteral("plain/")));
    QCOMPARE(form->workPage().listFolder(), data(QStringLiteral("plain/")));
    QCOMPARE(form->session().folderHistoryCount, recorded);
    QVERIFY(form->workPage().ShellTreeView1->selectionModel()->isSelected(form->workPage().ShellTreeView1->currentIndex()));
}

void TestWorkPage::lateListingKeepsTheSelectedFolder()
{
    auto form = start();
    QVERIFY(form);
    const QString fresh = data(QStringLiteral("fresh/"));
    QVERIFY(QDir().mkpath(fresh));
    QVERIFY(form->workPage().selectTreeFolder(fresh));
    const int recorded = form->session().folderHistoryCount;
    // A listing of the data folder read before "fresh" was made comes in late: the model drops
    // the folder, which is still there.
    QSignalSpy removed(form->workPage().folderTreeModel, &QAbstractItemModel::rowsRemoved);
    const bool invoked = QMetaObject::invokeMethod(form->workPage().folderTreeModel, "_q_directoryChanged",
                                                   Q_ARG(QString, QDir::cleanPath(data())), Q_ARG(QStringList, QStringList()));
    if (!invoked)
        QSKIP("This Qt reports folder listings differently");
    QVERIFY(!removed.isEmpty());
    QCOMPARE(form->gitRuns().selectedFolder(), fresh);
    QCOMPARE(form->workPage().listFolder(), fresh);
    QCOMPARE(form->session().folderHistoryCount, recorded);
    QVERIFY(form->workPage().ShellTreeView1->selectionModel()->isSelected(form->workPage().ShellTreeView1->currentIndex()));
}

void TestWorkPage::historyStepsBackWithTheRightButton()
{
    // Not shown: the application is not activated, whose re-selection would take the first change
    // after start-up.
    auto form = start();
    QVERIFY(form);
    const QString d = data(QStringLiteral("plain/"));
    const QString a = data(QStringLiteral("Docs/"));
    const QString b = data(QStringLiteral("Downloads/"));
    const QString c = data(QStringLiteral("Music/"));
    const auto stepBack = [&] { QTest::mouseClick(form->bottomBar().dataFolderBtn, Qt::RightButton); };

    // Nothing recorded yet: the right button does nothing.
    stepBack();
    QCOMPARE(form->workPage().treeFolder(), data());

    form->workPage().selectTreeFolder(d); // the first change after start-up is not recorded
    QCOMPARE(form->session().folderHistoryCount, 0);
    for (const QString& folder : {a, b, c})
        form->workPage().selectTreeFolder(folder);
    QCOMPARE(form->session().folderHistoryCount, 3);

    stepBack();
    QCOMPARE(form->workPage().treeFolder(), a);
    QCOMPARE(form->workPage().listFolder(), a);
    QCOMPARE(form->currFolder->text(), a);
    stepBack();
    QCOMPARE(form->workPage().treeFolder(), d);
    QCOMPARE(WindowFixture::listed(*form), (QStringList{"a.txt", "B.md", "c"}));
    stepBack(); // the ring was never filled: nothing before slot 1
    QCOMPARE(form->workPage().treeFolder(), d);
    QCOMPARE(form->session().folderHistoryCount, 3); // stepping back records nothing

    // D to E stores nothing (slot 1 holds D); E to F stores E; back from F gives D.
    form->workPage().selectTreeFolder(data(QStringLiteral("Music2/")));
    form->workPage().selectTreeFolder(data(QStringLiteral("synced/")));
    stepBack();
    QCOMPARE(form->workPage().treeFolder(), d);

    // The left button goes to the data folder.
    QTest::mouseClick(form->bottomBar().dataFolderBtn, Qt::LeftButton);
    QCOMPARE(form->workPage().treeFolder(), data());
}

void TestWorkPage::typeAheadFindsByPrefix()
{
    auto form = start();
    QVERIFY(form);
    QTRY_VERIFY(dataFolderLoaded(*form));
    QTreeView* tree = form->workPage().ShellTreeView1;

    QTest::keyClick(tree, Qt::Key_D); // the data folder itself begins with "D" and stays
    QCOMPARE(form->workPage().treeFolder(), data());
    QTest::keyClick(tree, Qt::Key_O);
    QCOMPARE(form->workPage().treeFolder(), data(QStringLiteral("Docs/")));
    QCOMPARE(form->workPage().listFolder(), data(QStringLiteral("Docs/")));
    QTest::keyClick(tree, Qt::Key_W);
    QCOMPARE(form->workPage().typeAheadText, QStringLiteral("DOW"));
    QCOMPARE(form->workPage().treeFolder(), data(QStringLiteral("Downloads/")));

    // Number-pad digits add nothing; the search still runs with the text so far.
    QTest::keyClick(tree, Qt::Key_1, Qt::KeypadModifier);
    QCOMPARE(form->workPage().typeAheadText, QStringLiteral("DOW"));
    QCOMPARE(form->workPage().treeFolder(), data(QStringLiteral("Downloads/")));

    QCOMPARE(form->workPage().Timer1->interval(), typeAheadMs);
    QVERIFY(expireTimer(*form->workPage().Timer1));
    QVERIFY(form->workPage().typeAheadText.isEmpty());
    QVERIFY(!form->workPage().Timer1->isActive());
}

void TestWorkPage::typeAheadKeepsAMatchingSelection()
{
    auto form = start();
    QVERIFY(form);
    QTRY_VERIFY(dataFolderLoaded(*form));
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("Music/"))));
    // The view's own search would move on to "Music2".
    QTest::keyClick(form->workPage().ShellTreeView1, Qt::Key_M);
    QCOMPARE(form->workPage().treeFolder(), data(QStringLiteral("Music/")));
    QTest::keyClick(form->workPage().ShellTreeView1, Qt::Key_U);
    QCOMPARE(form->workPage().treeFolder(), data(QStringLiteral("Music/")));
    // Keys other than letters and digits keep their meaning: Down moves to the next folder.
    form->workPage().Timer1Timer();
    QTest::keyClick(form->workPage().ShellTreeView1, Qt::Key_Down);
    QCOMPARE(form->workPage().treeFolder(), data(QStringLiteral("Music2/")));
}

void TestWorkPage::typeAheadTextEmptiesAWhileAfterItsFirstKey()
{
    auto form = start();
    QVERIFY(form);
    // Precise: its remaining time then tells to the millisecond when the wait began (a coarse one of
    // this length is rounded to whole seconds).
    form->workPage().Timer1->setTimerType(Qt::PreciseTimer);
    QTest::keyClick(form->workPage().ShellTreeView1, Qt::Key_D);
    QVERIFY(form->workPage().Timer1->isActive());
    const int full = form->workPage().Timer1->remainingTime();
    // A second key a while later does not restart the wait that began with the first.
    QTRY_VERIFY(form->workPage().Timer1->remainingTime() < full - 100);
    QTest::keyClick(form->workPage().ShellTreeView1, Qt::Key_O);
    QCOMPARE(form->workPage().typeAheadText, QStringLiteral("DO"));
    QVERIFY(form->workPage().Timer1->remainingTime() < full - 100);
    QVERIFY(expireTimer(*form->workPage().Timer1));
    QVERIFY(form->workPage().typeAheadText.isEmpty());
    // The next key begins a new text and a new wait.
    QTest::keyClick(form->workPage().ShellTreeView1, Qt::Key_M);
    QCOMPARE(form->workPage().typeAheadText, QStringLiteral("M"));
    QVERIFY(form->workPage().Timer1->isActive());
}

void TestWorkPage::columnClicksSort()
{
    auto form = start();
    QVERIFY(form);
    QVERIFY(showAndWait(*form));
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("plain/"))));
    QHeaderView* header = form->workPage().ShellListView1->header();
    const auto clickColumn = [&](int column) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    QVERIFY(!form->workPage().sortAscending);
    QCOMPARE(form->workPage().fileListModel->sortColumn(), -1);

    struct Step {
        int column;
        bool ascending;
        QStringList order;
    };
    const Step steps[] = {
        {FileListModel::NameColumn, true, {"a.txt", "B.md", "c"}},
        {FileListModel::NameColumn, false, {"c", "B.md", "a.txt"}},
        {FileListModel::TypeColumn, true, {"c", "B.md", "a.txt"}},
        {FileListModel::TypeColumn, false, {"a.txt", "B.md", "c"}},
        {FileListModel::SizeColumn, true, {"B.md", "c", "a.txt"}},
    };
    for (const Step& step : steps) {
        clickColumn(step.column);
        QCOMPARE(form->workPage().sortAscending, step.ascending);
        QCOMPARE(WindowFixture::listed(*form), step.order);
        QCOMPARE(header->sortIndicatorSection(), step.column);
        QCOMPARE(header->sortIndicatorOrder(), step.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    // Another folder is shown in the same order.
    QVERIFY(writeFile(data(QStringLiteral("Docs/big")), 100));
    QVERIFY(writeFile(data(QStringLiteral("Docs/small")), 1));
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("Docs/"))));
    QCOMPARE(WindowFixture::listed(*form), (QStringList{"small", "big"}));
}

void TestWorkPage::listChangeClearsTheFileDetails()
{
    auto form = start();
    QVERIFY(form);
    // While the program moves the tree, the member's current folder stays.
    form->fileContext().moveTreeTo(data(QStringLiteral("plain/")));
    QCOMPARE(form->workPage().listFolder(), data(QStringLiteral("plain/")));
    QCOMPARE(form->session().currentFolder, data());
    form->FileDateTime->setText(QStringLiteral("1 Jan 2020"));
    form->workPage().notes->setPlainText(QStringLiteral("mine"));
    form->workPage().othersNotes->setPlainText(QStringLiteral("theirs"));

    WindowFixture::selectFiles(*form, {QStringLiteral("a.txt")});
    QVERIFY(form->FileDateTime->text().isEmpty());
    QVERIFY(form->workPage().notes->toPlainText().isEmpty());
    QVERIFY(form->workPage().othersNotes->toPlainText().isEmpty());
    QCOMPARE(form->session().currentFolder, data(QStringLiteral("plain/")));
    QCOMPARE(form->workPage().selectedItem(), QStringLiteral("a.txt"));

    form->fileContext().moveTreeTo(data(QStringLiteral("Docs/")));
    QCOMPARE(form->workPage().listFolder(), data(QStringLiteral("Docs/")));
    QCOMPARE(form->session().currentFolder, data(QStringLiteral("plain/")));
}

void TestWorkPage::clickShowsTheFileDate_data()
{
    QTest::addColumn<QDateTime>("modified");
    QTest::addColumn<QString>("label");
    QTest::newRow("date and time") << QDateTime(QDate(2023, 1, 2), QTime(13, 4, 5)) << "2 Jan 2023 13:04:05";
    QTest::newRow("exactly midnight") << QDateTime(QDate(2023, 1, 2), QTime(0, 0)) << "2 Jan 2023";
}

void TestWorkPage::clickShowsTheFileDate()
{
    QFETCH(QDateTime, modified);
    QFETCH(QString, label);
    QVERIFY(setModified(data(QStringLiteral("plain/B.md")), modified));
    auto form = start();
    QVERIFY(form);
    QVERIFY(showAndWait(*form));
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("plain/"))));

    QTest::mouseClick(form->workPage().ShellListView1->viewport(), Qt::LeftButton, {}, rowCentre(*form, QStringLiteral("B.md")));
    QCOMPARE(form->workPage().selectedFileNames(), QStringList{"B.md"});
    QCOMPARE(form->FileDateTime->text(), label);
    QVERIFY(dialogs_->calls().isEmpty());

    // With several files selected the click shows the first one's.
    QTest::mouseClick(form->workPage().ShellListView1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      rowCentre(*form, QStringLiteral("c")));
    QCOMPARE(form->workPage().selectedFileNames(), (QStringList{"B.md", "c"}));
    QCOMPARE(form->FileDateTime->text(), label);
}

void TestWorkPage::clickOnAFileThatIsGone()
{
    auto form = start();
    QVERIFY(form);
    QVERIFY(showAndWait(*form));
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("plain/"))));
    WindowFixture::selectFiles(*form, {QStringLiteral("a.txt")});
    form->FileDateTime->setText(QStringLiteral("stale"));
    QVERIFY(QFile::remove(data(QStringLiteral("plain/a.txt"))));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg055")));

    QTest::mouseClick(form->workPage().ShellListView1->viewport(), Qt::LeftButton, {}, rowCentre(*form, QStringLiteral("a.txt")));
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages(), QStringList{::tr(QStringLiteral("msg055"))});
    QVERIFY(form->FileDateTime->text().isEmpty());
}

void TestWorkPage::folderMenuEnabling_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("org");
    QTest::addColumn<bool>("cloneInto");
    QTest::addColumn<bool>("git");

    QTest::newRow("plain folder") << "plain/" << "acme" << true << false;
    QTest::newRow("repository root") << "repo/" << "acme" << false << true;
    QTest::newRow("repository root, no organisation") << "repo/" << "" << false << false;
    QTest::newRow("inside a repository") << "repo/src/" << "acme" << false << false;
    QTest::newRow("folder holding .stfolder") << "synced/" << "acme" << false << false;
    QTest::newRow("no folder selected") << "" << "acme" << false << false;
}

void TestWorkPage::folderMenuEnabling()
{
    QFETCH(QString, folder);
    QFETCH(QString, org);
    QFETCH(bool, cloneInto);
    QFETCH(bool, git);
    auto form = start();
    QVERIFY(form);
    showAllActions(*form);
    if (!org.isEmpty()) {
        QVERIFY(fixture_->install().writeExeFile(QStringLiteral("orgname.txt"), org.toUtf8()));
        form->setOrgName();
    }
    // The state left by an earlier popup must not survive.
    for (QAction* action : gitActions(*form) + QList<QAction*>{form->actions().CloneInto})
        action->setEnabled(!(git || cloneInto));
    if (folder.isEmpty()) {
        form->workPage().ShellTreeView1->selectionModel()->clear();
        form->workPage().ShellTreeView1->setCurrentIndex(QModelIndex());
    } else {
        QVERIFY(form->workPage().selectTreeFolder(data(folder)));
    }

    emit form->workPage().FoldersMenu->aboutToShow();
    QCOMPARE(form->actions().CloneInto->isEnabled(), cloneInto);
    for (QAction* action : gitActions(*form))
        QVERIFY2(action->isEnabled() == git, qPrintable(action->objectName()));
    for (QAction* action : {form->actions().openInExplorer, form->actions().actGotoShell, form->actions().createFolder, form->actions().renDir,
                            form->actions().actOpenTemplates})
        QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
}

void TestWorkPage::filesMenuEnablingBySelection()
{
    auto form = start();
    QVERIFY(form);
    showAllActions(*form);
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("plain/"))));
    const QList<QAction*> untouched = {form->actions().shortcutLauncher, form->actions().newFile, form->actions().pasteFile, form->actions().capShow,
                                       form->actions().doAutoLoadNotes};

    emit form->workPage().FilesMenu->aboutToShow();
    for (QAction* action : fileActions(*form))
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
    for (QAction* action : untouched)
        QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));

    // The state stays until the next popup, also for the shortcuts.
    WindowFixture::selectFiles(*form, {QStringLiteral("c")});
    QVERIFY(!form->actions().openFile->isEnabled());
    emit form->workPage().FilesMenu->aboutToShow();
    for (QAction* action : fileActions(*form))
        QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
}

void TestWorkPage::deleteKey()
{
    auto form = start();
    QVERIFY(form);
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("plain/"))));
    // Only that the key runs the command is tested here; what it does is tested with the file commands.
    form->actions().actDeleteFile->disconnect(form);
    QSignalSpy deleteRuns(form->actions().actDeleteFile, &QAction::triggered);

    // No file selected: nothing runs and the key goes on to the list.
    QKeyEvent unselected(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QVERIFY(!form->workPage().ShellListView1KeyDown(&unselected));
    QTest::keyClick(form->workPage().ShellListView1, Qt::Key_Delete);
    QCOMPARE(deleteRuns.count(), 0);

    // A file selected: the delete command runs, with any modifier, also when the last popup had
    // disabled it, and the key goes no further.
    emit form->workPage().FilesMenu->aboutToShow();
    WindowFixture::selectFiles(*form, {QStringLiteral("a.txt")});
    QTest::keyClick(form->workPage().ShellListView1, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(deleteRuns.count(), 1);
    QKeyEvent selected(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(form->workPage().ShellListView1KeyDown(&selected));
    QCOMPARE(deleteRuns.count(), 2);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QVERIFY(!form->workPage().ShellListView1KeyDown(&other));
    QCOMPARE(deleteRuns.count(), 2);
}

void TestWorkPage::doubleClickOpensTheFile()
{
    auto form = start();
    QVERIFY(form);
    QVERIFY(showAndWait(*form));
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("plain/"))));
    // Only that the double click runs the command is tested here; what it does is tested with the
    // file commands.
    form->actions().openFile->disconnect(form);
    QSignalSpy openRuns(form->actions().openFile, &QAction::triggered);
    // As the window system delivers it: a click, then the second press as a double click.
    QWidget* viewport = form->workPage().ShellListView1->viewport();
    const QPoint at = rowCentre(*form, QStringLiteral("c"));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QMouseEvent second(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(viewport, &second);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QCOMPARE(openRuns.count(), 1);
    QCOMPARE(form->workPage().selectedItem(), QStringLiteral("c"));
}

void TestWorkPage::gotoWatchShowsTheDataFolder()
{
    auto form = start();
    QVERIFY(form);
    form->workContext().addModifiedRepo(data());
    form->workContext().addModifiedRepo(data(QStringLiteral("repo/")));
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("repo/"))));
    QCOMPARE(form->session().currentFolder, data(QStringLiteral("repo/")));
    form->PageControl1->setCurrentWidget(&form->logPage());

    form->actions().gotoWatch->trigger();
    QCOMPARE(form->workPage().treeFolder(), data());
    QCOMPARE(form->workPage().listFolder(), data());
    QCOMPARE(form->currFolder->text(), data()); // no "*" though the data folder is listed as modified
    QCOMPARE(form->PageControl1->currentWidget(), &form->workPage());
    QVERIFY(form->workPage().ShellTreeView1->isExpanded(form->workPage().ShellTreeView1->currentIndex()));
    QCOMPARE(form->session().currentFolder, data(QStringLiteral("repo/"))); // moved by the program, not the member
    QVERIFY(!form->workPage().settingTreePath);

    // Already at the data folder: the caption loses its "*" all the same.
    form->workPage().setCurrentFolderCaption(data());
    QCOMPARE(form->currFolder->text(), QStringLiteral("*") + data());
    form->workPage().gotoWatchExecute();
    QCOMPARE(form->currFolder->text(), data());
    QCOMPARE(form->workPage().treeFolder(), data());
}

void TestWorkPage::onAppActivateSelectsAgain()
{
    auto form = start();
    QVERIFY(form);
    // The first activation after start-up is not recorded.
    form->workPage().onAppActivate();
    QCOMPARE(form->workPage().treeFolder(), data());
    QVERIFY(!form->workPage().skipHistoryPush);
    QCOMPARE(form->session().folderHistoryCount, 0);

    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("plain/"))));
    QCOMPARE(form->session().folderHistoryCount, 1);
    WindowFixture::selectFiles(*form, {QStringLiteral("B.md")});
    form->workPage().notes->setPlainText(QStringLiteral("typing"));

    // The folder is selected again; the list, its selection and the note are left alone, and the
    // empty entry seen as the folder left is recorded.
    form->workPage().onAppActivate();
    QCOMPARE(form->workPage().treeFolder(), data(QStringLiteral("plain/")));
    QCOMPARE(form->workPage().selectedFileNames(), QStringList{"B.md"});
    QCOMPARE(form->workPage().notes->toPlainText(), QStringLiteral("typing"));
    QCOMPARE(form->session().folderHistoryCount, 2);
    QCOMPARE(form->session().folderHistory[form->session().folderHistoryIndex], QString());

    // Nothing selected: the data folder.
    form->workPage().ShellTreeView1->selectionModel()->clear();
    form->workPage().ShellTreeView1->setCurrentIndex(QModelIndex());
    form->workPage().onAppActivate();
    QCOMPARE(form->workPage().treeFolder(), data());
}

void TestWorkPage::activationOfTheApplicationRunsIt()
{
    auto form = start();
    QVERIFY(form);
    QVERIFY(form->workPage().skipHistoryPush);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    QVERIFY(form->workPage().skipHistoryPush);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QVERIFY(!form->workPage().skipHistoryPush); // swallowed by the re-selection
    QCOMPARE(form->workPage().treeFolder(), data());

    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("plain/"))));
    QCOMPARE(form->session().folderHistoryCount, 1);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QCOMPARE(form->workPage().treeFolder(), data(QStringLiteral("plain/")));
    QCOMPARE(form->session().folderHistoryCount, 2);
}

void TestWorkPage::refreshKeepsTheSelection()
{
    auto form = start();
    QVERIFY(form);
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("plain/"))));
    WindowFixture::selectFiles(*form, {QStringLiteral("B.md"), QStringLiteral("c")});
    form->workPage().ShellListView1->selectionModel()->setCurrentIndex(
        form->workPage().fileListModel->index(form->workPage().fileListModel->rowOf(QStringLiteral("c")), 0), QItemSelectionModel::NoUpdate);
    form->workPage().notes->setPlainText(QStringLiteral("typing"));
    QSignalSpy selectionChanged(form->workPage().ShellListView1->selectionModel(), &QItemSelectionModel::selectionChanged);

    QVERIFY(writeFile(data(QStringLiteral("plain/0new.txt")), 1));
    form->workPage().refreshTreeAndList();
    QCOMPARE(WindowFixture::listed(*form), (QStringList{"0new.txt", "a.txt", "B.md", "c"}));
    QCOMPARE(form->workPage().selectedFileNames(), (QStringList{"B.md", "c"}));
    QCOMPARE(form->workPage().selectedItem(), QStringLiteral("c"));
    QCOMPARE(form->workPage().notes->toPlainText(), QStringLiteral("typing"));
    QCOMPARE(selectionChanged.count(), 0);

    // A selected file that is gone changes what the list points at.
    QVERIFY(QFile::remove(data(QStringLiteral("plain/c"))));
    form->workPage().reloadFileListAt(data(QStringLiteral("plain/")));
    QCOMPARE(form->workPage().selectedFileNames(), QStringList{"B.md"});
    QVERIFY(form->workPage().notes->toPlainText().isEmpty());

    // Another folder replaces the list.
    form->workPage().reloadFileListAt(data(QStringLiteral("repo/")));
    QCOMPARE(WindowFixture::listed(*form), QStringList{"readme.txt"});
    QVERIFY(form->workPage().selectedFileNames().isEmpty());
}

void TestWorkPage::fileViewTimerRetriesAnEmptyList()
{
    auto form = start();
    QVERIFY(form);
    form->workPage().stopDirectoryWatcher(); // the change handler would show the new file by itself
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("empty/"))));
    QCOMPARE(form->workPage().fileListModel->rowCount(), 0);
    QVERIFY(writeFile(data(QStringLiteral("empty/late.txt")), 1));
    QTRY_COMPARE(WindowFixture::listed(*form), QStringList{"late.txt"});
    QVERIFY(!form->workPage().FileViewTimer->isActive()); // it fires once per change
}

void TestWorkPage::currentFolderLabelShowsTheWorkPage()
{
    auto form = start();
    QVERIFY(form);
    QVERIFY(showAndWait(*form));
    form->PageControl1->setCurrentWidget(&form->logPage());
    QTest::mouseClick(form->currFolder, Qt::RightButton);
    QCOMPARE(form->PageControl1->currentWidget(), &form->logPage());
    QTest::mouseClick(form->currFolder, Qt::LeftButton);
    QCOMPARE(form->PageControl1->currentWidget(), &form->workPage());
}

QTEST_MAIN(TestWorkPage)
#include "tst_workpage.moc"
