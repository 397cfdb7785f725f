/*
 * Comparisons behind the file list's column sorting. Names are compared on their encoded bytes
 * with only ASCII a-z folded, and sizes are compared three ways. Extensions are cut from names,
 * and a per-column dispatcher flips the sign when the order is descending.
 */
#include "workfolder/FileListSort.h"

#include <QFile>

#include <algorithm>

namespace {

int foldAscii(unsigned char c)
{
    // Example: 'b' (98) becomes 'B' (66); bytes above 127 pass unchanged.
    return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
}

} // namespace

int compareNames(const QByteArray& a, const QByteArray& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const int d = foldAscii(static_cast<unsigned char>(a[i])) - foldAscii(static_cast<unsigned char>(b[i]));
        if (d != 0)
            return d;
    }
    // Example: "ab" and "abc" agree on two bytes, so 2 - 3 = -1 puts the shorter name first.
    return static_cast<int>(a.size() - b.size());
}

int compareNames(const QString& a, const QString& b)
{
    return compareNames(QFile::encodeName(a), QFile::encodeName(b));
}

int compareSizes(qint64 a, qint64 b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

QString fileExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The dot is kept: "a.tar.gz" gives ".gz", and ".bashrc" gives the whole name.
    return dot < 0 ? QString() : fileName.mid(dot);
}

int compareFileRows(int column, bool ascending, const FileSortKey& a, const FileSortKey& b)
{
    int result = 0;
    switch (column) {
    case 0:
        result = compareNames(a.nameBytes, b.nameBytes);
        break;
    case 1:
        result = compareSizes(a.size, b.size);
        break;
    case 2:
        result = compareNames(a.extensionBytes, b.extensionBytes);
        break;
    default:
        break;
    }
    return ascending ? result : -result;
}
