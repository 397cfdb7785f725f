/*
 * Builds file-list rows with their sort bytes encoded once, and defines a base order in which raw
 * bytes settle the ties that the name comparison leaves.
 */
#include "workfolder/FileListRow.h"

#include <QFile>

FileListRow fileListRow(const QString& name, qint64 size)
{
    FileListRow row;
    row.name = name;
    row.extension = fileExtension(name);
    row.key.nameBytes = QFile::encodeName(name);
    row.key.extensionBytes = QFile::encodeName(row.extension);
    row.key.size = size;
    return row;
}

bool baseOrderBefore(const FileListRow& a, const FileListRow& b)
{
    const int byName = compareNames(a.key.nameBytes, b.key.nameBytes);
    // Example: "a.txt" and "A.txt" fold equal, so the raw bytes decide, and 'A' (65) before 'a'
    // (97) puts "A.txt" first.
    return byName != 0 ? byName < 0 : a.key.nameBytes < b.key.nameBytes;
}
