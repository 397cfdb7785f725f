#include "tools/CaptureFile.h"

#include "platform/SecretFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr char lineBreakMark = char(0xFC);

} // namespace

QByteArray encodeCaptures(const QStringList& captures)
{
    QByteArray bytes;
    for (QString capture : captures) {
        capture.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        bytes += capture.toUtf8().replace('\n', lineBreakMark);
        bytes += '\n';
    }
    return bytes;
}

QStringList decodeCaptures(const QByteArray& bytes)
{
    QStringList captures;
    const qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qsizetype lineStart = start;
    for (qsizetype i = start; i < bytes.size(); ++i) {
        if (bytes[i] != '\n' && bytes[i] != '\r')
            continue;
        captures.append(QString::fromUtf8(bytes.mid(lineStart, i - lineStart).replace(lineBreakMark, '\n')));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        lineStart = i + 1;
    }
    if (lineStart < bytes.size())
        captures.append(QString::fromUtf8(bytes.mid(lineStart).replace(lineBreakMark, '\n')));
    return captures;
}

std::optional<QStringList> loadCaptures(const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return QStringList();
    // Only a plain file is read: opening a named pipe would wait for a writer, at start-up.
    if (!info.isFile()) {
        if (error)
            *error = info.isDir() ? QStringLiteral("a folder has this name") : QStringLiteral("not a plain file");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return decodeCaptures(bytes);
}

bool saveCaptures(const QStringList& captures, const QString& path, QString* error)
{
    return saveCaptureBytes(encodeCaptures(captures), path, error);
}

bool saveCaptureBytes(const QByteArray& bytes, const QString& path, QString* error)
{
    return platform::writeFileWhole(path, bytes, error);
}
