/*
 * Answers the tools' requests by reaching into the main window's parts: the bottom bar's status
 * bar, the Work page's tree and file list, the repository model and the page control. Each method
 * forwards to one of these parts without keeping state here.
 */
#include "tools/window/FormToolsContext.h"

#include "core/window/BottomBar.h"
#include "workfolder/FileListModel.h"
#include "workfolder/window/WorkPage.h"

#include <QItemSelectionModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>

void FormToolsContext::setStatusText(const QString& text)
{
    form_.bottomBar().StatusBar1->showMessage(text);
}

QString FormToolsContext::treeFolder() const
{
    return form_.workPage().treeFolder();
}

QString FormToolsContext::pathBelowRepo(const QString& path)
{
    return form_.repoModel().findRepoOfPath(path).below;
}

void FormToolsContext::showWorkFolder(const QString& folder)
{
    WorkPage& page = form_.workPage();
    page.setListRoot(folder);
    page.ShellListView1->setFocus();
    // The tree's own change handling follows, as when the member selects the folder.
    page.selectTreeFolder(folder);
    page.ShellTreeView1->setFocus();
    // The page is made current last, once the list and the tree both stand at the folder.
    form_.PageControl1->setCurrentWidget(&page);
}

bool FormToolsContext::selectListFile(const QString& name)
{
    WorkPage& page = form_.workPage();
    const FileListModel& files = *page.fileListModel;
    // The scan runs from row 0, so when names differ only in letter case the first row wins. An
    // empty list returns false at once.
    for (int row = 0; row < files.rowCount(); ++row) {
        if (files.fileName(row).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QModelIndex index = files.index(row, FileListModel::NameColumn);
        // ClearAndSelect with Rows replaces any earlier selection with this whole row and makes it
        // current.
        page.ShellListView1->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        page.ShellListView1->scrollTo(index, QAbstractItemView::EnsureVisible);
        return true;
    }
    return false;
}

int FormToolsContext::mainWindowHeight() const
{
    return form_.height();
}

QRect FormToolsContext::mainWindowFrame() const
{
    return form_.frameGeometry();
}
