// Notes, copying, pasting and renaming as members reach them: through the Work page's popup menus of
// the running window, on a real data folder against the fake service.
#include "core/window/BottomBar.h"
#include "core/window/MainActions.h"
#include "core/Translations.h"
#include "tests/workfolder/FileCommandsFixture.h"
#include "workfolder/FileListModel.h"
#include "workfolder/window/WorkPage.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QTextCursor>
#include <QTreeView>
#include <QUrl>

namespace {

// rowOf gives -1 for a name that is not listed, and index(-1, 0) is then an invalid index.
QModelIndex listRow(const TForm1& form, const QString& name)
{
    return form.workPage().fileListModel->index(form.workPage().fileListModel->rowOf(name), 0);
}

// cleanPath drops the trailing "/" that the folder arguments carry, so a path such as
// ".../plain/sub/" is looked up in the tree's model as ".../plain/sub".
QModelIndex treeNode(const TForm1& form, const QString& folder)
{
    return form.workPage().folderTreeModel->index(QDir::cleanPath(folder));
}

// The member types at the end of the own note.
void typeIntoOwnNote(TForm1& form, const QString& text)
{
    // Moving to the end first makes the keys append to whatever note is loaded, instead of landing
    // wherever the cursor was.
    form.workPage().notes->moveCursor(QTextCursor::End);
    QTest::keyClicks(form.workPage().notes, text);
}

QString sentNote(const RecordedRequest& request)
{
    // The sent note is read from the request's JSON body under "notes"; a body without that key
    // gives an empty string.
    return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("notes")).toString();
}

// The member clicks the file's row in the list, as with the mouse: the selection moves, then the click.
void clickRow(TForm1& form, const QString& name)
{
    // The click goes to the view's viewport, which receives an item view's mouse events, at the
    // centre of the row's name cell.
    const QRect row = form.workPage().ShellListView1->visualRect(listRow(form, name));
    QTest::mouseClick(form.workPage().ShellListView1->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
}

} // namespace

// Registers FakeReply with the meta-type system so it can be a column of the _data tables.
Q_DECLARE_METATYPE(FakeReply)

class TestFileMenus : public QObject, public FileCommandsFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandsAreOffered();
    void commandsSpeakOfThisDesktop();
    void notesLoadedAndSaved();
    void unsavedNoteAskedBeforeTheSelectionMoves();
    void unsavedNoteThatCannotBeSavedStaysInThePane_data();
    void unsavedNoteThatCannotBeSavedStaysInThePane();
    void noteRefusalsReachTheMember_data();
    void noteRefusalsReachTheMember();
    void autoLoadSwitchedInTheMenu();
    void copyAndPasteFiles();
    void pasteFilesOfAFileManager();
    void pasteCountsAndStopsOnCancel_data();
    void pasteCountsAndStopsOnCancel();
    void renameFile();
    void renameFileToNoName();
    void renameFileWithAnUnsavedNote();
    void renameFolder();
};

// Each test starts from a fresh fixture. Saving and renaming succeed by default, so only tests
// that enqueue another reply see anything else.
void TestFileMenus::init()
{
    setUp();
    // The log shows only the last part of this reply, "Note saved", as notesLoadedAndSaved checks.
    api->setDefault(QStringLiteral("saveUserNotes"), FakeReply::text(QStringLiteral("/smsg/3/Note saved")));
    api->setDefault(QStringLiteral("renameReposFile"), FakeReply::text(QStringLiteral("Renamed")));
}

void TestFileMenus::cleanup()
{
    // Clearing the clipboard keeps one test's copied files from being pasted by the next.
    QGuiApplication::clipboard()->clear();
    tearDown();
}

void TestFileMenus::commandsAreOffered()
{
    auto form = start();
    QVERIFY(form);
    // Every file command must be visible and in the Files popup; on failure, objectName names the
    // action.
    for (QAction* action : {form->actions().cpyFile, form->actions().pasteFile, form->actions().renameFileAct, form->actions().reloadNotesAct,
                            form->actions().savefileNotes, form->actions().doAutoLoadNotes})
        QVERIFY2(action->isVisible() && form->workPage().FilesMenu->actions().contains(action), qPrintable(action->objectName()));
    // Folder renaming is offered in the Folders popup instead.
    QVERIFY(form->actions().renDir->isVisible() && form->workPage().FoldersMenu->actions().contains(form->actions().renDir));
    QCOMPARE(form->actions().savefileNotes->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
}

void TestFileMenus::commandsSpeakOfThisDesktop()
{
    auto form = start();
    QVERIFY(form);
    // The two commands that open other programs carry desktop-neutral names.
    QCOMPARE(form->actions().openInExplorer->text(), QStringLiteral("Open in file manager"));
    QCOMPARE(form->actions().actGotoShell->text(), QStringLiteral("Open terminal here"));
    // No command of the menus speaks of another system's programs.
    for (const QMenu* menu : {form->workPage().FoldersMenu, form->workPage().FilesMenu})
        for (const QAction* action : menu->actions())
            for (const QString& text : {action->text(), action->toolTip(), action->statusTip()})
                for (const char* word : {"explorer", "cmd", ".exe"})
                    QVERIFY2(!text.contains(QLatin1String(word), Qt::CaseInsensitive), qPrintable(text));
}

void TestFileMenus::notesLoadedAndSaved()
{
    auto form = startIn(QStringLiteral("repo/docs/"));
    QVERIFY(form);
    // The reply holds the own note after ME= and the others' notes after OTHER=; <BR> within the
    // own note becomes a line break in the pane.
    api->setDefault(QStringLiteral("loadUserNotes"), FakeReply::text(QStringLiteral("ME=mine<BR>more\nOTHER=bob: hi")));

    // The right click selects the file, whose notes come at once; "Load notes" asks again.
    QVERIFY(WindowFixture::chooseFromPopup(form->workPage().ShellListView1, form->workPage().FilesMenu, form->actions().reloadNotesAct,
                                           listRow(*form, QStringLiteral("a.txt"))));
    QCOMPARE(form->workPage().selectedFileNames(), QStringList{"a.txt"});
    QCOMPARE(form->workPage().notes->toPlainText(), QStringLiteral("mine\nmore"));
    QCOMPARE(form->workPage().othersNotes->toPlainText(), QStringLiteral("bob: hi"));
    QVERIFY(form->workPage().othersNotes->isReadOnly());
    // There are two loads: the right click's selection loads the notes, then the chosen "Load
    // notes" action loads them again.
    QCOMPARE(api->requestCount(QStringLiteral("loadUserNotes")), 2);
    // The request names the file by its path inside the repository, docs/a.txt, not by its full
    // path on disk.
    QCOMPARE(api->lastRequest(QStringLiteral("loadUserNotes")).bodyText(),
             QStringLiteral(R"({"orgname":"acme","reposname":"repo","username":"me","filepath":"docs/a.txt"})"));

    // Typed with a leading blank, quotes, a backslash and two trailing blanks.
    typeIntoOwnNote(*form, QStringLiteral(" \"C:\\new\"  "));
    QVERIFY(WindowFixture::chooseFromPopup(form->workPage().ShellListView1, form->workPage().FilesMenu, form->actions().savefileNotes,
                                           listRow(*form, QStringLiteral("a.txt"))));
    QCOMPARE(api->requestCount(QStringLiteral("saveUserNotes")), 1);
    const RecordedRequest saved = api->lastRequest(QStringLiteral("saveUserNotes"));
    QVERIFY(saved.bodyText().contains(QStringLiteral(R"("filepath":"docs/a.txt","sessionid":"s1")")));
    // The trailing blanks are dropped before sending. The quotes and the backslash reach the
    // service unchanged through the JSON encoding.
    QCOMPARE(sentNote(saved), QStringLiteral("mine\nmore \"C:\\new\""));
    QCOMPARE(form->workPage().notes->toPlainText(), QStringLiteral("mine\nmore \"C:\\new\""));
    // Only the text after the reply's prefix reaches the log.
    QCOMPARE(window->logLines().last(), QStringLiteral("Note saved"));

    // Ctrl+S saves without the menu.
    QVERIFY(QTest::qWaitForWindowActive(form));
    typeIntoOwnNote(*form, QStringLiteral("!"));
    // The shortcut fires only in the active window, hence the wait above. It goes to the note
    // editor while the member types, and no dialog may appear.
    QTest::keyClick(form->workPage().notes, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(api->requestCount(QStringLiteral("saveUserNotes")), 2);
    QCOMPARE(sentNote(api->lastRequest(QStringLiteral("saveUserNotes"))), QStringLiteral("mine\nmore \"C:\\new\"!"));
    QVERIFY(dialogs->calls().isEmpty());
}

void TestFileMenus::unsavedNoteAskedBeforeTheSelectionMoves()
{
    auto form = startIn(QStringLiteral("repo/docs/"));
    QVERIFY(form);
    // a.txt is selected, and its note is then changed without being saved.
    selectFiles(*form, {QStringLiteral("a.txt")});
    typeIntoOwnNote(*form, QStringLiteral("typed for a"));

    // The list read again keeps the note and asks nothing.
    QVERIFY(write(data(QStringLiteral("repo/docs/new.txt")), "n"));
    // Reading the tree and the list again must not be taken for a change of file: the note stays
    // and nothing is asked.
    form->workPage().refreshTreeAndList();
    QVERIFY(listed(*form).contains(QStringLiteral("new.txt")));
    QCOMPARE(form->workPage().notes->toPlainText(), QStringLiteral("typed for a"));
    QVERIFY(dialogs->calls().isEmpty());

    // Moving to b.txt while a.txt's note is unsaved brings up the box keyed msg661 with a.txt's
    // full path. Answering Yes saves that note first.
    dialogs->expectBox(TextMatch::exact(trFmt(QStringLiteral("msg661"), {data(QStringLiteral("repo/docs/a.txt"))})),
                       DlgButton::Yes);
    // b.txt's load gets a reply of its own, so the second save can be told apart from the first.
    api->enqueue(QStringLiteral("loadUserNotes"), FakeReply::text(QStringLiteral("ME=b's note")));
    QVERIFY(WindowFixture::chooseFromPopup(form->workPage().ShellListView1, form->workPage().FilesMenu, form->actions().savefileNotes,
                                           listRow(*form, QStringLiteral("b.txt"))));
    VERIFY_DIALOGS_DONE(*dialogs);

    // Saved for the file it was written for; then the menu's save took b.txt's own note.
    const QList<RecordedRequest> saves = api->requests(QStringLiteral("saveUserNotes"));
    // There are two saves, in order: a.txt's typed note on the way out, then b.txt's loaded note
    // through the menu.
    QCOMPARE(saves.size(), 2);
    QVERIFY(saves[0].bodyText().contains(QStringLiteral(R"("filepath":"docs/a.txt")")));
    QCOMPARE(sentNote(saves[0]), QStringLiteral("typed for a"));
    QVERIFY(saves[1].bodyText().contains(QStringLiteral(R"("filepath":"docs/b.txt")")));
    QCOMPARE(sentNote(saves[1]), QStringLiteral("b's note"));
}

void TestFileMenus::unsavedNoteThatCannotBeSavedStaysInThePane_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("reason"); // a part of the message
    QTest::newRow("refused by the service") << FakeReply::text(QStringLiteral("Error: the note is too long"))
                                            << "msg662" << "Error: the note is too long";
    // The reply is shortened by three, so it reaches the window incomplete. No reason text is
    // required then, only the file's path.
    QTest::newRow("reply cut short") << FakeReply::text(QStringLiteral("Saved")).truncatedBy(3) << "msg663" << "";
}

void TestFileMenus::unsavedNoteThatCannotBeSavedStaysInThePane()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, told);
    QFETCH(QString, reason);
    auto form = startIn(QStringLiteral("repo/docs/"));
    QVERIFY(form);
    api->setDefault(QStringLiteral("loadUserNotes"), FakeReply::text(QStringLiteral("ME=\nOTHER=bob: on a")));
    selectFiles(*form, {QStringLiteral("a.txt")});
    typeIntoOwnNote(*form, QStringLiteral("typed for a"));
    api->enqueue(QStringLiteral("saveUserNotes"), reply);
    const QString a = data(QStringLiteral("repo/docs/a.txt"));
    dialogs->expectBox(TextMatch::exact(trFmt(QStringLiteral("msg661"), {a})), DlgButton::Yes);
    // The move to b.txt asks first. After Yes, the failing save must end in the message keyed by
    // the row's told column.
    dialogs->expectMsg(TextMatch::key(told));

    // A real click, so the selection moves before the window asks about the unsaved note.
    clickRow(*form, QStringLiteral("b.txt"));

    VERIFY_DIALOGS_DONE(*dialogs);
    const QString message = dialogs->messages().constLast();
    QVERIFY2(message.contains(a) && message.contains(reason), qPrintable(message));
    // The selection stays on b.txt even though the save failed; only the panes hold on to a.txt.
    QCOMPARE(form->workPage().selectedFileNames(), QStringList{"b.txt"});
    // Nothing the member typed is lost, and the panes still show what they showed for a.txt.
    QCOMPARE(form->workPage().notes->toPlainText(), QStringLiteral("typed for a"));
    QCOMPARE(form->workPage().othersNotes->toPlainText(), QStringLiteral("bob: on a"));

    // Saved again, it goes to the file it was written for.
    dialogs->clearRecord();
    QVERIFY(QTest::qWaitForWindowActive(form));
    // Ctrl+S now saves the note still held for a.txt. The failed attempt is saves[0] and this one
    // is saves[1].
    QTest::keyClick(form->workPage().notes, Qt::Key_S, Qt::ControlModifier);
    const QList<RecordedRequest> saves = api->requests(QStringLiteral("saveUserNotes"));
    QCOMPARE(saves.size(), 2);
    QVERIFY(saves[1].bodyText().contains(QStringLiteral(R"("filepath":"docs/a.txt")")));
    QCOMPARE(sentNote(saves[1]), QStringLiteral("typed for a"));
    QVERIFY(dialogs->calls().isEmpty());

    // Saved, the note lets the panes follow the list again.
    api->setDefault(QStringLiteral("loadUserNotes"), FakeReply::text(QStringLiteral("ME=c's note")));
    // With nothing unsaved, a click on c.txt loads its note straight away and asks nothing.
    clickRow(*form, QStringLiteral("c.txt"));
    QCOMPARE(form->workPage().notes->toPlainText(), QStringLiteral("c's note"));
    QVERIFY(dialogs->calls().isEmpty());
}

void TestFileMenus::noteRefusalsReachTheMember_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("selected"); // empty: no file selected
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("inTheStatusBar");
    const QString blank =
        QStringLiteral("Cannot save blank note. To delete a note, write --delete-- into the notes editor and save it.");
    const QString none = QStringLiteral("Please select a file in a repository first");
    // This ini switches the hints and the status bar on; with an empty ini the status bar stays
    // hidden.
    const QString shown = QStringLiteral("[System]\nShowHints=1\nShowStatusHints=1\n");
    QTest::newRow("a blank note, no status bar") << QString() << "a.txt" << blank << false;
    QTest::newRow("no file selected, no status bar") << QString() << QString() << none << false;
    QTest::newRow("a blank note, the status bar shown") << shown << "a.txt" << blank << true;
}

void TestFileMenus::noteRefusalsReachTheMember()
{
    QFETCH(QString, ini);
    QFETCH(QString, selected);
    QFETCH(QString, refusal);
    QFETCH(bool, inTheStatusBar);
    auto form = start(ini);
    QVERIFY(form);
    // A repository folder is chosen in the tree, so only the selected file or the note itself can
    // cause the refusal.
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("repo/docs/"))));
    QCOMPARE(form->bottomBar().StatusBar1->isVisibleTo(form), inTheStatusBar);
    if (!selected.isEmpty()) {
        selectFiles(*form, {selected});
        // A note of blanks and a line break counts as blank.
        form->workPage().notes->setPlainText(QStringLiteral(" \n "));
    }
    if (!inTheStatusBar)
        dialogs->expectMsg(TextMatch::exact(refusal));

    form->actions().savefileNotes->trigger();

    VERIFY_DIALOGS_DONE(*dialogs);
    QCOMPARE(dialogs->calls().size(), inTheStatusBar ? 0 : 1);
    if (inTheStatusBar)
        QCOMPARE(form->bottomBar().StatusBar1->currentMessage(), refusal);
    // In every row the refusal stops the save before any request goes out.
    QCOMPARE(api->requestCount(QStringLiteral("saveUserNotes")), 0);
}

void TestFileMenus::autoLoadSwitchedInTheMenu()
{
    auto form = startIn(QStringLiteral("repo/docs/"));
    QVERIFY(form);
    api->setDefault(QStringLiteral("loadUserNotes"), FakeReply::text(QStringLiteral("ME=noted")));
    // Auto-load starts switched on, so selecting a.txt loads its note at once.
    QVERIFY(form->actions().doAutoLoadNotes->isChecked());
    selectFiles(*form, {QStringLiteral("a.txt")});
    QCOMPARE(api->requestCount(QStringLiteral("loadUserNotes")), 1);

    // Off: nothing is loaded, and the panes stay as they are.
    QVERIFY(WindowFixture::chooseFromPopup(form->workPage().ShellListView1, form->workPage().FilesMenu, form->actions().doAutoLoadNotes,
                                           listRow(*form, QStringLiteral("a.txt"))));
    // Chosen from the popup, the action flips its check.
    QVERIFY(!form->actions().doAutoLoadNotes->isChecked());
    QCOMPARE(form->workPage().notes->toPlainText(), QStringLiteral("noted"));
    selectFiles(*form, {QStringLiteral("b.txt")});
    // With auto-load off, selecting b.txt empties the own note pane and sends no load request.
    QVERIFY(form->workPage().notes->toPlainText().isEmpty());
    QCOMPARE(api->requestCount(QStringLiteral("loadUserNotes")), 1);

    // On again: the notes of the selected file come at once.
    QVERIFY(WindowFixture::chooseFromPopup(form->workPage().ShellListView1, form->workPage().FilesMenu, form->actions().doAutoLoadNotes,
                                           listRow(*form, QStringLiteral("b.txt"))));
    QVERIFY(form->actions().doAutoLoadNotes->isChecked());
    // Switching auto-load back on loads the selected file's note, b.txt's, without another
    // selection.
    QCOMPARE(api->requestCount(QStringLiteral("loadUserNotes")), 2);
    QVERIFY(api->lastRequest(QStringLiteral("loadUserNotes")).bodyText().contains(QStringLiteral("docs/b.txt")));
    QCOMPARE(form->workPage().notes->toPlainText(), QStringLiteral("noted"));
}

void TestFileMenus::copyAndPasteFiles()
{
    auto form = startIn(QStringLiteral("repo/docs/"));
    QVERIFY(form);
    selectFiles(*form, {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    QVERIFY(WindowFixture::chooseFromPopup(form->workPage().ShellListView1, form->workPage().FilesMenu, form->actions().cpyFile,
                                           listRow(*form, QStringLiteral("a.txt"))));
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    // The copy puts the paths on the clipboard as text, each on its own line, with no URLs.
    QVERIFY(clipboard && !clipboard->hasUrls());
    QCOMPARE(QGuiApplication::clipboard()->text(),
             data(QStringLiteral("repo/docs/a.txt\n")) + data(QStringLiteral("repo/docs/b.txt\n")));

    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("plain/"))));
    QVERIFY(WindowFixture::chooseFromPopup(form->workPage().ShellListView1, form->workPage().FilesMenu, form->actions().pasteFile));
    QVERIFY(dialogs->calls().isEmpty());
    for (const char* name : {"a.txt", "b.txt"})
        QCOMPARE(read(data(QStringLiteral("plain/") + QString::fromUtf8(name))), QByteArray("repo/docs/") + name);
    // The list is read again after pasting and shows the pasted files beside the folder's own
    // x.txt.
    QCOMPARE(listed(*form), (QStringList{"a.txt", "b.txt", "x.txt"}));
    QCOMPARE(form->workPage().treeFolder(), data(QStringLiteral("plain/")));

    // A second paste overwrites nothing.
    QVERIFY(write(data(QStringLiteral("plain/a.txt")), "changed here"));
    QVERIFY(WindowFixture::chooseFromPopup(form->workPage().ShellListView1, form->workPage().FilesMenu, form->actions().pasteFile));
    // Each name already there is refused with its own message keyed msg086, holding the target's
    // full path, and no file is overwritten.
    QCOMPARE(dialogs->messages(), (QStringList{trFmt(QStringLiteral("msg086"), {data(QStringLiteral("plain/a.txt"))}),
                                               trFmt(QStringLiteral("msg086"), {data(QStringLiteral("plain/b.txt"))})}));
    QCOMPARE(read(data(QStringLiteral("plain/a.txt"))), QByteArray("changed here"));
}

// A paste of many files counts them in a progress window; its Cancel stops the paste after the
// file in hand and the member is told how many were pasted. The watcher, on all along, reports the
// pasted files once the paste has ended, and nothing else.
void TestFileMenus::pasteCountsAndStopsOnCancel_data()
{
    QTest::addColumn<int>("cancelAt");  // the count at which the member presses Cancel; -1: never
    QTest::addColumn<int>("existing");  // a source whose name the folder has already; -1: none
    QTest::addColumn<int>("handled");   // the sources gone through
    QTest::addColumn<int>("pasted");
    QTest::newRow("to the end") << -1 << -1 << 12 << 12;
    QTest::newRow("stopped after the fifth") << 5 << -1 << 5 << 5;
    // Cancel at five with the third source (index 2) already present: five sources handled, four
    // pasted, and two messages.
    QTest::newRow("stopped, one of them refused") << 5 << 2 << 5 << 4;
    // Cancel pressed as the count reaches twelve comes after the last file, so all files are
    // pasted and no count message is shown.
    QTest::newRow("Cancel with the last file: all done") << 12 << -1 << 12 << 12;
}

void TestFileMenus::pasteCountsAndStopsOnCancel()
{
    QFETCH(int, cancelAt);
    QFETCH(int, existing);
    QFETCH(int, handled);
    QFETCH(int, pasted);
    constexpr int offered = 12;
    // The sources are written outside the data folder, under the install root.
    const QString staging = install->root() + QStringLiteral("staging/");
    QStringList names;
    QList<QUrl> urls;
    for (int i = 0; i < offered; ++i) {
        // The names carry non-ASCII letters, quotes and a backslash. The index is padded to two
        // digits, as in "Größe \"05\" \\.txt", so the names sort in index order.
        names.append(QStringLiteral("Größe \"%1\" \\.txt").arg(i, 2, 10, QLatin1Char('0')));
        QVERIFY(write(staging + names.last(), QByteArray::number(i)));
        urls.append(QUrl::fromLocalFile(staging + names.last()));
    }
    // The file already there holds "kept", which must survive the paste.
    if (existing >= 0)
        QVERIFY(write(data(QStringLiteral("repo/docs/")) + names.at(existing), "kept"));
    // The watcher runs from the start, so it sees every file the paste writes.
    auto form = startWatching();
    QVERIFY(form);
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("repo/docs/"))));
    auto* clipboard = new QMimeData;
    clipboard->setUrls(urls);
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(clipboard);
    // Before anything is copied, the paste asks the box keyed msg158, which is answered Yes.
    dialogs->expectBox(TextMatch::key(QStringLiteral("msg158")), DlgButton::Yes);
    if (existing >= 0)
        dialogs->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg086"), {data(QStringLiteral("repo/docs/")) + names.at(existing)})));
    if (cancelAt >= 0)
        dialogs->cancelProgressAt(cancelAt);
    // msg743 gives the pasted and offered counts, such as "4" and "12", and appears only when the
    // paste stopped early.
    if (handled < offered)
        dialogs->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg743"), {QString::number(pasted), QString::number(offered)})));

    QVERIFY(WindowFixture::chooseFromPopup(form->workPage().ShellListView1, form->workPage().FilesMenu, form->actions().pasteFile));
    VERIFY_DIALOGS_DONE(*dialogs);
    // One message for a refused name and one for a stopped paste, each only when it happens.
    QCOMPARE(dialogs->messages().size(), (existing >= 0 ? 1 : 0) + (handled < offered ? 1 : 0));
    const QList<ProgressRecord> windows = dialogs->progressWindows();
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.first().caption, ::tr(QStringLiteral("msg158a")));
    QCOMPARE(windows.first().total, offered);
    QList<int> counts;
    for (int done = 1; done <= handled; ++done)
        counts.append(done);
    // The progress window counts one per handled source, refused ones included, from 1 up to
    // handled, and it is closed at the end.
    QCOMPARE(windows.first().done, counts);
    QVERIFY(!windows.first().open);
    // The service is asked about each handled source once, and about no source past the stop.
    QCOMPARE(api->requestCount(QStringLiteral("checkFileEngagement")), handled);
    for (int i = 0; i < offered; ++i) {
        const QString target = data(QStringLiteral("repo/docs/")) + names.at(i);
        // Handled sources are copied with their index as content, the file already there keeps
        // "kept", and sources past the stop are never created.
        if (i < handled || i == existing)
            QCOMPARE(read(target), i == existing ? QByteArray("kept") : QByteArray::number(i));
        else
            QVERIFY2(!QFileInfo::exists(target), qPrintable(target));
    }

    // The watcher's reports come after the paste: the pasted files, then a file written after
    // them, and none of the sources the paste did not reach.
    const QString after = data(QStringLiteral("repo/docs/after.txt"));
    QVERIFY(write(after, "after"));
    // Waiting for the report of after.txt, written after the paste, gives the paste's reports time
    // to arrive; the wait allows up to 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(requestsHolding(QStringLiteral("setUserEngagement"), QStringLiteral("ADDED docs/after.txt")), 1, 20000);
    QStringList added;
    for (const RecordedRequest& request : api->requests(QStringLiteral("setUserEngagement"))) {
        const QString type = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("engagement_type")).toString();
        // "ADDED " is six characters long; what follows it is the path inside the repository.
        if (type.startsWith(QLatin1String("ADDED ")))
            added.append(type.mid(6));
    }
    QStringList expected;
    // The refused source was not added, so it is left out. With cancel at 5 and index 2 already
    // present, the expected list is indices 0, 1, 3 and 4, then after.txt.
    for (int i = 0; i < handled; ++i)
        if (i != existing)
            expected.append(QStringLiteral("docs/") + names.at(i));
    expected.append(QStringLiteral("docs/after.txt"));
    QCOMPARE(added, expected);
}

void TestFileMenus::pasteFilesOfAFileManager()
{
    // A name with non-ASCII letters, an ampersand and quotes checks that paths survive the URL
    // encoding.
    const QString odd = data(QStringLiteral("repo/docs/Größe & \"Maß\" 1.txt"));
    QVERIFY(write(odd, "odd"));
    auto form = startIn(QStringLiteral("plain/"));
    QVERIFY(form);
    auto* offered = new QMimeData;
    offered->setUrls({QUrl::fromLocalFile(odd), QUrl::fromLocalFile(data(QStringLiteral("repo/docs/c.txt")))});
    // The file manager's own format marks the files as cut, next to the plain URL list.
    offered->setData(QStringLiteral("x-special/gnome-copied-files"),
                     "cut\n" + QUrl::fromLocalFile(odd).toEncoded() + "\n");
    QGuiApplication::clipboard()->setMimeData(offered);

    // Pasted from the URLs, both files are copied into plain/ with no question asked.
    QVERIFY(WindowFixture::chooseFromPopup(form->workPage().ShellListView1, form->workPage().FilesMenu, form->actions().pasteFile));

    QVERIFY(dialogs->calls().isEmpty());
    QCOMPARE(read(data(QStringLiteral("plain/Größe & \"Maß\" 1.txt"))), QByteArray("odd"));
    QCOMPARE(read(data(QStringLiteral("plain/c.txt"))), QByteArray("repo/docs/c.txt"));
    QVERIFY(QFileInfo::exists(odd)); // pasted after a cut, still copied
    QVERIFY(listed(*form).contains(QStringLiteral("Größe & \"Maß\" 1.txt")));
}

void TestFileMenus::renameFile()
{
    auto form = startIn(QStringLiteral("repo/docs/"));
    QVERIFY(form);
    // The input box is keyed msg031a, captioned with msg031 formatted with the old name, and
    // starts with the old name filled in.
    dialogs->expectInput(TextMatch::key(QStringLiteral("msg031a")), QStringLiteral("ä renamed.txt"))
        .caption(TextMatch::exact(trFmt(QStringLiteral("msg031"), {QStringLiteral("a.txt")})))
        .initial(TextMatch::exact(QStringLiteral("a.txt")));

    QVERIFY(WindowFixture::chooseFromPopup(form->workPage().ShellListView1, form->workPage().FilesMenu, form->actions().renameFileAct,
                                           listRow(*form, QStringLiteral("a.txt"))));

    VERIFY_DIALOGS_DONE(*dialogs);
    QCOMPARE(read(data(QStringLiteral("repo/docs/ä renamed.txt"))), QByteArray("repo/docs/a.txt"));
    QVERIFY(!QFileInfo::exists(data(QStringLiteral("repo/docs/a.txt"))));
    // The service gets the old and new paths inside the repository, with the new name's non-ASCII
    // letter and blank as typed.
    QCOMPARE(api->lastRequest(QStringLiteral("renameReposFile")).bodyText(),
             QStringLiteral(R"({"orgname":"acme","reposname":"repo","username":"me","old":"docs/a.txt","new":"docs/ä renamed.txt"})"));
    QCOMPARE(window->logLines().last(), QStringLiteral("Renamed"));
    // The renamed file stays selected under its new name, and the tree stays on the same folder.
    QCOMPARE(form->workPage().selectedFileNames(), QStringList{"ä renamed.txt"});
    QCOMPARE(form->workPage().treeFolder(), data(QStringLiteral("repo/docs/")));
}

void TestFileMenus::renameFileToNoName()
{
    auto form = startIn(QStringLiteral("repo/docs/"));
    QVERIFY(form);
    // The folder's whole listing, hidden files included, is taken before the attempts.
    const QStringList before = QDir(data(QStringLiteral("repo/docs"))).entryList(QDir::Files | QDir::Hidden);
    // A name of blanks and an empty name are each refused with msg062 before any rename.
    for (const QString& entered : {QStringLiteral("   "), QString()}) {
        dialogs->expectInput(TextMatch::key(QStringLiteral("msg031a")), entered);
        dialogs->expectMsg(TextMatch::exact(::tr(QStringLiteral("msg062"))));
        QVERIFY(WindowFixture::chooseFromPopup(form->workPage().ShellListView1, form->workPage().FilesMenu, form->actions().renameFileAct,
                                               listRow(*form, QStringLiteral("a.txt"))));
        VERIFY_DIALOGS_DONE(*dialogs);
    }
    // Nothing on disk changed, and the service was never asked.
    QCOMPARE(QDir(data(QStringLiteral("repo/docs"))).entryList(QDir::Files | QDir::Hidden), before);
    QCOMPARE(api->requestCount(QStringLiteral("renameReposFile")), 0);
}

void TestFileMenus::renameFileWithAnUnsavedNote()
{
    auto form = startIn(QStringLiteral("repo/docs/"));
    QVERIFY(form);
    selectFiles(*form, {QStringLiteral("a.txt")});
    typeIntoOwnNote(*form, QStringLiteral("typed for a"));
    // a.txt's note is typed but unsaved when the file is renamed to a2.txt.
    dialogs->expectInput(TextMatch::key(QStringLiteral("msg031a")), QStringLiteral("a2.txt"));
    // The note goes with the file: the service has moved its notes already.
    dialogs->expectBox(TextMatch::exact(trFmt(QStringLiteral("msg661"), {data(QStringLiteral("repo/docs/a2.txt"))})),
                       DlgButton::Yes);

    QVERIFY(WindowFixture::chooseFromPopup(form->workPage().ShellListView1, form->workPage().FilesMenu, form->actions().renameFileAct,
                                           listRow(*form, QStringLiteral("a.txt"))));

    VERIFY_DIALOGS_DONE(*dialogs);
    const RecordedRequest saved = api->lastRequest(QStringLiteral("saveUserNotes"));
    QVERIFY(saved.bodyText().contains(QStringLiteral(R"("filepath":"docs/a2.txt")")));
    QCOMPARE(sentNote(saved), QStringLiteral("typed for a"));
    // The save comes after the rename request and goes under the new path.
    QVERIFY(api->lastRequest(QStringLiteral("renameReposFile")).sequence < saved.sequence);
    QCOMPARE(form->workPage().selectedFileNames(), QStringList{"a2.txt"});
}

void TestFileMenus::renameFolder()
{
    auto form = startIn(QStringLiteral("plain/sub/"));
    QVERIFY(form);
    // The folder dialog keyed msg031c starts with the folder's full path and is answered with
    // another full path in the same parent.
    dialogs->expectInput(TextMatch::key(QStringLiteral("msg031c")), data(QStringLiteral("plain/moved/")))
        .initial(TextMatch::exact(data(QStringLiteral("plain/sub/"))));
    QVERIFY(WindowFixture::chooseFromPopup(form->workPage().ShellTreeView1, form->workPage().FoldersMenu, form->actions().renDir,
                                           treeNode(*form, data(QStringLiteral("plain/sub/")))));
    VERIFY_DIALOGS_DONE(*dialogs);
    QVERIFY(QFileInfo(data(QStringLiteral("plain/moved"))).isDir());
    QVERIFY(!QFileInfo::exists(data(QStringLiteral("plain/sub"))));
    // After the move the tree shows the data folder itself.
    QCOMPARE(form->workPage().treeFolder(), data());

    // The data folder itself stays where the watcher and the tree expect it.
    dialogs->clearRecord();
    // Renaming the data folder itself is refused with msg660, and no input is asked for.
    dialogs->expectMsg(TextMatch::key(QStringLiteral("msg660")));
    QVERIFY(WindowFixture::chooseFromPopup(form->workPage().ShellTreeView1, form->workPage().FoldersMenu, form->actions().renDir, treeNode(*form, data())));
    VERIFY_DIALOGS_DONE(*dialogs);
    QVERIFY(dialogs->questions().isEmpty());
    QVERIFY(QFileInfo(data()).isDir());
    // The log line names the data folder.
    QVERIFY(window->logLines().last().contains(data()));
}

QTEST_MAIN(TestFileMenus)
#include "tst_filemenus.moc"
