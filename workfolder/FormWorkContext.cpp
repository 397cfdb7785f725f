/*
 * Implements the Work page's context on the main window. Most members pass straight through to
 * TForm1's methods, widgets or session. The rest add small rules: the tree is moved with
 * settingTreePath raised, and a listed file is selected once a large folder finishes reading. The
 * notes editor's modified flag is kept meaningful for FileNotes, and refusals are shown where the
 * member can see them.
 */
#include "workfolder/FormWorkContext.h"

#include "core/Dialogs.h"
#include "core/ServiceClient.h"
#include "core/TForm1.h"
#include "git/RepoEvents.h"

#include "workfolder/FileListModel.h"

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
    return form_.findRepoOfPath(path);
}

bool FormWorkContext::checkPrePushHook(bool tell)
{
    return form_.checkPrePushHook(tell);
}

bool FormWorkContext::matchesIgnoreFile(const QString& fileName, const QString& ignoreFile)
{
    return form_.matchesIgnoreFile(fileName, ignoreFile);
}

void FormWorkContext::addModifiedRepo(const QString& folder)
{
    session().addModifiedRepo(folder);
}

void FormWorkContext::setCurrentFolderCaption(const QString& folder)
{
    form_.setCurrentFolderCaption(folder);
}

void FormWorkContext::setCurrentFolderText(const QString& text)
{
    form_.currFolder->setText(text);
}

void FormWorkContext::appendRepoEvent(const QString& repoName, const QString& line)
{
    ::appendRepoEvent(repoName, line);
}

void FormWorkContext::selectTreeFolder(const QString& folder)
{
    form_.selectTreeFolder(folder);
}

QString FormWorkContext::treeFolder() const
{
    return form_.treeFolder();
}

void FormWorkContext::setListRoot(const QString& folder)
{
    form_.setListRoot(folder);
}

QString FormWorkContext::listFolder() const
{
    return form_.listFolder();
}

QStringList FormWorkContext::selectedFileNames() const
{
    return form_.selectedFileNames();
}

void FormWorkContext::refreshTreeAndList()
{
    form_.refreshTreeAndList();
}

void FormWorkContext::updateListedFile(const QString& fileName)
{
    form_.updateListedFile(fileName);
}

bool FormWorkContext::watcherStopped() const
{
    return form_.watcherStopped;
}

QString FormWorkContext::selectedItem() const
{
    return form_.selectedItem();
}

bool FormWorkContext::askPullIfNotPulled(const QString& repoName)
{
    return form_.askPullIfNotPulled(repoName);
}

void FormWorkContext::refreshAfterFileCommand(const QString& folder)
{
    form_.refreshAfterFileCommand(folder);
}

void FormWorkContext::moveTreeTo(const QString& folder)
{
    // settingTreePath is true only while this selection runs; the guard lowers it however
    // selectTreeFolder returns.
    form_.settingTreePath = true;
    const auto done = qScopeGuard([this] { form_.settingTreePath = false; });
    form_.selectTreeFolder(folder);
}

bool FormWorkContext::workPageShown() const
{
    return form_.PageControl1->currentWidget() == form_.tsData;
}

void FormWorkContext::showWorkPage()
{
    form_.PageControl1->setCurrentWidget(form_.tsData);
}

void FormWorkContext::selectListedFile(const QString& name)
{
    FileListModel* model = form_.fileListModel;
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
    const QModelIndex index = model->index(row, 0);
    // ClearAndSelect with Rows replaces any selection with the whole row and makes it current;
    // scrollTo then brings it into view.
    form_.ShellListView1->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    form_.ShellListView1->scrollTo(index);
}

QString FormWorkContext::ownNote() const
{
    return form_.notes->toPlainText();
}

void FormWorkContext::showNotes(const QString& own, const QString& others)
{
    form_.notes->setPlainText(own);
    // Clearing the modified flag makes freshly shown notes count as unchanged, which is what
    // ownNoteChanged reports to FileNotes.
    form_.notes->document()->setModified(false);
    form_.othersNotes->setPlainText(others);
}

void FormWorkContext::setOwnNoteText(const QString& text)
{
    // When the text is the same, nothing is touched, so the cursor and the undo history stay.
    if (form_.notes->toPlainText() == text)
        return;
    // The flag is saved and restored around setPlainText, so rewriting the text leaves the note as
    // changed or unchanged as before.
    const bool changed = form_.notes->document()->isModified();
    form_.notes->setPlainText(text);
    form_.notes->document()->setModified(changed);
}

bool FormWorkContext::ownNoteChanged() const
{
    return form_.notes->document()->isModified();
}

void FormWorkContext::markOwnNoteSaved()
{
    // In FileNotes this is called only after the service has taken the note.
    form_.notes->document()->setModified(false);
}

bool FormWorkContext::autoLoadNotes() const
{
    return form_.doAutoLoadNotes->isChecked();
}

NotesState& FormWorkContext::notesState()
{
    return form_.notesState;
}

void FormWorkContext::showRefusal(const QString& text)
{
    // The status bar is hidden unless the member asked for it: a refusal there would go unseen.
    if (form_.StatusBar1->isVisibleTo(&form_))
        form_.StatusBar1->showMessage(text);
    else
        showMsg(text);
}

const QMimeData* FormWorkContext::clipboardData() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // No clipboard gives null, which callers must handle.
    return clipboard ? clipboard->mimeData() : nullptr;
}

void FormWorkContext::setClipboardText(const QString& text)
{
    // Without a clipboard the text is dropped silently.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}
