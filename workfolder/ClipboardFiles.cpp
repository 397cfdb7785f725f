/*
 * Reads paste sources from clipboard data in two ways: the plain text's lines, with file URLs
 * turned into local paths, and the file list, taken from the URL list or else the GNOME
 * copied-files format. pasteSources prefers the text and falls back to the file list. pastedName
 * gives the last path component that a pasted source is named by.
 */
#include "workfolder/ClipboardFiles.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QString gnomeCopiedFiles = QStringLiteral("x-special/gnome-copied-files");

// A "file://" URL as a local path; any other text as it stands.
QString localPathOf(const QString& line)
{
    if (!line.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
        return line;
    // When the URL yields no local path, the line is kept as it came.
    const QString path = QUrl(line).toLocalFile();
    return path.isEmpty() ? line : path;
}

QStringList nonEmptyLines(const QString& text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    // Splitting gives empty strings for blank lines and a trailing line end, e.g. "a\n\nb\n"
    // splits to a, empty, b, empty; every empty one is removed here.
    lines.removeAll(QString());
    return lines;
}

} // namespace

std::optional<QStringList> clipboardTextLines(const QMimeData* data)
{
    if (!data)
        return std::nullopt;
    const QStringList formats = data->formats();
    if (!formats.contains(QStringLiteral("text/plain")) && !formats.contains(QStringLiteral("text/plain;charset=utf-8")))
        return std::nullopt;
    QStringList lines = nonEmptyLines(data->text());
    for (QString& line : lines)
        line = localPathOf(line);
    return lines;
}

QStringList clipboardFileList(const QMimeData* data)
{
    QStringList files;
    if (!data)
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    // The GNOME list is read only when the URL list held no local file.
    if (!files.isEmpty() || !data->hasFormat(gnomeCopiedFiles))
        return files;
    // "copy" or "cut", then one URL a line. Pasting copies either way.
    const QStringList lines = nonEmptyLines(QString::fromUtf8(data->data(gnomeCopiedFiles)));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QUrl url(lines[i]);
        // URLs that are not local files are skipped, as in the URL list.
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

std::optional<QStringList> pasteSources(const QMimeData* data)
{
    if (std::optional<QStringList> lines = clipboardTextLines(data))
        return lines;
    QStringList files = clipboardFileList(data);
    // An empty file list counts as no sources and gives nullopt. Text made only of blank lines
    // still returns a present but empty list above.
    if (files.isEmpty())
        return std::nullopt;
    return files;
}

QString pastedName(const QString& source)
{
    QString path = source;
    // For example, "/a/b//" chops to "/a/b" and gives "b". With no "/" left, lastIndexOf is -1 and
    // the whole path is kept. "/" alone gives an empty name.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
