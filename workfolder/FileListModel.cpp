/*
 * Holds the rows of one folder's files for a table view, ordered as the member sorted them.
 * setRootPath and reload read up to firstFiles_ files at once through readFirst, and hand the rest
 * of a larger folder to a FolderReading. Its slices come back as queued calls to takeSlice, tagged
 * with readingNumber_ so that the slices of a stopped reading are dropped. mergeRows places the
 * slices of a new folder, and a reread replaces all rows at its end; both carry the persistent
 * indexes along. Single-file changes go through updateFile, are queued while a reading runs, and
 * are applied by finishReading.
 */
#include "workfolder/FileListModel.h"

#include "core/AppException.h"
#include "platform/FolderFiles.h"
#include "workfolder/FolderReading.h"

#include <QFileInfo>
#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <utility>

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {}

FileListModel::~FileListModel() = default;

void FileListModel::setReadSizes(qsizetype firstFiles, qsizetype sliceFiles)
{
    // A size below 1 is raised to 1, so each read and slice takes at least one file.
    firstFiles_ = qMax<qsizetype>(1, firstFiles);
    sliceFiles_ = qMax<qsizetype>(1, sliceFiles);
}

QList<FileListModel::Row> FileListModel::readFirst(const QString& folder, std::unique_ptr<platform::FolderFileReader>& rest)
{
    auto reader = std::make_unique<platform::FolderFileReader>(folder);
    const QList<platform::FolderFileReader::File> files = reader->next(firstFiles_);
    QList<Row> rows;
    rows.reserve(files.size());
    for (const platform::FolderFileReader::File& file : files)
        rows.append(fileListRow(file.name, file.size));
    // The reader is handed on only when files remain, so an empty `rest` tells the caller that the
    // folder was read whole.
    if (!reader->atEnd())
        rest = std::move(reader);
    return rows;
}

void FileListModel::startReading(std::unique_ptr<platform::FolderFileReader> rest, bool whole)
{
    // Each reading gets a new number, and the callback carries it, so that takeSlice can ignore
    // slices of a reading that stopReading or a later reading has replaced.
    const quint64 number = ++readingNumber_;
    QPointer<FileListModel> self(this);
    QStringList readAlready;
    // The reading is told which names it already has: for a reread, the rows read at once into
    // rereadFirst_; for a new folder, the rows shown.
    for (const Row& row : whole ? rereadFirst_ : rows_)
        readAlready.append(row.name);
    // The callback posts takeSlice to the model's thread as a queued call, and the QPointer skips
    // the post once the model is gone.
    reading_ = std::make_unique<FolderReading>(std::move(rest), std::move(readAlready), sliceFiles_, whole, [self, number] {
        if (FileListModel* model = self.data())
            QMetaObject::invokeMethod(
                model, [model, number] { guarded([&] { model->takeSlice(number); }); }, Qt::QueuedConnection);
    });
    reading_->start();
}

void FileListModel::stopReading()
{
    ++readingNumber_; // what the reading handed over meanwhile is dropped
    reading_.reset();
    rereading_ = false;
    rereadFirst_.clear();
}

void FileListModel::order(QList<Row>& rows) const
{
    // Rows are first sorted by base order, then stable-sorted by the chosen column, so rows equal
    // in that column keep their base order.
    std::sort(rows.begin(), rows.end(), baseOrderBefore);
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
    // The same folder, with or without its trailing slash, is reread as reload() does instead of
    // being reset.
    if (root == root_) {
        reload();
        return;
    }
    stopReading();
    queued_.clear();
    queuedNames_.clear();
    std::unique_ptr<platform::FolderFileReader> rest;
    QList<Row> rows = readFirst(root, rest);
    order(rows);
    // A new folder resets the model, so the view drops its selection and current item.
    beginResetModel();
    root_ = root;
    replaceRows(std::move(rows));
    endResetModel();
    // folderRead is emitted at once only when the folder was read whole; otherwise finishReading
    // emits it. An empty root emits nothing.
    if (rest)
        startReading(std::move(rest), false);
    else if (!root.isEmpty())
        emit folderRead(root);
}

void FileListModel::reload()
{
    // A reading of the folder in progress reads it as it now is.
    if (reading_)
        return;
    queued_.clear();
    queuedNames_.clear();
    std::unique_ptr<platform::FolderFileReader> rest;
    QList<Row> rows = readFirst(root_, rest);
    if (rest) {
        // The rows shown stay until the whole folder is read.
        std::sort(rows.begin(), rows.end(), baseOrderBefore);
        rereadFirst_ = std::move(rows);
        rereading_ = true;
        startReading(std::move(rest), true);
        return;
    }
    order(rows);
    replaceKeepingSelection(std::move(rows));
    if (!root_.isEmpty())
        emit folderRead(root_);
}

void FileListModel::replaceKeepingSelection(QList<Row> rows)
{
    emit layoutAboutToBeChanged();
    // Each persistent index is remembered by the name of its file before the rows change, and
    // indexesOf finds that name's new row afterwards.
    const QModelIndexList from = persistentIndexList();
    QStringList names;
    names.reserve(from.size());
    for (const QModelIndex& old : from)
        names.append(rows_[old.row()].name);
    replaceRows(std::move(rows));
    changePersistentIndexList(from, indexesOf(names, from));
    emit layoutChanged();
}

void FileListModel::takeSlice(quint64 reading)
{
    // A slice posted by an earlier reading, or posted after the reading was stopped, is ignored.
    if (reading != readingNumber_ || !reading_)
        return;
    FolderReading::Slice slice = reading_->take();
    // A reread changes the rows shown only once its final slice has come.
    if (rereading_) {
        if (!slice.end)
            return;
        QList<Row> rows;
        rows.reserve(rereadFirst_.size() + slice.rows.size());
        std::merge(std::make_move_iterator(rereadFirst_.begin()), std::make_move_iterator(rereadFirst_.end()),
                   std::make_move_iterator(slice.rows.begin()), std::make_move_iterator(slice.rows.end()),
                   std::back_inserter(rows), baseOrderBefore);
        // The merge gives base order only; order() then applies the chosen column.
        order(rows);
        replaceKeepingSelection(std::move(rows));
    } else {
        mergeRows(std::move(slice.rows));
    }
    if (slice.end)
        finishReading();
}

void FileListModel::mergeRows(QList<Row> rows)
{
    if (rows.isEmpty())
        return;
    // The slice comes in base order, so a stable sort by the column puts it in the same order that
    // before() defines, which the index merge below needs.
    if (sortColumn_ >= 0) {
        const bool ascending = sortOrder_ == Qt::AscendingOrder;
        std::stable_sort(rows.begin(), rows.end(), [this, ascending](const Row& a, const Row& b) {
            return compareFileRows(sortColumn_, ascending, a.key, b.key) < 0;
        });
    }
    // Added after the rows shown, then moved into their places in one change of the layout, which
    // the persistent indexes (the view's selection and current item) follow.
    const int shown = int(rows_.size());
    beginInsertRows({}, shown, shown + int(rows.size()) - 1);
    rows_.append(std::move(rows));
    nameIndexStale_ = true;
    endInsertRows();
    // With no rows shown before, the appended rows are already in their places.
    if (shown == 0)
        return;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    // The two sorted runs are merged as row numbers: shown a,c plus new b,d gives order 0,2,1,3.
    // placeOf then sends old row 1 (c) to row 2 and old row 2 (b) to row 1.
    std::inplace_merge(order.begin(), order.begin() + shown, order.end(),
                       [this](int a, int b) { return before(rows_[a], rows_[b]); });
    QList<int> placeOf(rows_.size());
    QList<Row> merged;
    merged.reserve(rows_.size());
    for (int i = 0; i < order.size(); ++i) {
        placeOf[order[i]] = i;
        merged.append(std::move(rows_[order[i]]));
    }
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& old : from)
        to.append(createIndex(placeOf[old.row()], old.column()));
    replaceRows(std::move(merged));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FileListModel::finishReading()
{
    reading_.reset(); // its thread has handed over the end and returns
    rereading_ = false;
    rereadFirst_.clear();
    // The queued updates run after reading_ is reset; while it is set, updateFile would only queue
    // them again.
    applyQueuedUpdates();
    emit folderRead(root_);
}

bool FileListModel::before(const Row& a, const Row& b) const
{
    if (sortColumn_ >= 0) {
        const int bySort = compareFileRows(sortColumn_, sortOrder_ == Qt::AscendingOrder, a.key, b.key);
        if (bySort != 0)
            return bySort < 0;
    }
    return baseOrderBefore(a, b);
}

int FileListModel::insertionRow(const Row& row) const
{
    // lower_bound needs rows_ in before() order, which order(), mergeRows and the moves in
    // updateFile keep.
    return int(std::lower_bound(rows_.cbegin(), rows_.cend(), row, [this](const Row& a, const Row& b) { return before(a, b); })
               - rows_.cbegin());
}

void FileListModel::reindexFrom(int first)
{
    if (nameIndexStale_)
        return; // made anew when next asked
    // Each name from `first` on is written again with its new row number. A removed name is taken
    // out by its caller first.
    for (int i = first; i < rows_.size(); ++i)
        rowByName_.insert(rows_[i].name, i);
}

const QHash<QString, int>& FileListModel::nameIndex() const
{
    // The index is rebuilt whole here, once, after replaceRows or mergeRows marked it stale.
    if (nameIndexStale_) {
        rowByName_.clear();
        rowByName_.reserve(rows_.size());
        for (int i = 0; i < rows_.size(); ++i)
            rowByName_.insert(rows_[i].name, i);
        nameIndexStale_ = false;
    }
    return rowByName_;
}

void FileListModel::updateFile(const QString& fileName)
{
    if (reading_) {
        queueUpdate(fileName); // applied once the folder is read whole
        return;
    }
    // A name with a slash lies in a sub-folder, which the list never shows.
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
        if (!nameIndexStale_)
            rowByName_.remove(fileName);
        rows_.removeAt(row);
        reindexFrom(row);
        endRemoveRows();
        return;
    }
    Row fresh = fileListRow(fileName, info.size());
    if (row >= 0) {
        // Only the size is compared; a change of the same size needs nothing.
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
        // Qt counts the destination before the move, so a row going down must name the row after
        // its target: row 2 to row 5 gives 6.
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
    // The set keeps each name once; the list keeps the order of first changes.
    if (!queuedNames_.contains(fileName)) {
        queuedNames_.insert(fileName);
        queued_.append(fileName);
    }
}

void FileListModel::applyQueuedUpdates()
{
    if (reading_)
        return; // the reading's end applies them
    // The queue is emptied before the updates run, so a name queued again meanwhile is kept for
    // the next call.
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
    // The rows are moved out, ordered, and put back; the persistent indexes then follow their
    // files by name.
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
    return nameIndex().value(fileName, -1);
}

void FileListModel::replaceRows(QList<Row> rows)
{
    rows_ = std::move(rows);
    nameIndexStale_ = true;
}

QModelIndexList FileListModel::indexesOf(const QStringList& names, const QModelIndexList& columnsFrom) const
{
    QModelIndexList result;
    result.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const int row = rowOf(names[i]);
        // A file no longer listed gets an invalid index, which drops it from the selection.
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
    // Icons are cached by lower-cased suffix, so "A.PDF" and "b.pdf" share one lookup.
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
            // Shown with one decimal in units of 1024, e.g. 1536 bytes as about 1.5 KB; sorting
            // uses the byte count in the key.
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
    // Vertical headers and other roles are left to the base class.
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
