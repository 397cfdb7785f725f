/*
 * Lists a folder's regular files with opendir and readdir. The DIR stays open in Directory between
 * calls to next, so each call picks up where the last one stopped. A folder that cannot be opened
 * starts at the end.
 */
#include "platform/FolderFiles.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

struct FolderFileReader::Directory {
    DIR* dir = nullptr;
    ~Directory()
    {
        if (dir)
            closedir(dir);
    }
};

FolderFileReader::FolderFileReader(const QString& folder) : directory_(std::make_unique<Directory>())
{
    directory_->dir = folder.isEmpty() ? nullptr : opendir(QFile::encodeName(folder).constData());
    atEnd_ = directory_->dir == nullptr;
}

FolderFileReader::~FolderFileReader() = default;

QList<FolderFileReader::File> FolderFileReader::next(qsizetype most)
{
    QList<File> files;
    if (atEnd_)
        return files;
    const int fd = dirfd(directory_->dir);
    while (files.size() < most) {
        const dirent* entry = readdir(directory_->dir);
        if (!entry) {
            atEnd_ = true;
            break;
        }
        if (entry->d_name[0] == '.')
            continue; // hidden, and "." and ".."
        // The entry type drops other kinds without a stat; DT_UNKNOWN, which some file systems
        // report for everything, must still go on to fstatat.
        if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        // Following a link: its target decides, and a broken one fails.
        struct stat info {};
        // Flag 0 makes fstatat, relative to the open folder, follow links.
        if (fstatat(fd, entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode))
            continue;
        files.append(File{QFile::decodeName(entry->d_name), qint64(info.st_size)});
    }
    return files;
}

} // namespace platform
