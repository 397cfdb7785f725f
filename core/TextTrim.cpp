/*
 * Strips every code point from U+0000 to U+0020 off both ends of a string, as a copy or in place.
 */
#include "core/TextTrim.h"

QString trimCtl(const QString& text)
{
    const auto trimmed = [](QChar c) { return c.unicode() <= 0x20; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trimmed(text.at(begin)))
        ++begin;
    // An all-control string ends with begin == end, giving an empty result.
    while (end > begin && trimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

void trimInPlace(QString& text)
{
    text = trimCtl(text);
}
