#pragma once
#include "workfolder/FileListSort.h"

#include <QAbstractTableModel>
#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The files of one folder, for the Work page's file list: name (0), size (1) and type (2), files
// only, hidden files and broken links left out. It reads the folder synchronously whenever its root
// is set, also when the root is set again; reading the same folder again keeps the persistent
// indexes (and so the view's selection and current item) of the files that are still there.
class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn = 0, SizeColumn = 1, TypeColumn = 2, ColumnCount = 3 };
    static constexpr int SizeRole = Qt::UserRole + 1; // the size in bytes, for comparisons

    explicit FileListModel(QObject* parent = nullptr);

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
    // of the folder drops what is queued (it reads every file).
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
    // A whole folder was read from the disk (a new root, or the one shown read again).
    void folderRead(const QString& folder);

private:
    struct Row {
        QString name;
        QString extension;
        FileSortKey key;
    };

    [[nodiscard]] QList<Row> readFolder(const QString& folder);
    [[nodiscard]] static Row rowFor(const QString& name, qint64 size);
    // Base order (names, case folded as the name column compares), then the chosen sort.
    void order(QList<Row>& rows) const;
    // The same order for two rows: the chosen sort, and the base order where it finds them equal.
    [[nodiscard]] bool before(const Row& a, const Row& b) const;
    // Where the row belongs among the rows now held.
    [[nodiscard]] int insertionRow(const Row& row) const;
    // Row numbers from `first` on have moved: the index by name follows.
    void reindexFrom(int first);
    [[nodiscard]] QIcon iconFor(const Row& row) const;
    void replaceRows(QList<Row> rows);
    // The indexes that now hold the named files (invalid for files gone), in the given columns.
    [[nodiscard]] QModelIndexList indexesOf(const QStringList& names, const QModelIndexList& columnsFrom) const;

    QString root_;
    QStringList queued_; // file names, each once, in the order of their first change
    QSet<QString> queuedNames_;
    QList<Row> rows_;
    QHash<QString, int> rowByName_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QFileIconProvider iconProvider_;
    // The mime lookup behind an icon is costly in big folders, and files of one suffix share it.
    mutable QHash<QString, QIcon> iconsBySuffix_;
};
