/*
 * Implements the Work page's context by forwarding each call to the main window: its repository
 * model, the session, the Work page's tree, list and note panes, the git runs, the actions, the
 * status bar and the system clipboard. Most methods are one line. moveTreeTo, selectListedFile,
 * the note setters and showRefusal add logic of their own, mainly guard flags and the note pane's
 * modified flag.
 */
#include "workfolder/window/FormWorkContext.h"

#include "core/window/BottomBar.h"
#include "core/Dialogs.h"
#include "core/window/MainActions.h"
#include "core/ServiceClient.h"
#include "core/window/TForm1.h"
#include "git/window/GitRuns.h"
#include "git/RepoEvents.h"
#include "workfolder/FileListModel.h"
#include "workfolder/window/WorkPage.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>

RepoLocation FormWorkContext::findRepoOfPath(const QString& path)
{
    return form_.repoModel().findRepoOfPath(path);
}

bool FormWorkContext::checkPrePushHook(bool tell)
{
    return form_.repoModel().checkPrePushHook(tell);
}

bool FormWorkContext::matchesIgnoreFile(const QString& fileName, const QString& ignoreFile)
{
    return form_.repoModel().matchesIgnoreFile(fileName, ignoreFile);
}

void FormWorkContext::addModifiedRepo(const QString& folder)
{
    session().addModifiedRepo(folder);
}

void FormWorkContext::setCurrentFolderCaption(const QString& folder)
{
    form_.workPage().setCurrentFolderCaption(folder);
}

void FormWorkContext::setCurrentFolderText(const QString& text)
{
    form_.currFolder->setText(text);
}

// The leading :: calls the free function of that name rather than this member, which would call
// itself.
void FormWorkContext::appendRepoEvent(const QString& repoName, const QString& line)
{
    ::appendRepoEvent(repoName, line);
}

void FormWorkContext::selectTreeFolder(const QString& folder)
{
    form_.workPage().selectTreeFolder(folder);
}

QString FormWorkContext::treeFolder() const
{
    return form_.workPage().treeFolder();
}

void FormWorkContext::setListRoot(const QString& folder)
{
    form_.workPage().setListRoot(folder);
}

QString FormWorkContext::listFolder() const
{
    return form_.workPage().listFolder();
}

QStringList FormWorkContext::selectedFileNames() const
{
    return form_.workPage().selectedFileNames();
}

void FormWorkContext::refreshTreeAndList()
{
    form_.workPage().refreshTreeAndList();
}

void FormWorkContext::updateListedFile(const QString& fileName)
{
    form_.workPage().updateListedFile(fileName);
}

// Reads the page's flag directly: startDirectoryWatcher clears it and stopDirectoryWatcher sets
// it.
bool FormWorkContext::watcherStopped() const
{
    return form_.workPage().watcherStopped;
}

QString FormWorkContext::selectedItem() const
{
    return form_.workPage().selectedItem();
}

bool FormWorkContext::askPullIfNotPulled(const QString& repoName)
{
    return form_.gitRuns().askPullIfNotPulled(repoName);
}

void FormWorkContext::refreshAfterFileCommand(const QString& folder)
{
    form_.workPage().refreshAfterFileCommand(folder);
}

// While the flag is set, ShellListView1Change, reached through the tree's change handler, leaves
// session().currentFolder as it was. The scope guard clears the flag even when selectTreeFolder
// throws.
void FormWorkContext::moveTreeTo(const QString& folder)
{
    WorkPage& page = form_.workPage();
    page.settingTreePath = true;
    const auto done = qScopeGuard([&page] { page.settingTreePath = false; });
    page.selectTreeFolder(folder);
}

bool FormWorkContext::workPageShown() const
{
    return form_.PageControl1->currentWidget() == &form_.workPage();
}

void FormWorkContext::showWorkPage()
{
    form_.PageControl1->setCurrentWidget(&form_.workPage());
}

// When the file is not listed yet and a folder read is under way, the call is retried once that
// folder's reading ends. The connection is dropped after the first folderRead whatever folder it
// names, so a read of another folder ends the wait. A file that is missing while nothing loads is
// simply not selected.
void FormWorkContext::selectListedFile(const QString& name)
{
    WorkPage& page = form_.workPage();
    FileListModel* model = page.fileListModel;
    const int row = model->rowOf(name);
    if (row < 0) {
        // A large folder still being read lists the file at the end of its reading.
        if (model->loading())
            QObject::connect(
                model, &FileListModel::folderRead, model,
                [this, folder = model->rootPath(), name](const QString& read) {
                    if (read == folder)
                        selectListedFile(name);
                },
                Qt::SingleShotConnection);
        return;
    }
    // ClearAndSelect with Rows replaces the selection by this whole row and makes it current,
    // which runs the list's selection handlers.
    const QModelIndex index = model->index(row, 0);
    page.ShellListView1->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    page.ShellListView1->scrollTo(index);
}

QString FormWorkContext::ownNote() const
{
    return form_.workPage().notes->toPlainText();
}

// Clearing the modified flag after loading makes ownNoteChanged report only what the member types
// afterwards; the others' pane is read-only and keeps no such flag.
void FormWorkContext::showNotes(const QString& own, const QString& others)
{
    form_.workPage().notes->setPlainText(own);
    form_.workPage().notes->document()->setModified(false);
    form_.workPage().othersNotes->setPlainText(others);
}

// Equal text returns early, since setPlainText also clears the undo history and moves the cursor.
// The modified flag is put back as it was: an edited note given new text still counts as changed.
void FormWorkContext::setOwnNoteText(const QString& text)
{
    if (form_.workPage().notes->toPlainText() == text)
        return;
    const bool changed = form_.workPage().notes->document()->isModified();
    form_.workPage().notes->setPlainText(text);
    form_.workPage().notes->document()->setModified(changed);
}

bool FormWorkContext::ownNoteChanged() const
{
    return form_.workPage().notes->document()->isModified();
}

void FormWorkContext::markOwnNoteSaved()
{
    form_.workPage().notes->document()->setModified(false);
}

bool FormWorkContext::autoLoadNotes() const
{
    return form_.actions().doAutoLoadNotes->isChecked();
}

NotesState& FormWorkContext::notesState()
{
    return form_.workPage().notesState;
}

void FormWorkContext::showRefusal(const QString& text)
{
    // The status bar is hidden unless the member asked for it: a refusal there would go unseen.
    QStatusBar* bar = form_.bottomBar().StatusBar1;
    // isVisibleTo asks about the bar relative to the window, so the answer holds even while the
    // window itself is hidden.
    if (bar->isVisibleTo(&form_))
        bar->showMessage(text);
    else
        showMsg(text);
}

// With no clipboard the result is nullptr. The data belongs to the clipboard and can change when
// the clipboard does.
const QMimeData* FormWorkContext::clipboardData() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

void FormWorkContext::setClipboardText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}
