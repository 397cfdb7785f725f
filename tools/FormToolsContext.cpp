/*
 * Answers the tools' requests by reaching into the main form's widgets and models (status bar,
 * folder tree, file list and page control); each method reads or drives the form directly and
 * keeps no state of its own.
 */
#include "tools/FormToolsContext.h"

#include "workfolder/FileListModel.h"

#include <QItemSelectionModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>

void FormToolsContext::setStatusText(const QString& text)
{
    form_.StatusBar1->showMessage(text);
}

QString FormToolsContext::treeFolder() const
{
    return form_.treeFolder();
}

QString FormToolsContext::pathBelowRepo(const QString& path)
{
    return form_.findRepoOfPath(path).below;
}

void FormToolsContext::showWorkFolder(const QString& folder)
{
    form_.setListRoot(folder);
    // The list gets the focus first and the tree last, so the tree ends up focused before the data
    // page is brought to the front.
    form_.ShellListView1->setFocus();
    // The tree's own change handling follows, as when the member selects the folder.
    form_.selectTreeFolder(folder);
    form_.ShellTreeView1->setFocus();
    form_.PageControl1->setCurrentWidget(form_.tsData);
}

bool FormToolsContext::selectListFile(const QString& name)
{
    // The first row whose name matches, ignoring case, becomes the current row with the whole row
    // selected and is scrolled into view; false when no row matches.
    const FileListModel& files = *form_.fileListModel;
    for (int row = 0; row < files.rowCount(); ++row) {
        if (files.fileName(row).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QModelIndex index = files.index(row, FileListModel::NameColumn);
        form_.ShellListView1->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        form_.ShellListView1->scrollTo(index, QAbstractItemView::EnsureVisible);
        return true;
    }
    return false;
}

int FormToolsContext::mainWindowHeight() const
{
    // The inside height without the frame; mainWindowFrame gives the framed geometry.
    return form_.height();
}

QRect FormToolsContext::mainWindowFrame() const
{
    return form_.frameGeometry();
}
