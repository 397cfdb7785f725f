#include "tools/CaptureFile.h"

#include "platform/SecretFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

constexpr char lineBreakMark = char(0xFC);
constexpr char utf8ByteOrderMark[] = "\xEF\xBB\xBF";

} // namespace

QByteArray encodeCaptures(const QStringList& captures)
{
    QByteArray bytes;
    // A reader drops one leading byte-order mark: a first capture that begins with U+FEFF keeps
    // its own behind the one written for the reader to drop.
    if (!captures.isEmpty() && captures.first().startsWith(QChar(0xFEFF)))
        bytes += utf8ByteOrderMark;
    for (QString capture : captures) {
        capture.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        bytes += capture.toUtf8().replace('\n', lineBreakMark);
        bytes += '\n';
    }
    return bytes;
}

namespace {

QString decodeLine(QByteArray line)
{
    // QString::fromUtf8 would drop a byte-order mark at the start of every line, which here is a
    // capture's own first character.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(line.replace(lineBreakMark, '\n'));
}

} // namespace

QStringList decodeCaptures(const QByteArray& bytes)
{
    QStringList captures;
    const qsizetype start = bytes.startsWith(utf8ByteOrderMark) ? 3 : 0;
    qsizetype lineStart = start;
    for (qsizetype i = start; i < bytes.size(); ++i) {
        if (bytes[i] != '\n' && bytes[i] != '\r')
            continue;
        captures.append(decodeLine(bytes.mid(lineStart, i - lineStart)));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        lineStart = i + 1;
    }
    if (lineStart < bytes.size())
        captures.append(decodeLine(bytes.mid(lineStart)));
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
    // Whatever the member copied may be private: the file is theirs alone, also one an earlier
    // version left readable by others (the new file takes its place with its own mode).
    return platform::writeSecretFile(path, bytes, error);
}
