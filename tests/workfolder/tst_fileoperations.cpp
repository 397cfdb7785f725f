// The file commands of the Work page inside the main window, on a real data folder: new folders and
// files from the templates, opening, opening with a chosen program, deleting to a trash in a
// temporary XDG data folder, and the folder helpers. Nobody else is engaged in anything here; the
// cases where someone is are in tst_fileengagements.
#include "core/window/MainActions.h"
#include "core/Translations.h"
#include "git/window/LogPage.h"
#include "tests/workfolder/FileCommandsFixture.h"
#include "workfolder/FileListModel.h"
#include "workfolder/WorkContext.h"
#include "workfolder/window/WorkPage.h"

#include <QAction>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QUrl>

// Drives the Work page's file and folder commands end to end through QtTest, one private slot per
// test. QtTest calls init before and cleanup after every test function and every data row, so each
// case begins from what FileCommandsFixture's setUp prepares. A case starts the window with start,
// startIn, startWatching or startLockingOnLaunch, scripts the dialogs it expects and their answers
// on dialogs, and triggers a QAction. It then inspects the files on disk and in the trash, the
// messages dialogs recorded, what desktop recorded as opened and the requests api recorded. Each
// slot ending in _data fills QTest rows that the slot of the same name reads with QFETCH, once per
// row.
class TestFileOperations : public QObject, public FileCommandsFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandsAreInTheMenus();

    void newFile_data();
    void newFile();
    void newFileRefused();
    void newFileOverAnExistingOne_data();
    void newFileOverAnExistingOne();
    void newFileThatCannotBeWritten_data();
    void newFileThatCannotBeWritten();

    void createFolder_data();
    void createFolder();
    void createFolderCancelled();
    void commandsOutsideTheDataFolderAsk_data();
    void commandsOutsideTheDataFolderAsk();

    void deleteOneFile();
    void deleteSeveralAsksFirst_data();
    void deleteSeveralAsksFirst();
    void deleteRefusedByTheTrash();
    void deletePartlyRefused();
    void deleteCountsAndStopsOnCancel_data();
    void deleteCountsAndStopsOnCancel();

    void openFiles_data();
    void openFiles();
    void openFileShortcutOnlyOnTheWorkPage();
    void openFileWithNothingSelected();
    void openFileOutsideARepository();
    void openInARepositoryOfAnotherOrganisation();
    void openFilesWithoutAProgram_data();
    void openFilesWithoutAProgram();
    void openOutsideEveryRepository_data();
    void openOutsideEveryRepository();
    void openWith_data();
    void openWith();

    void terminalAndFileManager();
    void folderHelpersWithoutAFolder();
    void templatesFolderShown();
    void missingTemplatesFolder();
};

// QtTest runs this before each test function and before each data row, so no case depends on what
// an earlier case did to the shared fixture members.
void TestFileOperations::init()
{
    setUp();
}

// QtTest also calls this after a check failed and returned early, so tearDown runs on whatever
// state the case left behind.
void TestFileOperations::cleanup()
{
    tearDown();
}

void TestFileOperations::commandsAreInTheMenus()
{
    // Commands without a handler are hidden, so a visible action that also sits in the right menu
    // shows it has a handler. The four folder helpers belong to FoldersMenu and the four file
    // commands to FilesMenu.
    auto form = start();
    QVERIFY(form);
    // Commands without a handler are hidden; these have theirs.
    for (QAction* action : {form->actions().createFolder, form->actions().openInExplorer, form->actions().actGotoShell, form->actions().actOpenTemplates})
        QVERIFY2(action->isVisible() && form->workPage().FoldersMenu->actions().contains(action), qPrintable(action->objectName()));
    for (QAction* action : {form->actions().newFile, form->actions().openFile, form->actions().openWith, form->actions().actDeleteFile})
        QVERIFY2(action->isVisible() && form->workPage().FilesMenu->actions().contains(action), qPrintable(action->objectName()));

    // The file commands follow the selection, creating a file does not.
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("repo/docs/"))));
    // Enabled states are read straight after aboutToShow, without opening the menu, so the signal
    // is emitted by hand to make the page update them for the current selection.
    emit form->workPage().FilesMenu->aboutToShow();
    for (QAction* action : {form->actions().openFile, form->actions().openWith, form->actions().actDeleteFile})
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
    QVERIFY(form->actions().newFile->isEnabled());
    // With a.txt selected all four file commands are enabled. newFile was already enabled with no
    // file selected, because creating a file does not depend on the selection.
    selectFiles(*form, {QStringLiteral("a.txt")});
    emit form->workPage().FilesMenu->aboutToShow();
    for (QAction* action : {form->actions().openFile, form->actions().openWith, form->actions().actDeleteFile, form->actions().newFile})
        QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
}

// ---- new files ----------------------------------------------------------------------------------

void TestFileOperations::newFile_data()
{
    // typed is what the member enters in the input box, created is where the file must then lie
    // below plain/, and content is the exact bytes it must hold.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("created");   // below plain/
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("fromTemplate"); // "msg064" with the path and the fixed time, else "msg066"

    QTest::newRow("document with its template") << "report.docx" << "report.docx" << docxTemplate << true;
    QTest::newRow("no template for the type") << "report.txt" << "report.txt" << QByteArray() << false;
    // A name without an extension, and a name whose only dot is its first character, still get
    // plainTemplate's bytes and the template message.
    QTest::newRow("no extension") << "notes" << "notes" << plainTemplate << true;
    QTest::newRow("leading dot is no extension") << ".gitignore" << ".gitignore" << plainTemplate << true;
    // The blanks stay part of the file name, unlike createFolder, which trims them; there is no
    // template for this type, so the file is empty.
    QTest::newRow("blanks kept") << "  x.md " << "  x.md " << QByteArray() << false;
    // A backslash is taken as a folder separator, so sub\deep.docx lands in plain/sub/, the one
    // sub-folder that plain has, as createFolderCancelled shows.
    QTest::newRow("backslash into a sub-folder") << "sub\\deep.docx" << "sub/deep.docx" << docxTemplate << true;
}

void TestFileOperations::newFile()
{
    QFETCH(QString, typed);
    QFETCH(QString, created);
    QFETCH(QByteArray, content);
    QFETCH(bool, fromTemplate);
    auto form = startIn(QStringLiteral("plain/"));
    QVERIFY(form);
    // The input box must have the prompt key msg050a, the caption key msg050 and an empty starting
    // text; the row's typed value is returned as the member's answer.
    dialogs->expectInput(TextMatch::key(QStringLiteral("msg050a")), typed)
        .caption(TextMatch::key(QStringLiteral("msg050")))
        .initial(TextMatch::exact(QString()));

    form->actions().newFile->trigger();
    VERIFY_DIALOGS_DONE(*dialogs);
    // created is relative to plain/, so for the sub-folder row the path is plain/sub/deep.docx,
    // whatever separator was typed.
    const QString path = data(QStringLiteral("plain/")) + created;
    QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
    QCOMPARE(read(path), content);
    // A file made from a template is stamped with the window clock's current time, which the test
    // controls. msg064 is formatted with the full path, while msg066 quotes the name exactly as
    // typed, blanks included.
    if (fromTemplate) {
        QCOMPARE(QFileInfo(path).lastModified(), window->clock().current);
        QCOMPARE(dialogs->messages(), QStringList{trFmt(QStringLiteral("msg064"), {path})});
    } else {
        QCOMPARE(dialogs->messages(), QStringList{trFmt(QStringLiteral("msg066"), {typed})});
    }
    // The list shows it at once, in the folder the command began in.
    QCOMPARE(form->workPage().treeFolder(), data(QStringLiteral("plain/")));
    // Names in a sub-folder or starting with a dot are not looked for in plain/'s list; the other
    // four rows must show up there at once.
    if (!created.contains(QLatin1Char('/')) && !created.startsWith(QLatin1Char('.')))
        QVERIFY(listed(*form).contains(created));
    // Creating a file sends nothing to the service in any row.
    QVERIFY(api->requests().isEmpty());
}

void TestFileOperations::newFileRefused()
{
    auto form = startIn(QStringLiteral("plain/"));
    QVERIFY(form);
    // The snapshot includes hidden entries, so even a hidden file made by mistake would make the
    // final comparison fail.
    const QStringList before = QDir(data(QStringLiteral("plain"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    // A name made only of blanks is refused with msg062 instead of becoming a file.
    dialogs->expectInput(TextMatch::key(QStringLiteral("msg050a")), QStringLiteral("   "));
    form->actions().newFile->trigger();
    QCOMPARE(dialogs->messages(), QStringList{::tr(QStringLiteral("msg062"))});

    // clearRecord empties the recorded messages, so the cancelled attempt can be checked on its
    // own for producing none.
    dialogs->clearRecord();
    dialogs->expectInputCancel(TextMatch::key(QStringLiteral("msg050a")));
    form->actions().newFile->trigger();
    VERIFY_DIALOGS_DONE(*dialogs);
    QVERIFY(dialogs->messages().isEmpty());
    // Together the two attempts leave plain exactly as it was.
    QCOMPARE(QDir(data(QStringLiteral("plain"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

void TestFileOperations::newFileOverAnExistingOne_data()
{
    QTest::addColumn<DlgButton>("answer");
    QTest::addColumn<QByteArray>("content");
    // With No the file keeps its old bytes exactly; with Yes the whole file equals docxTemplate,
    // so no trace of the longer old content may remain.
    QTest::newRow("kept") << DlgButton::No << QByteArray("OLD CONTENT, LONGER THAN THE TEMPLATE");
    QTest::newRow("replaced from the template") << DlgButton::Yes << docxTemplate;
}

void TestFileOperations::newFileOverAnExistingOne()
{
    QFETCH(DlgButton, answer);
    QFETCH(QByteArray, content);
    const QString path = data(QStringLiteral("plain/report.docx"));
    QVERIFY(write(path, "OLD CONTENT, LONGER THAN THE TEMPLATE"));
    auto form = startIn(QStringLiteral("plain/"));
    QVERIFY(form);
    dialogs->expectInput(TextMatch::key(QStringLiteral("msg050a")), QStringLiteral("report.docx"));
    // The overwrite question quotes the name as typed and offers only Yes and No. Only Yes goes on
    // to write the template and show msg064.
    dialogs->expectBox(TextMatch::exact(trFmt(QStringLiteral("msg007"), {QStringLiteral("report.docx")})), answer)
        .buttons({DlgButton::Yes, DlgButton::No});

    form->actions().newFile->trigger();
    VERIFY_DIALOGS_DONE(*dialogs);
    QCOMPARE(read(path), content);
    QCOMPARE(dialogs->shown(TextMatch::key(QStringLiteral("msg064"))), answer == DlgButton::Yes);
}

void TestFileOperations::newFileThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("key");
    // Both separators reach plain/missing, which does not exist. A .docx name goes through the
    // template and fails with msg063, and a .txt name has no template and fails with msg067.
    QTest::newRow("template into a missing folder") << "missing\\r.docx" << "msg063";
    QTest::newRow("empty file into a missing folder") << "missing/r.txt" << "msg067";
}

void TestFileOperations::newFileThatCannotBeWritten()
{
    QFETCH(QString, typed);
    QFETCH(QString, key);
    auto form = startIn(QStringLiteral("plain/"));
    QVERIFY(form);
    dialogs->expectInput(TextMatch::key(QStringLiteral("msg050a")), typed);
    form->actions().newFile->trigger();
    VERIFY_DIALOGS_DONE(*dialogs);
    // The system's own words say why.
    QCOMPARE(dialogs->messages(), QStringList{trFmt(key, {QStringLiteral("No such file or directory")})});
    // The failed write does not create the folder on the way.
    QVERIFY(!QFileInfo::exists(data(QStringLiteral("plain/missing"))));
}

// ---- new folders --------------------------------------------------------------------------------

void TestFileOperations::createFolder_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("key");      // the message; empty for none
    QTest::addColumn<QString>("selected"); // below plain/; empty: plain/ stays selected
    QTest::addColumn<QString>("made");     // a folder that must now exist, below plain/

    // Successful rows name the folder that is made and the folder that must then be selected, both
    // relative to plain/.
    QTest::newRow("two levels with a backslash") << "a\\b" << "" << "a/b/" << "a/b";
    QTest::newRow("two levels with a slash") << "c/d" << "" << "c/d/" << "c/d";
    // Unlike new file names, folder names are trimmed, so '  new  ' makes plain/new.
    QTest::newRow("blanks around are dropped") << "  new  " << "" << "new/" << "new";
    QTest::newRow("hidden folder") << ".cache" << "" << ".cache/" << ".cache";
    // An existing folder produces no message; the command just selects it.
    QTest::newRow("existing folder selected silently") << "sub" << "" << "sub/" << "sub";
    // A refused name leaves plain/ selected and plain's contents unchanged, which the else branch
    // of createFolder checks.
    QTest::newRow("leading slash") << "/x" << "msg056" << "" << "";
    QTest::newRow("leading backslash") << "\\x" << "msg056" << "" << "";
    QTest::newRow("colon") << "c:d" << "msg056" << "" << "";
    QTest::newRow("blanks only") << "   " << "msg056" << "" << "";
    // x.txt is already a file in plain, so the same name is refused with msg057 and a folder below
    // it with msg058.
    QTest::newRow("an existing file") << "x.txt" << "msg057" << "" << "";
    QTest::newRow("below an existing file") << "x.txt\\inner" << "msg058" << "" << "";
}

void TestFileOperations::createFolder()
{
    QFETCH(QString, typed);
    QFETCH(QString, key);
    QFETCH(QString, selected);
    QFETCH(QString, made);
    auto form = startIn(QStringLiteral("plain/"));
    QVERIFY(form);
    // Taken after the window starts and before the command, with hidden entries included, so a
    // refused name must leave no trace, not even a hidden folder like .cache.
    const QStringList before = QDir(data(QStringLiteral("plain"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    dialogs->expectInput(TextMatch::key(QStringLiteral("msg049a")), typed)
        .caption(TextMatch::key(QStringLiteral("msg049")))
        .initial(TextMatch::exact(QString()));

    form->actions().createFolder->trigger();
    VERIFY_DIALOGS_DONE(*dialogs);
    if (key.isEmpty()) {
        QVERIFY2(dialogs->messages().isEmpty(), qPrintable(dialogs->messages().join(QLatin1Char('|'))));
        QVERIFY(QFileInfo(data(QStringLiteral("plain/")) + made).isDir());
        // After success both the tree and the list move to the deepest new folder; typing a\b ends
        // with plain/a/b/ in both.
        QCOMPARE(form->workPage().treeFolder(), data(QStringLiteral("plain/")) + selected);
        QCOMPARE(form->workPage().listFolder(), data(QStringLiteral("plain/")) + selected);
    } else {
        QCOMPARE(dialogs->messages().size(), 1);
        QVERIFY2(TextMatch::key(key).matches(dialogs->messages().first()), qPrintable(dialogs->messages().first()));
        // msg056 rows are not checked for the name. The other messages must quote it without its
        // surrounding blanks, which is what trimmed() compares against.
        if (key != QLatin1String("msg056"))
            QVERIFY(dialogs->messages().first().contains(typed.trimmed()));
        QCOMPARE(form->workPage().treeFolder(), data(QStringLiteral("plain/")));
        QCOMPARE(QDir(data(QStringLiteral("plain"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 before);
    }
}

void TestFileOperations::createFolderCancelled()
{
    auto form = startIn(QStringLiteral("plain/"));
    QVERIFY(form);
    dialogs->expectInputCancel(TextMatch::key(QStringLiteral("msg049a")));
    form->actions().createFolder->trigger();
    VERIFY_DIALOGS_DONE(*dialogs);
    QVERIFY(dialogs->messages().isEmpty());
    // sub is still the only folder in plain, so cancelling created nothing.
    QCOMPARE(QDir(data(QStringLiteral("plain"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"sub"});
}

void TestFileOperations::commandsOutsideTheDataFolderAsk_data()
{
    // Each row holds the objectName of a QAction, which the test looks up with findChild.
    QTest::addColumn<QString>("command");
    QTest::newRow("new folder") << "createFolder";
    QTest::newRow("new file") << "newFile";
    QTest::newRow("open") << "openFile";
    QTest::newRow("open with") << "openWith";
}

void TestFileOperations::commandsOutsideTheDataFolderAsk()
{
    QFETCH(QString, command);
    auto form = start();
    QVERIFY(form);
    // The templates folder lies beside the program, outside the data folder.
    QVERIFY(form->workPage().selectTreeFolder(install->exeFile(QStringLiteral("templates/"))));
    // template.docx is selected as well, so the file commands have a file to act on when they are
    // allowed to go on.
    selectFiles(*form, {QStringLiteral("template.docx")});
    // The question is whether to stop; Yes stops before anything else is asked or done.
    dialogs->expectBox(TextMatch::key(QStringLiteral("msg101")), DlgButton::Yes);
    QAction* action = form->findChild<QAction*>(command);
    QVERIFY(action);
    action->trigger();
    VERIFY_DIALOGS_DONE(*dialogs);
    // The single dialog call is the question itself. Neither creation command asked for a name,
    // and nothing was opened.
    QCOMPARE(dialogs->calls().size(), 1);
    QVERIFY(desktop->opened.isEmpty());
    // The templates folder still holds only its two entries, so no folder or file was created
    // there.
    QCOMPARE(QDir(install->exeFile(QStringLiteral("templates"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{"template", "template.docx"}));
}

// ---- deleting -----------------------------------------------------------------------------------

void TestFileOperations::deleteOneFile()
{
    auto form = start();
    QVERIFY(form);
    // showFiles shows repo/docs/ and selects only a.txt, so the single-file path without a
    // question is taken.
    showFiles(*form, QStringLiteral("repo/docs/"), {QStringLiteral("a.txt")});

    // One file goes without a question, to the trash.
    form->actions().actDeleteFile->trigger();
    QVERIFY(dialogs->questions().isEmpty());
    QCOMPARE(dialogs->messages(), QStringList{::tr(QStringLiteral("msg074"))});
    QVERIFY(!QFileInfo::exists(data(QStringLiteral("repo/docs/a.txt"))));
    // Each fixture file holds its own relative path as content, so reading the trashed copy and
    // getting repo/docs/a.txt shows it is the same file.
    QCOMPARE(read(trashed(QStringLiteral("a.txt"))), QByteArray("repo/docs/a.txt"));
    // The list drops a.txt at once, leaving the two unselected files.
    QCOMPARE(listed(*form), (QStringList{"b.txt", "c.txt"}));
    // The folder shown counts as modified, and its caption says so.
    QVERIFY(form->session().isRepoModified(data(QStringLiteral("repo/docs/"))));
    QCOMPARE(form->currFolder->text(), QStringLiteral("*") + data(QStringLiteral("repo/docs/")));
    QCOMPARE(form->workPage().treeFolder(), data(QStringLiteral("repo/docs/")));
}

void TestFileOperations::deleteSeveralAsksFirst_data()
{
    QTest::addColumn<DlgButton>("answer");
    QTest::newRow("yes") << DlgButton::Yes;
    QTest::newRow("no") << DlgButton::No;
}

void TestFileOperations::deleteSeveralAsksFirst()
{
    QFETCH(DlgButton, answer);
    auto form = start();
    QVERIFY(form);
    showFiles(*form, QStringLiteral("repo/docs/"), {QStringLiteral("a.txt"), QStringLiteral("c.txt")});
    // The count in the question is the number of selected files as text, here 2. It comes with the
    // caption msg157a, a question icon and only Yes and No.
    dialogs->expectBox(TextMatch::exact(trFmt(QStringLiteral("msg157"), {QStringLiteral("2")})), answer)
        .caption(TextMatch::key(QStringLiteral("msg157a")))
        .icon(DlgIcon::Question)
        .buttons({DlgButton::Yes, DlgButton::No});

    form->actions().actDeleteFile->trigger();
    VERIFY_DIALOGS_DONE(*dialogs);
    // With No nothing moves, no message follows and the folder is not marked modified. b.txt was
    // never selected and stays in every row.
    const bool deleted = answer == DlgButton::Yes;
    QCOMPARE(QFileInfo::exists(data(QStringLiteral("repo/docs/a.txt"))), !deleted);
    QCOMPARE(QFileInfo::exists(data(QStringLiteral("repo/docs/c.txt"))), !deleted);
    QVERIFY(QFileInfo::exists(data(QStringLiteral("repo/docs/b.txt"))));
    QCOMPARE(QFileInfo::exists(trashed(QStringLiteral("a.txt"))), deleted);
    QCOMPARE(QFileInfo::exists(trashed(QStringLiteral("c.txt"))), deleted);
    QCOMPARE(dialogs->messages(), deleted ? QStringList{::tr(QStringLiteral("msg074"))} : QStringList());
    QCOMPARE(form->session().isRepoModified(data(QStringLiteral("repo/docs/"))), deleted);
}

void TestFileOperations::deleteRefusedByTheTrash()
{
    // A plain file where the trash folder belongs: the trash takes nothing.
    QVERIFY(write(xdg + QStringLiteral("Trash"), "in the way"));
    auto form = start();
    QVERIFY(form);
    showFiles(*form, QStringLiteral("repo/docs/"), {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    // Two files are selected, so the question still comes first and the trash is only tried after
    // Yes.
    dialogs->expectBox(TextMatch::key(QStringLiteral("msg157")), DlgButton::Yes);

    form->actions().actDeleteFile->trigger();
    VERIFY_DIALOGS_DONE(*dialogs);
    // Kept, never deleted for good; the log says which and why.
    QCOMPARE(read(data(QStringLiteral("repo/docs/a.txt"))), QByteArray("repo/docs/a.txt"));
    QCOMPARE(read(data(QStringLiteral("repo/docs/b.txt"))), QByteArray("repo/docs/b.txt"));
    QCOMPARE(dialogs->messages(), QStringList{::tr(QStringLiteral("msg073"))});
    // Nothing was moved, so the folder is not marked modified and its caption gets no asterisk.
    QVERIFY(!form->session().isRepoModified(data(QStringLiteral("repo/docs/"))));
    const QString log = form->logPage().MemoLog->toPlainText();
    // The log has one line per kept file, with that file's full path after the fixed text.
    for (const char* name : {"a.txt", "b.txt"})
        QVERIFY2(log.contains(QStringLiteral("Not moved to the trash, the file is kept: ")
                              + data(QStringLiteral("repo/docs/")) + QLatin1String(name)),
                 qPrintable(log));
    // Nor did Qt build a trash of its own in the working folder.
    QVERIFY(!QFileInfo::exists(QDir::current().filePath(QStringLiteral("files"))));
}

void TestFileOperations::deletePartlyRefused()
{
    auto form = start();
    QVERIFY(form);
    showFiles(*form, QStringLiteral("repo/docs/"), {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    // Removed behind the list's back: the list still shows it selected.
    QVERIFY(QFile::remove(data(QStringLiteral("repo/docs/b.txt"))));
    // b.txt no longer exists on disk, so its move fails while a.txt's succeeds.
    dialogs->expectBox(TextMatch::key(QStringLiteral("msg157")), DlgButton::Yes);

    form->actions().actDeleteFile->trigger();
    VERIFY_DIALOGS_DONE(*dialogs);
    QVERIFY(QFileInfo::exists(trashed(QStringLiteral("a.txt"))));
    // The failure is told, and so is what was moved.
    QCOMPARE(dialogs->messages(), (QStringList{::tr(QStringLiteral("msg073")), ::tr(QStringLiteral("msg074"))}));
    // One successful move is enough to mark the folder modified, and the log names the file that
    // failed.
    QVERIFY(form->session().isRepoModified(data(QStringLiteral("repo/docs/"))));
    QVERIFY(form->logPage().MemoLog->toPlainText().contains(data(QStringLiteral("repo/docs/b.txt"))));
    // Both a.txt and the vanished b.txt leave the list, so only c.txt remains.
    QCOMPARE(listed(*form), QStringList{"c.txt"});
}

// Deleting many files counts the checks with the service and then the moves to the trash in
// progress windows; Cancel stops after the file in hand and the member is told how many files were
// moved. The watcher, on all along, reports the moved files once the command has ended.
void TestFileOperations::deleteCountsAndStopsOnCancel_data()
{
    QTest::addColumn<int>("cancelChecksAt"); // -1: never
    QTest::addColumn<int>("cancelMovesAt");  // -1: never
    QTest::addColumn<int>("checked");
    QTest::addColumn<int>("moved");
    // checked and moved are the expected counts. Cancelling the checks at 3 checks three files and
    // moves none, because the move phase never starts.
    QTest::newRow("to the end") << -1 << -1 << 12 << 12;
    QTest::newRow("stopped while checking") << 3 << -1 << 3 << 0;
    // Cancelling the moves at 5 lets the fifth file finish, so exactly the five files with the
    // lowest index are in the trash.
    QTest::newRow("stopped while moving") << -1 << 5 << 12 << 5;
    // Cancel arrives with the twelfth and last move, which still completes, so the outcome equals
    // a full run and the closing message is msg074.
    QTest::newRow("Cancel with the last file: all done") << -1 << 12 << 12 << 12;
}

void TestFileOperations::deleteCountsAndStopsOnCancel()
{
    QFETCH(int, cancelChecksAt);
    QFETCH(int, cancelMovesAt);
    QFETCH(int, checked);
    QFETCH(int, moved);
    constexpr int selected = 12;
    QVERIFY(QDir(data()).mkpath(QStringLiteral("repo/many")));
    QStringList names;
    for (int i = 0; i < selected; ++i) {
        // The names mix non-ASCII letters, quotes and a backslash. The two-digit zero-padded index
        // keeps name order equal to i; for i = 5 the number reads 05. The checks below rely on
        // this when they expect the files with the lowest i to be the moved ones.
        names.append(QStringLiteral("Größe \"%1\" \\.txt").arg(i, 2, 10, QLatin1Char('0')));
        QVERIFY(write(data(QStringLiteral("repo/many/")) + names.last(), QByteArray::number(i)));
    }
    // startWatching keeps the watcher running through the whole command, so its reports can be
    // checked afterwards.
    auto form = startWatching();
    QVERIFY(form);
    showFiles(*form, QStringLiteral("repo/many/"), names);
    // When the checks are cancelled the delete question is never reached, so no box is expected.
    // Otherwise the question must carry the count 12, and a second cancel point, set after the
    // checks' one, stops the moves.
    if (cancelChecksAt >= 0) {
        dialogs->cancelProgressAt(cancelChecksAt);
    } else {
        dialogs->cancelProgressAt(selected + 1); // the checks' window: never
        dialogs->expectBox(TextMatch::exact(trFmt(QStringLiteral("msg157"), {QString::number(selected)})), DlgButton::Yes);
        if (cancelMovesAt >= 0)
            dialogs->cancelProgressAt(cancelMovesAt);
    }
    // For 'stopped while moving', 5 < 12 makes stopped true, so msg741 is expected with 5 and 12.
    // For the last row both counts are 12 and msg074 is expected.
    const bool stopped = checked < selected || moved < selected;
    dialogs->expectMsg(TextMatch::exact(stopped ? trFmt(QStringLiteral("msg741"), {QString::number(moved), QString::number(selected)})
                                                : ::tr(QStringLiteral("msg074"))));

    form->actions().actDeleteFile->trigger();
    VERIFY_DIALOGS_DONE(*dialogs);
    QCOMPARE(dialogs->messages().size(), 1);
    const QList<ProgressRecord> windows = dialogs->progressWindows();
    // A cancel during the checks ends the command before the moves begin, so there is one window;
    // otherwise there are two.
    QCOMPARE(windows.size(), checked < selected ? 1 : 2);
    // upTo(n) builds 1, 2, ..., n, the done values a window must have gone through in order;
    // upTo(0) is empty.
    const auto upTo = [](int last) {
        QList<int> counts;
        for (int done = 1; done <= last; ++done)
            counts.append(done);
        return counts;
    };
    QCOMPARE(windows.first().done, upTo(checked));
    if (windows.size() == 2)
        QCOMPARE(windows.last().done, upTo(moved));
    // Both windows share the caption msg157a and the total of 12 selected files, and every window
    // is closed once the command returns.
    for (const ProgressRecord& window : windows) {
        QCOMPARE(window.caption, ::tr(QStringLiteral("msg157a")));
        QCOMPARE(window.total, selected);
        QVERIFY(!window.open);
    }
    // One engagement check request is sent per checked file, so the row stopped while checking
    // expects exactly 3.
    QCOMPARE(api->requestCount(QStringLiteral("checkFileEngagement")), checked);
    for (int i = 0; i < selected; ++i) {
        // File i is in the trash exactly when i < moved and is still in repo/many exactly
        // otherwise, so no file is in both places or in neither.
        QCOMPARE(QFileInfo::exists(trashed(names.at(i))), i < moved);
        QCOMPARE(QFileInfo::exists(data(QStringLiteral("repo/many/")) + names.at(i)), i >= moved);
    }
    // The folder counts as modified only if at least one file was moved.
    QCOMPARE(form->session().isRepoModified(data(QStringLiteral("repo/many/"))), moved > 0);

    // The watcher's reports come after the command: the moved files, then a file written after them.
    const QString after = data(QStringLiteral("repo/many/after.txt"));
    QVERIFY(write(after, "after"));
    // QTRY_COMPARE_WITH_TIMEOUT keeps the event loop running while it polls for up to 20 seconds.
    // The ADDED report for after.txt is waited for because it comes after the reports of the moved
    // files.
    QTRY_COMPARE_WITH_TIMEOUT(requestsHolding(QStringLiteral("setUserEngagement"), QStringLiteral("ADDED many/after.txt")), 1, 20000);
    QStringList reported;
    for (const RecordedRequest& request : api->requests(QStringLiteral("setUserEngagement")))
        reported.append(QJsonDocument::fromJson(request.body).object().value(QStringLiteral("engagement_type")).toString());
    QStringList expected;
    for (int i = 0; i < moved; ++i)
        expected.append(QStringLiteral("REMOVED many/") + names.at(i));
    expected.append(QStringLiteral("ADDED many/after.txt"));
    // The comparison is exact: one REMOVED report per moved file in index order, nothing for the
    // files left in place, and then the single ADDED report.
    QCOMPARE(reported, expected);
}

// ---- opening ------------------------------------------------------------------------------------

void TestFileOperations::openFiles_data()
{
    QTest::addColumn<bool>("lockOnLaunch");
    QTest::newRow("plain") << false;
    QTest::newRow("lock on launch") << true;
}

void TestFileOperations::openFiles()
{
    QFETCH(bool, lockOnLaunch);
    auto form = lockOnLaunch ? startLockingOnLaunch() : start();
    QVERIFY(form);
    // The selection is given as c.txt then a.txt, but the files are opened in list order.
    showFiles(*form, QStringLiteral("repo/docs/"), {QStringLiteral("c.txt"), QStringLiteral("a.txt")});

    form->actions().openFile->trigger();
    const QString docs = data(QStringLiteral("repo/docs/"));
    // In list order, each in its own program.
    QCOMPARE(desktop->opened, (QStringList{"file " + docs + "a.txt", "file " + docs + "c.txt"}));
    QVERIFY(dialogs->questions().isEmpty());
    // With lock on launch a single message lists the opened names, each on its own line after a
    // leading newline. Without it there is no message at all.
    const QStringList expected = lockOnLaunch
        ? QStringList{trFmt(QStringLiteral("msg071"), {QStringLiteral("\na.txt\nc.txt")})}
        : QStringList();
    QCOMPARE(dialogs->messages(), expected);
    // The selection stays for the next command.
    QCOMPARE(form->workPage().selectedFileNames(), (QStringList{"a.txt", "c.txt"}));
}

void TestFileOperations::openFileShortcutOnlyOnTheWorkPage()
{
    auto form = start();
    QVERIFY(form);
    // The window is shown and made active so that the key click below reaches the window's
    // shortcut.
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    showFiles(*form, QStringLiteral("repo/docs/"), {QStringLiteral("b.txt")});

    form->PageControl1->setCurrentWidget(&form->logPage());
    // Ctrl+Shift+O while the log page is current opens nothing and shows no dialog.
    QTest::keyClick(form->logPage().MemoLog, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(desktop->opened.isEmpty());
    QVERIFY(dialogs->calls().isEmpty());

    form->PageControl1->setCurrentWidget(&form->workPage());
    // The same keys on the Work page's file list open the selected b.txt.
    QTest::keyClick(form->workPage().ShellListView1, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(desktop->opened, QStringList{"file " + data(QStringLiteral("repo/docs/b.txt"))});
}

void TestFileOperations::openFileWithNothingSelected()
{
    auto form = startIn(QStringLiteral("repo/docs/"));
    QVERIFY(form);
    // startIn shows repo/docs/ without selecting a file. Both commands then return with no dialog,
    // no program started and no request sent.
    form->actions().openFile->trigger();
    form->actions().openWith->trigger();
    QVERIFY(desktop->opened.isEmpty());
    QVERIFY(dialogs->calls().isEmpty());
    QVERIFY(api->requests().isEmpty());
}

void TestFileOperations::openFileOutsideARepository()
{
    // Even with lock on launch, a file in plain/, which lies in no repository, just opens.
    auto form = startLockingOnLaunch();
    QVERIFY(form);
    showFiles(*form, QStringLiteral("plain/"), {QStringLiteral("x.txt")});
    form->actions().openFile->trigger();
    QCOMPARE(desktop->opened, QStringList{"file " + data(QStringLiteral("plain/x.txt"))});
}

void TestFileOperations::openInARepositoryOfAnotherOrganisation()
{
    // Writing this pre-push hook into repo is what makes repo a repository of another organisation
    // in this test.
    QVERIFY(write(data(QStringLiteral("repo/.git/hooks/pre-push")),
                  "curl https://service.example/v1/api/handlePrePush/other/repo\n"));
    auto form = startLockingOnLaunch();
    QVERIFY(form);
    showFiles(*form, QStringLiteral("repo/docs/"), {QStringLiteral("a.txt")});
    form->actions().openFile->trigger();
    form->actions().openWith->trigger();
    // Told each time, and nothing is opened, locked or asked of the service.
    QCOMPARE(dialogs->messages().size(), 2);
    for (const QString& message : dialogs->messages())
        QVERIFY2(TextMatch::key(QStringLiteral("msg018b")).matches(message), qPrintable(message));
    QVERIFY(desktop->opened.isEmpty());
    QCOMPARE(api->requestCount(), 0);
}

void TestFileOperations::openFilesWithoutAProgram_data()
{
    QTest::addColumn<bool>("lockOnLaunch");
    QTest::newRow("plain") << false;
    QTest::newRow("lock on launch") << true;
}

void TestFileOperations::openFilesWithoutAProgram()
{
    QFETCH(bool, lockOnLaunch);
    auto form = lockOnLaunch ? startLockingOnLaunch() : start();
    QVERIFY(form);
    const QString docs = data(QStringLiteral("repo/docs/"));
    // The desktop would start its opener for b.txt all the same; nothing could show it.
    desktop->withoutProgram = QStringList{docs + QStringLiteral("b.txt")};
    showFiles(*form, QStringLiteral("repo/docs/"), {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});

    form->actions().openFile->trigger();
    QCOMPARE(desktop->opened, (QStringList{"file " + docs + "a.txt", "file " + docs + "c.txt"}));
    // The member learns which of the files did not open.
    QStringList expected{trFmt(QStringLiteral("msg013"), {docs + QStringLiteral("b.txt")})};
    if (lockOnLaunch)
        expected.append(trFmt(QStringLiteral("msg071"), {QStringLiteral("\na.txt\nc.txt")}));
    QCOMPARE(dialogs->messages(), expected);
    QVERIFY(dialogs->messages().constFirst().contains(docs + QStringLiteral("b.txt")));
    // No lock is claimed for the file that did not open.
    const QList<RecordedRequest> locks = api->requests(QStringLiteral("addRemoveFileLocks"));
    // With lock on launch two lock requests are sent, and neither body mentions b.txt; without it
    // no lock request is sent.
    QCOMPARE(locks.size(), lockOnLaunch ? 2 : 0);
    for (const RecordedRequest& lock : locks)
        QVERIFY2(!lock.bodyText().contains(QLatin1String("b.txt")), qPrintable(lock.bodyText()));
}

void TestFileOperations::openOutsideEveryRepository_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("otherLookedUpBefore"); // a repository of another organisation was looked up last
    QTest::newRow("open") << "openFile" << false;
    QTest::newRow("open after another organisation's repository") << "openFile" << true;
    QTest::newRow("open with") << "openWith" << false;
    QTest::newRow("open with after another organisation's repository") << "openWith" << true;
}

void TestFileOperations::openOutsideEveryRepository()
{
    QFETCH(QString, command);
    QFETCH(bool, otherLookedUpBefore);
    QVERIFY(write(data(QStringLiteral("repo/.git/hooks/pre-push")),
                  "curl https://service.example/v1/api/handlePrePush/other/repo\n"));
    auto form = startLockingOnLaunch();
    QVERIFY(form);
    // Forgetting repo in pulledRepos means the session holds no record of having pulled it before
    // the command.
    form->workContext().session().pulledRepos.forget(QStringLiteral("repo"));
    if (otherLookedUpBefore)
        QVERIFY(form->workContext().findRepoOfPath(data(QStringLiteral("repo/docs/a.txt"))).found());
    showFiles(*form, QStringLiteral("plain/"), {QStringLiteral("x.txt")});

    form->findChild<QAction*>(command)->trigger();
    // No hook, no pull offer, no lock: the file belongs to no repository, and nothing says it was locked.
    const QString verb = command == QLatin1String("openFile") ? QStringLiteral("file ") : QStringLiteral("chooser ");
    QCOMPARE(desktop->opened, QStringList{verb + data(QStringLiteral("plain/x.txt"))});
    // Nothing is asked or told, not even about the repository looked up earlier, and no lock
    // request is sent.
    QCOMPARE(dialogs->calls().size(), 0);
    QCOMPARE(api->requestCount(QStringLiteral("addRemoveFileLocks")), 0);
}

void TestFileOperations::openWith_data()
{
    QTest::addColumn<bool>("lockOnLaunch");
    QTest::addColumn<bool>("chooserShown");
    QTest::newRow("plain") << false << true;
    QTest::newRow("lock on launch") << true << true;
    // desktop->succeed set to false makes showing the chooser fail, which must produce msg012.
    QTest::newRow("no chooser") << false << false;
}

void TestFileOperations::openWith()
{
    QFETCH(bool, lockOnLaunch);
    QFETCH(bool, chooserShown);
    auto form = lockOnLaunch ? startLockingOnLaunch() : start();
    QVERIFY(form);
    desktop->succeed = chooserShown;
    showFiles(*form, QStringLiteral("repo/docs/"), {QStringLiteral("b.txt"), QStringLiteral("c.txt")});
    // rowOf finds c.txt's row. NoUpdate makes c.txt the current index without changing the
    // selection, which still holds b.txt and c.txt.
    const QModelIndex pointedAt = form->workPage().fileListModel->index(form->workPage().fileListModel->rowOf(QStringLiteral("c.txt")), 0);
    form->workPage().ShellListView1->selectionModel()->setCurrentIndex(pointedAt, QItemSelectionModel::NoUpdate);

    form->actions().openWith->trigger();
    // The file the member points at, and only that one.
    QCOMPARE(desktop->opened, QStringList{"chooser " + data(QStringLiteral("repo/docs/c.txt"))});
    QStringList expected;
    if (!chooserShown)
        expected.append(::tr(QStringLiteral("msg012")));
    // The lock message names only c.txt, the file the chooser was shown for.
    if (lockOnLaunch)
        expected.append(trFmt(QStringLiteral("msg072"), {QStringLiteral("c.txt")}));
    QCOMPARE(dialogs->messages(), expected);
    QVERIFY(dialogs->questions().isEmpty());
}

// ---- folder helpers -----------------------------------------------------------------------------

void TestFileOperations::terminalAndFileManager()
{
    auto form = start();
    QVERIFY(form);
    const QString docs = data(QStringLiteral("repo/docs/"));
    QVERIFY(form->workPage().selectTreeFolder(docs));
    form->actions().actGotoShell->trigger();
    form->actions().openInExplorer->trigger();
    // The terminal gets the folder path, and the file manager gets the file URL that
    // QUrl::fromLocalFile makes of it.
    QCOMPARE(desktop->opened, (QStringList{"terminal " + docs, "url " + QUrl::fromLocalFile(docs).toString()}));
    QVERIFY(dialogs->calls().isEmpty());

    // The folder went before the tree noticed: no terminal in a folder that is not there.
    QVERIFY(QDir(docs).removeRecursively());
    // Only the terminal command is repeated; the count stays at 2 and msg052 is the one message
    // shown.
    form->actions().actGotoShell->trigger();
    QCOMPARE(desktop->opened.size(), 2);
    QCOMPARE(dialogs->messages(), QStringList{::tr(QStringLiteral("msg052"))});
}

void TestFileOperations::folderHelpersWithoutAFolder()
{
    auto form = start();
    QVERIFY(form);
    // Clearing both the selection and the current index leaves treeFolder empty, which the next
    // check confirms before the commands run.
    form->workPage().ShellTreeView1->selectionModel()->clear();
    form->workPage().ShellTreeView1->setCurrentIndex(QModelIndex());
    QCOMPARE(form->workPage().treeFolder(), QString());

    form->actions().actGotoShell->trigger();
    form->actions().openInExplorer->trigger();
    QVERIFY(desktop->opened.isEmpty());
    // Each helper reports its own message in trigger order, msg051 for the terminal and msg053 for
    // the file manager, and nothing is opened.
    QCOMPARE(dialogs->messages(), (QStringList{::tr(QStringLiteral("msg051")), ::tr(QStringLiteral("msg053"))}));
}

void TestFileOperations::templatesFolderShown()
{
    auto form = startIn(QStringLiteral("repo/docs/"));
    QVERIFY(form);
    QCOMPARE(form->session().currentFolder, data(QStringLiteral("repo/docs/")));
    // Starting on the log page lets the test check that the command switches to the Work page.
    form->PageControl1->setCurrentWidget(&form->logPage());

    form->actions().actOpenTemplates->trigger();
    const QString templates = install->exeFile(QStringLiteral("templates/"));
    QCOMPARE(form->workPage().treeFolder(), templates);
    QCOMPARE(listed(*form), (QStringList{"template", "template.docx"}));
    // The caption shows the templates path without an asterisk.
    QCOMPARE(form->currFolder->text(), templates);
    QCOMPARE(form->PageControl1->currentWidget(), &form->workPage());
    // Showing the templates is no move of the member's.
    QCOMPARE(form->session().currentFolder, data(QStringLiteral("repo/docs/")));
    // settingTreePath is back to false once the command returns.
    QVERIFY(!form->workPage().settingTreePath);
    QVERIFY(dialogs->calls().isEmpty());
}

void TestFileOperations::missingTemplatesFolder()
{
    QVERIFY(QDir(install->exeFile(QStringLiteral("templates"))).removeRecursively());
    auto form = startIn(QStringLiteral("repo/docs/"));
    QVERIFY(form);
    form->PageControl1->setCurrentWidget(&form->logPage());
    const QString templates = install->exeFile(QStringLiteral("templates/"));
    // The error box is expected with msg001 and an error icon; its text must contain the templates
    // path.
    dialogs->expectBox(TextMatch::key(QStringLiteral("msg001")), DlgButton::Ok).icon(DlgIcon::Error);

    form->actions().actOpenTemplates->trigger();
    VERIFY_DIALOGS_DONE(*dialogs);
    QVERIFY(dialogs->calls().first().text.contains(templates));
    // A failed command leaves the tree folder, the current page and settingTreePath as they were
    // before it.
    QCOMPARE(form->workPage().treeFolder(), data(QStringLiteral("repo/docs/")));
    QCOMPARE(form->PageControl1->currentWidget(), &form->logPage());
    QVERIFY(!form->workPage().settingTreePath);

    // A new file then is simply empty.
    form->PageControl1->setCurrentWidget(&form->workPage());
    dialogs->expectInput(TextMatch::key(QStringLiteral("msg050a")), QStringLiteral("r.docx"));
    form->actions().newFile->trigger();
    VERIFY_DIALOGS_DONE(*dialogs);
    // In newFile, report.docx got docxTemplate's bytes; with the templates folder gone, the same
    // kind of name in repo/docs/ gets a file of size 0.
    QCOMPARE(QFileInfo(data(QStringLiteral("repo/docs/r.docx"))).size(), 0);
}

// QTEST_MAIN supplies main, which creates the application object the widgets need and runs the
// private slots in declaration order. The moc include that follows is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestFileOperations)
#include "tst_fileoperations.moc"
