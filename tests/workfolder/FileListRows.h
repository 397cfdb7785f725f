#pragma once
// The file list's model as its tests read it, and the files they fill its folders with.
#include "workfolder/FileListModel.h"

#include <QByteArray>
#include <QFile>
#include <QItemSelectionModel>
#include <QString>
#include <QStringList>

// A file of `size` bytes.
[[nodiscard]] inline bool writeFile(const QString& path, qsizetype size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(size, 'x')) == size;
}

// The names the list shows, in its order.
[[nodiscard]] inline QStringList names(const FileListModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.fileName(row));
    return result;
}

// The names of the rows `selection` holds, in the list's order.
[[nodiscard]] inline QStringList selectedNames(const FileListModel& model, const QItemSelectionModel& selection)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        if (selection.isRowSelected(row, QModelIndex()))
            result.append(model.fileName(row));
    return result;
}
