#pragma once
#include "workfolder/FileListSort.h"

#include <QString>

// One file of the file list, with what its comparisons need, made once as it is read (on any
// thread).
struct FileListRow {
    QString name;
    QString extension;
    FileSortKey key;
};

[[nodiscard]] FileListRow fileListRow(const QString& name, qint64 size);

// The list's base order: names as the name column compares them, their bytes where that finds them
// equal, so that no two rows tie.
[[nodiscard]] bool baseOrderBefore(const FileListRow& a, const FileListRow& b);
