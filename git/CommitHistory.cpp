#include "git/CommitHistory.h"

#include "core/TextTrim.h"

#include <QRegularExpression>

namespace {
const QString delimiter = QStringLiteral("@@@@@COMMIT_DELIMITER@@@@@");
const QString idPrefix = QStringLiteral("ID:");
} // namespace

QStringList commitHistoryArguments()
{
    return {QStringLiteral("--no-pager"), QStringLiteral("log"),
            QStringLiteral("--pretty=format:") + delimiter + QStringLiteral("%H|%an|%ai|%B"),
            QStringLiteral("--date=local")};
}

QStringList commitHistoryLines(const QString& gitOutput)
{
    // Every record begins a line of its own; the delimiter itself is not shown.
    QString text = gitOutput;
    text.replace(delimiter, QStringLiteral("\n"), Qt::CaseInsensitive);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    for (const QString& raw : text.split(lineBreak)) {
        const QString line = trimCtl(raw);
        if (line.isEmpty())
            continue;
        const QStringList pieces = line.split(QLatin1Char('|'));
        if (pieces.size() < 4) {
            lines.append(line);
            continue;
        }
        lines.append(QStringLiteral("----------------"));
        lines.append(idPrefix + pieces.at(0));
        lines.append(pieces.at(1) + QStringLiteral(" @ ") + pieces.at(2));
        lines.append(QStringLiteral("Subject: ") + pieces.at(3));
    }
    return lines;
}

bool isCommitId(const QString& text)
{
    // Anchored as a whole: "$" alone would also match before a final line feed.
    static const QRegularExpression hex(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]{7,40}")));
    return hex.match(text).hasMatch();
}

LogPick pickFromLog(const QString& selection)
{
    LogPick pick;
    const QString trimmed = trimCtl(selection);
    // "ID:" and at least seven more bytes, on one line.
    if (trimmed.startsWith(idPrefix) && !selection.contains(QLatin1Char('\n')) && !selection.contains(QLatin1Char('\r'))
        && trimmed.toUtf8().size() >= 10) {
        const QString id = trimCtl(QString(selection).remove(idPrefix));
        if (isCommitId(id))
            pick.commitId = id;
    }
    pick.signature = trimmed.startsWith(QLatin1Char('{')) && trimmed.endsWith(QLatin1Char('}'));
    return pick;
}

std::optional<QString> signatureText(const QString& selection)
{
    const QString trimmed = trimCtl(selection);
    if (!trimmed.startsWith(QLatin1Char('{')) || !trimmed.endsWith(QLatin1Char('}')))
        return std::nullopt;
    return QString(trimmed).remove(QLatin1Char('{')).remove(QLatin1Char('}'));
}
