/*
 * Keeps each repository's TProjectData in its list item under Qt::UserRole and reads it back;
 * items added are owned by the list.
 */
#include "admin/ProjectData.h"

#include <QListWidget>

void addRepoEntry(QListWidget* list, const QString& name, const TProjectData& data)
{
    auto* item = new QListWidgetItem(name);
    item->setData(Qt::UserRole, QVariant::fromValue(data));
    list->addItem(item);
}

TProjectData projectDataOf(const QListWidgetItem* item)
{
    return item ? item->data(Qt::UserRole).value<TProjectData>() : TProjectData();
}

QListWidgetItem* selectedEntry(const QListWidget* list)
{
    QListWidgetItem* item = list->currentItem();
    // A current item that is not selected counts as no selection.
    return item && item->isSelected() ? item : nullptr;
}

void clearListControl(QListWidget* list)
{
    list->clear();
}
