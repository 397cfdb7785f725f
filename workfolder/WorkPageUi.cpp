/*
 * Builds the Work page's widgets into WorkPageUi's fields and adds the page to a tab widget. The
 * page is a horizontal splitter with the folder tree on the left and, on the right, a vertical
 * splitter with the file list above the two note panes. No model is set on either view here.
 */
#include "workfolder/WorkPageUi.h"

#include "core/NamedComponent.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>

// tsData is made without a parent; the addTab call at the end gives it to `pages`, which then owns
// it.
void WorkPageUi::buildWorkPage(QTabWidget* pages)
{
    tsData = makeNamed<QWidget>("tsData");
    auto* layout = new QHBoxLayout(tsData);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* split = new QSplitter(Qt::Horizontal, tsData);
    ShellTreeView1 = makeNamed<QTreeView>("ShellTreeView1", split);
    ShellTreeView1->setHeaderHidden(true);
    ShellTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ShellTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* right = new QSplitter(Qt::Vertical, split);
    ShellListView1 = makeNamed<QTreeView>("ShellListView1", right);
    ShellListView1->setRootIsDecorated(false);
    ShellListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ShellListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ShellListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ShellListView1->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* notesRow = new QSplitter(Qt::Horizontal, right);
    notes = makeNamed<QPlainTextEdit>("notes", notesRow);
    notes->setToolTip(QStringLiteral("Your own note for selected file. Ctrl-S to save your note"));
    othersNotes = makeNamed<QPlainTextEdit>("othersNotes", notesRow);
    othersNotes->setReadOnly(true);
    othersNotes->setToolTip(QStringLiteral("Notes from others for selected file. Readonly. "));
    // Index 0 is the list and index 1 the notes row, so extra height goes 3 to 1 to the list.
    // Extra width goes 1 to 2 to the right side, the same ratio as the 330 to 660 starting sizes.
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    split->setSizes({330, 660}); // stretch factors share only the room beyond the size hints
    layout->addWidget(split);

    pages->addTab(tsData, QStringLiteral("Work"));
}
