#pragma once
#include <QByteArray>
#include <QString>

// How the file list orders its rows when a column header is clicked.

// Compares two names byte by byte (their bytes on disk), folding only the ASCII letters a-z to A-Z:
// the difference of the first differing bytes, or else the difference of the lengths, so a name that
// is a prefix of another comes first. Non-ASCII letters are compared by their bytes, unfolded.
[[nodiscard]] int compareNames(const QByteArray& a, const QByteArray& b);
[[nodiscard]] int compareNames(const QString& a, const QString& b);

// -1, 0 or 1 as the first size is smaller, equal or larger.
[[nodiscard]] int compareSizes(qint64 a, qint64 b);

// The type shown for a file: its extension with the dot ("" when the name has no dot).
[[nodiscard]] QString fileExtension(const QString& fileName);

// What the comparison needs of one row; the bytes are kept so that sorting encodes nothing.
struct FileSortKey {
    QByteArray nameBytes;
    QByteArray extensionBytes;
    qint64 size = 0;
};

// Compares two rows by a column (0 name, 1 size, 2 type), negated when descending; any other
// column compares equal.
[[nodiscard]] int compareFileRows(int column, bool ascending, const FileSortKey& a, const FileSortKey& b);
