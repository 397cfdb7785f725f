/*
 * Reads a whole file as UTF-8 text, dropping a leading byte-order mark, or returns nullopt with
 * the reason.
 */
#include "core/TextFile.h"

#include <QFile>

std::optional<QString> readTextFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll() can stop early on a read error, so the device's error state is checked before
    // decoding.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}
