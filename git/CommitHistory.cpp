#include "git/CommitHistory.h"

#include "core/TextTrim.h"

#include <QRegularExpression>

#include <utility>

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

void CommitHistoryFormatter::add(QStringView output)
{
    // Only whole lines are formatted: a delimiter or a line holds no line break, so nothing of
    // either is cut where a part ends after its last line break.
    qsizetype end = output.size();
    while (end > 0 && output[end - 1] != QLatin1Char('\n') && output[end - 1] != QLatin1Char('\r'))
        --end;
    if (end == 0) {
        unfinished_ += output;
        return;
    }
    if (unfinished_.isEmpty()) {
        format(output.first(end));
    } else {
        unfinished_ += output.first(end);
        format(unfinished_);
        unfinished_.clear();
    }
    unfinished_ += output.sliced(end);
}

void CommitHistoryFormatter::finish()
{
    format(unfinished_);
    unfinished_.clear();
}

QString CommitHistoryFormatter::take()
{
    return std::exchange(lines_, QString());
}

void CommitHistoryFormatter::format(QStringView text)
{
    // Every record begins a line of its own: the delimiter ends the line before it and is not shown.
    // (Found left to right, without overlaps, in any letter case.)
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n;) {
        const char16_t c = text[i].unicode();
        if (c > u'@') {
            ++i;
        } else if (c == u'\n' || c == u'\r') {
            formatLine(text.sliced(start, i - start));
            start = ++i;
        } else if (c == u'@' && n - i >= delimiter.size()
                   && text.sliced(i, delimiter.size()).compare(delimiter, Qt::CaseInsensitive) == 0) {
            formatLine(text.sliced(start, i - start));
            i += delimiter.size();
            start = i;
        } else {
            ++i;
        }
    }
    formatLine(text.sliced(start));
}

void CommitHistoryFormatter::formatLine(QStringView line)
{
    // Trimmed of blanks and control characters, as trimCtl trims.
    while (!line.isEmpty() && line.front().unicode() <= 0x20)
        line = line.sliced(1);
    while (!line.isEmpty() && line.back().unicode() <= 0x20)
        line.chop(1);
    if (line.isEmpty())
        return;
    if (!lines_.isEmpty())
        lines_ += QLatin1Char('\n');
    // Four pieces at "|" or more make a commit; pieces after the fourth are not shown.
    const qsizetype a = line.indexOf(QLatin1Char('|'));
    const qsizetype b = a < 0 ? -1 : line.indexOf(QLatin1Char('|'), a + 1);
    const qsizetype c = b < 0 ? -1 : line.indexOf(QLatin1Char('|'), b + 1);
    if (c < 0) {
        lines_ += line;
        return;
    }
    const qsizetype d = line.indexOf(QLatin1Char('|'), c + 1);
    lines_ += QLatin1String("----------------\nID:");
    lines_ += line.first(a);
    lines_ += QLatin1Char('\n');
    lines_ += line.sliced(a + 1, b - a - 1);
    lines_ += QLatin1String(" @ ");
    lines_ += line.sliced(b + 1, c - b - 1);
    lines_ += QLatin1String("\nSubject: ");
    lines_ += line.sliced(c + 1, (d < 0 ? line.size() : d) - c - 1);
}

QStringList commitHistoryLines(const QString& gitOutput)
{
    CommitHistoryFormatter formatter;
    formatter.add(gitOutput);
    formatter.finish();
    const QString lines = formatter.take();
    return lines.isEmpty() ? QStringList() : lines.split(QLatin1Char('\n'));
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
