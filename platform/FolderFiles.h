#pragma once
#include <QList>
#include <QString>

#include <memory>

namespace platform {

// The files of one folder as the file list shows them: regular files and links to them, each with
// its size (a link's that of its target), without hidden files (a name beginning with ".") and
// without broken links, fifos, sockets or devices. Read a number at a time, so that a large folder
// can be read on in another thread; one reader is used by one thread at a time.
class FolderFileReader {
public:
    struct File {
        QString name;
        qint64 size = 0;
    };

    // A folder that cannot be read gives no files.
    explicit FolderFileReader(const QString& folder);
    ~FolderFileReader();
    FolderFileReader(const FolderFileReader&) = delete;
    FolderFileReader& operator=(const FolderFileReader&) = delete;

    // Up to `most` more files, in the order the system lists them; fewer only at the end.
    [[nodiscard]] QList<File> next(qsizetype most);
    [[nodiscard]] bool atEnd() const { return atEnd_; }

private:
    struct Directory;
    std::unique_ptr<Directory> directory_;
    bool atEnd_ = false;
};

} // namespace platform
