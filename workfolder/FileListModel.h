#pragma once
#include "workfolder/FileListRow.h"

#include <QAbstractTableModel>
#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class FolderReading;
namespace platform {
class FolderFileReader;
}

// The files of one folder, for the Work page's file list: name (0), size (1) and type (2), files
// only, hidden files and broken links left out. Setting a root reads the folder, also when it is set
// again; reading the same folder again keeps the persistent indexes (and so the view's selection and
// current item) of the files that are still there.
//
// A folder of up to firstFiles() files is read at once. Of a larger one, the first that many are
// listed at once and the rest is read on another thread (loading()): a new folder's rows come in
// slices, each merged into its place in the order, the view's selection and current item following
// them; the folder shown read again keeps its rows until the whole new reading replaces them. A
// later root cancels a reading in progress. While one runs, the changes of single files wait and
// are applied at its end.
class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn = 0, SizeColumn = 1, TypeColumn = 2, ColumnCount = 3 };
    static constexpr int SizeRole = Qt::UserRole + 1; // the size in bytes, for comparisons

    explicit FileListModel(QObject* parent = nullptr);
    ~FileListModel() override;

    // How many files a read takes at once; the rest of a larger folder follows in slices of at
    // least `sliceFiles` (tests make both small).
    void setReadSizes(qsizetype firstFiles, qsizetype sliceFiles);
    [[nodiscard]] qsizetype firstFiles() const { return firstFiles_; }
    // True while a large folder is read on.
    [[nodiscard]] bool loading() const { return reading_ != nullptr; }

    // The folder shown, ending with "/"; empty before the first root was set.
    [[nodiscard]] QString rootPath() const { return root_; }
    // Reads `folder`: a new folder replaces every row (a model reset); the folder already shown is
    // read again as reload() does.
    void setRootPath(const QString& folder);
    // Reads the folder shown again, keeping the rows of files still present.
    void reload();
    // Reads one file of the folder shown again: its row appears, changes or goes as the file now
    // is, in its place in the order; every other row stays as it was. Cheap whatever the folder holds.
    void updateFile(const QString& fileName);
    // The same, put off until applyQueuedUpdates(): a view lays out all its rows again after each
    // row that comes or goes, so the rows of a burst of changes are better changed together. A read
    // of the folder at once drops what is queued (it reads every file); a reading in progress keeps
    // it for its end.
    void queueUpdate(const QString& fileName);
    void applyQueuedUpdates();
    [[nodiscard]] bool hasQueuedUpdates() const { return !queued_.isEmpty(); }

    // Orders the rows by a column with the file list's comparison; kept for later reads.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    [[nodiscard]] int sortColumn() const { return sortColumn_; } // -1: none
    [[nodiscard]] Qt::SortOrder sortOrder() const { return sortOrder_; }

    [[nodiscard]] QString fileName(int row) const;
    [[nodiscard]] QString filePath(int row) const; // rootPath() + file name
    [[nodiscard]] int rowOf(const QString& fileName) const; // -1 when not listed

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A whole folder was read from the disk (a new root, or the one shown read again), also at the
    // end of a reading on another thread.
    void folderRead(const QString& folder);

private:
    using Row = FileListRow;

    // Reads the first files of `folder` (all of a small one); the rest is left to a reading.
    [[nodiscard]] QList<Row> readFirst(const QString& folder, std::unique_ptr<platform::FolderFileReader>& rest);
    void startReading(std::unique_ptr<platform::FolderFileReader> rest, bool whole);
    void stopReading();
    // A slice of the reading is ready.
    void takeSlice(quint64 reading);
    // Rows read on for a new folder, in base order, into their places among those shown.
    void mergeRows(QList<Row> rows);
    // The folder shown read again: `rows` in its order replace those shown.
    void replaceKeepingSelection(QList<Row> rows);
    void finishReading();
    // Base order (names, case folded as the name column compares), then the chosen sort.
    void order(QList<Row>& rows) const;
    // The same order for two rows: the chosen sort, and the base order where it finds them equal.
    [[nodiscard]] bool before(const Row& a, const Row& b) const;
    // Where the row belongs among the rows now held.
    [[nodiscard]] int insertionRow(const Row& row) const;
    [[nodiscard]] const QHash<QString, int>& nameIndex() const;
    // Row numbers from `first` on have moved: the index by name follows.
    void reindexFrom(int first);
    [[nodiscard]] QIcon iconFor(const Row& row) const;
    void replaceRows(QList<Row> rows);
    // The indexes that now hold the named files (invalid for files gone), in the given columns.
    [[nodiscard]] QModelIndexList indexesOf(const QStringList& names, const QModelIndexList& columnsFrom) const;

    QString root_;
    qsizetype firstFiles_ = 5000;
    qsizetype sliceFiles_ = 2000;
    std::unique_ptr<FolderReading> reading_;
    quint64 readingNumber_ = 0;     // of the reading in progress; slices of earlier ones are dropped
    bool rereading_ = false;        // the reading in progress reads the folder shown again
    QList<Row> rereadFirst_;        // the rows read at once by that reading
    QStringList queued_; // file names, each once, in the order of their first change
    QSet<QString> queuedNames_;
    QList<Row> rows_;
    // Made when first asked after the rows changed wholesale: a large folder's slices change all
    // row numbers, and nobody asks by name while it loads.
    mutable QHash<QString, int> rowByName_;
    mutable bool nameIndexStale_ = false;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QFileIconProvider iconProvider_;
    // The mime lookup behind an icon is costly in big folders, and files of one suffix share it.
    mutable QHash<QString, QIcon> iconsBySuffix_;
};
