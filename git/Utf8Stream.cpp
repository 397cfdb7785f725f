#include "git/Utf8Stream.h"

#include "platform/MemoryPages.h"

#include <utility>

namespace {
// How far ahead of the decoded text its memory is asked for: a pipe's size in characters.
constexpr qsizetype prepareChars = 128 * 1024;

// The bytes at the end that begin a character whose other bytes have not come yet.
qsizetype unfinishedTail(QByteArrayView data)
{
    for (qsizetype back = 1; back <= 3 && back <= data.size(); ++back) {
        const auto c = static_cast<uchar>(data.at(data.size() - back));
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: its lead lies further back
        const qsizetype length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}
} // namespace

void Utf8Stream::appendTo(QString& text, QByteArrayView bytes)
{
    QByteArray joined;
    if (!pending_.isEmpty()) {
        joined = pending_;
        joined.append(bytes);
        bytes = joined;
    }
    const qsizetype keep = unfinishedTail(bytes);
    pending_ = bytes.last(keep).toByteArray();
    bytes.chop(keep);
    // A byte never decodes to more than one UTF-16 unit; the text grows geometrically.
    const qsizetype before = text.size();
    text.resize(before + bytes.size());
    prepareAhead(text, before, before + bytes.size());
    if (!started_ && !bytes.isEmpty()) {
        started_ = true;
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes = bytes.sliced(3);
    }
    const QChar* end = decoder_.appendToBuffer(text.data() + before, bytes);
    text.truncate(end - text.constData());
}

void Utf8Stream::finish(QString& text)
{
    text += QString::fromUtf8(std::exchange(pending_, QByteArray()));
}

void Utf8Stream::prepareAhead(const QString& text, qsizetype from, qsizetype needed)
{
    if (text.constData() != preparedText_)
        prepared_ = from; // moved: what lies beyond its end is not known to be there
    if (needed <= prepared_)
        return;
    from = qMax(from, prepared_);
    const qsizetype to = qMin(text.capacity(), needed + prepareChars);
    if (to > from)
        platform::backWithMemory(text.constData() + from, std::size_t(to - from) * sizeof(QChar));
    prepared_ = to;
    preparedText_ = text.constData();
}
