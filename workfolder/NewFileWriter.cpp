/*
 * Writes new files for the Work page: it copies a template over a target, sets a modification
 * time, or creates an empty file. Each function returns the first failure with Qt's error text,
 * and an ok WriteResult otherwise.
 */
#include "workfolder/NewFileWriter.h"

#include <QFile>

namespace {
// The copy reads 64 KiB at a time, so a large source is never held whole in memory.
constexpr qint64 chunkSize = 1 << 16;
} // namespace

WriteResult copyFileOver(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return WriteResult::failed(source.errorString());
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return WriteResult::failed(target.errorString());
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(chunkSize);
        // An empty chunk without an error writes nothing and the loop goes on until atEnd.
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            return WriteResult::failed(source.errorString());
        // A short write counts as a failure, so a full disk is reported rather than leaving a
        // partial copy unnoticed.
        if (target.write(chunk) != chunk.size())
            return WriteResult::failed(target.errorString());
    }
    if (!target.flush())
        return WriteResult::failed(target.errorString());
    // Closing can still fail while it writes out what remains, which the error check after it
    // catches.
    target.close();
    if (target.error() != QFileDevice::NoError)
        return WriteResult::failed(target.errorString());
    // A default WriteResult has ok set to true.
    return {};
}

WriteResult stampModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    // Qt sets the times of an open file only; reading is enough to have one.
    if (!file.open(QIODevice::ReadOnly))
        return WriteResult::failed(file.errorString());
    if (!file.setFileTime(when, QFileDevice::FileModificationTime))
        return WriteResult::failed(file.errorString());
    return {};
}

WriteResult createEmptyFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return WriteResult::failed(file.errorString());
    file.close();
    return {};
}
