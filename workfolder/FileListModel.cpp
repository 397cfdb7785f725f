#include "workfolder/FileListModel.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <utility>

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {}

namespace {

bool baseBefore(const FileSortKey& a, const FileSortKey& b)
{
    const int byName = compareNames(a.nameBytes, b.nameBytes);
    return byName != 0 ? byName < 0 : a.nameBytes < b.nameBytes;
}

} // namespace

FileListModel::Row FileListModel::rowFor(const QString& name, qint64 size)
{
    Row row;
    row.name = name;
    row.extension = fileExtension(name);
    row.key.nameBytes = QFile::encodeName(name);
    row.key.extensionBytes = QFile::encodeName(row.extension);
    row.key.size = size;
    return row;
}

QList<FileListModel::Row> FileListModel::readFolder(const QString& folder)
{
    queued_.clear();
    queuedNames_.clear();
    QList<Row> rows;
    if (folder.isEmpty())
        return rows;
    // Without QDir::Hidden dot-files stay out; without QDir::System so do broken links.
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        rows.append(rowFor(info.fileName(), info.size()));
    }
    emit folderRead(folder);
    return rows;
}

void FileListModel::order(QList<Row>& rows) const
{
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return baseBefore(a.key, b.key); });
    if (sortColumn_ < 0)
        return;
    const bool ascending = sortOrder_ == Qt::AscendingOrder;
    std::stable_sort(rows.begin(), rows.end(), [this, ascending](const Row& a, const Row& b) {
        return compareFileRows(sortColumn_, ascending, a.key, b.key) < 0;
    });
}

void FileListModel::setRootPath(const QString& folder)
{
    QString root = folder;
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    if (root == root_) {
        reload();
        return;
    }
    QList<Row> rows = readFolder(root);
    order(rows);
    beginResetModel();
    root_ = root;
    replaceRows(std::move(rows));
    endResetModel();
}

void FileListModel::reload()
{
    QList<Row> rows = readFolder(root_);
    order(rows);

    emit layoutAboutToBeChanged();
    const QModelIndexList from = persistentIndexList();
    QStringList names;
    names.reserve(from.size());
    for (const QModelIndex& old : from)
        names.append(rows_[old.row()].name);
    replaceRows(std::move(rows));
    changePersistentIndexList(from, indexesOf(names, from));
    emit layoutChanged();
}

bool FileListModel::before(const Row& a, const Row& b) const
{
    if (sortColumn_ >= 0) {
        const int bySort = compareFileRows(sortColumn_, sortOrder_ == Qt::AscendingOrder, a.key, b.key);
        if (bySort != 0)
            return bySort < 0;
    }
    return baseBefore(a.key, b.key);
}

int FileListModel::insertionRow(const Row& row) const
{
    return int(std::lower_bound(rows_.cbegin(), rows_.cend(), row, [this](const Row& a, const Row& b) { return before(a, b); })
               - rows_.cbegin());
}

void FileListModel::reindexFrom(int first)
{
    for (int i = first; i < rows_.size(); ++i)
        rowByName_.insert(rows_[i].name, i);
}

void FileListModel::updateFile(const QString& fileName)
{
    if (root_.isEmpty() || fileName.isEmpty() || fileName.contains(QLatin1Char('/')))
        return;
    // Listed as a read of the folder would list it: a file, or a link to one, and not hidden.
    const QFileInfo info(root_ + fileName);
    const bool listed = info.isFile() && !info.isHidden();
    const int row = rowOf(fileName);
    if (row < 0 && !listed)
        return;
    if (row >= 0 && !listed) {
        beginRemoveRows({}, row, row);
        rowByName_.remove(fileName);
        rows_.removeAt(row);
        reindexFrom(row);
        endRemoveRows();
        return;
    }
    Row fresh = rowFor(fileName, info.size());
    if (row >= 0) {
        if (rows_[row].key.size == fresh.key.size)
            return;
        rows_[row].key.size = fresh.key.size;
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        // Sorted by size, the row may belong elsewhere now.
        const Row moving = rows_.takeAt(row);
        const int to = insertionRow(moving);
        rows_.insert(row, moving);
        if (to == row)
            return;
        beginMoveRows({}, row, row, {}, to > row ? to + 1 : to);
        rows_.move(row, to);
        reindexFrom(qMin(row, to));
        endMoveRows();
        return;
    }
    const int at = insertionRow(fresh);
    beginInsertRows({}, at, at);
    rows_.insert(at, std::move(fresh));
    reindexFrom(at);
    endInsertRows();
}

void FileListModel::queueUpdate(const QString& fileName)
{
    if (!queuedNames_.contains(fileName)) {
        queuedNames_.insert(fileName);
        queued_.append(fileName);
    }
}

void FileListModel::applyQueuedUpdates()
{
    const QStringList names = std::exchange(queued_, {});
    queuedNames_.clear();
    for (const QString& name : names)
        updateFile(name);
}

void FileListModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    sortColumn_ = column;
    sortOrder_ = order;
    const QModelIndexList from = persistentIndexList();
    QStringList names;
    names.reserve(from.size());
    for (const QModelIndex& old : from)
        names.append(rows_[old.row()].name);
    QList<Row> rows = std::move(rows_);
    this->order(rows);
    replaceRows(std::move(rows));
    changePersistentIndexList(from, indexesOf(names, from));
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString FileListModel::fileName(int row) const
{
    return row >= 0 && row < rows_.size() ? rows_[row].name : QString();
}

QString FileListModel::filePath(int row) const
{
    return row >= 0 && row < rows_.size() ? root_ + rows_[row].name : QString();
}

int FileListModel::rowOf(const QString& fileName) const
{
    return rowByName_.value(fileName, -1);
}

void FileListModel::replaceRows(QList<Row> rows)
{
    rows_ = std::move(rows);
    rowByName_.clear();
    rowByName_.reserve(rows_.size());
    for (int i = 0; i < rows_.size(); ++i)
        rowByName_.insert(rows_[i].name, i);
}

QModelIndexList FileListModel::indexesOf(const QStringList& names, const QModelIndexList& columnsFrom) const
{
    QModelIndexList result;
    result.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const int row = rowOf(names[i]);
        result.append(row < 0 ? QModelIndex() : createIndex(row, columnsFrom[i].column()));
    }
    return result;
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QIcon FileListModel::iconFor(const Row& row) const
{
    const QString suffix = row.extension.toLower();
    auto cached = iconsBySuffix_.constFind(suffix);
    if (cached != iconsBySuffix_.constEnd())
        return *cached;
    // A file without a suffix would lend its content-sniffed icon to all others without one.
    const QIcon icon = suffix.isEmpty() ? iconProvider_.icon(QAbstractFileIconProvider::File)
                                        : iconProvider_.icon(QFileInfo(root_ + row.name));
    iconsBySuffix_.insert(suffix, icon);
    return icon;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row& row = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return row.name;
        case SizeColumn:
            return QLocale().formattedDataSize(row.key.size, 1, QLocale::DataSizeTraditionalFormat);
        case TypeColumn:
            return row.extension;
        default:
            return {};
        }
    case Qt::DecorationRole:
        return index.column() == NameColumn ? QVariant(iconFor(row)) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == SizeColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case SizeRole:
        return row.key.size;
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn:
        return QStringLiteral("Name");
    case SizeColumn:
        return QStringLiteral("Size");
    case TypeColumn:
        return QStringLiteral("Type");
    default:
        return {};
    }
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}
