#include "git/BatchLogLines.h"

#include <QtGlobal>

std::optional<QStringView> BatchLogLines::completed(QStringView output)
{
    // What was looked at before holds no line break of a known kind; its last character, a carriage
    // return perhaps, is known now when more came after it. Looked at from the end: the last line
    // break is usually a line's length away.
    const qsizetype stop = qMax(given_, looked_ - 1);
    qsizetype at = output.size() - 1;
    for (; at >= stop; --at) {
        const QChar c = output.at(at);
        if (c == u'\n' || (c == u'\r' && at + 1 < output.size()))
            break;
    }
    looked_ = output.size();
    if (at < stop)
        return std::nullopt;
    const qsizetype from = given_;
    lineFeedLast_ = output.at(at) == u'\n' && !(at > from && output.at(at - 1) == u'\r');
    given_ = at + 1;
    return output.sliced(from, given_ - from);
}

std::optional<QStringView> BatchLogLines::rest(QStringView output) const
{
    const QStringView left = output.sliced(qMin(given_, output.size()));
    // Whole, the output's own last line feed would be dropped before the log took it; after a
    // carriage return, the carriage return alone ends the line, and an empty one follows.
    if (left.isEmpty() && lineFeedLast_)
        return std::nullopt;
    return left;
}

qsizetype BatchLogLines::entrySize(QStringView lines)
{
    qsizetype size = lines.size();
    if (size > 0 && lines.at(size - 1) == u'\n') {
        --size;
        if (size > 0 && lines.at(size - 1) == u'\r')
            --size;
    } else if (size > 0 && lines.at(size - 1) == u'\r') {
        --size;
    }
    return size;
}
