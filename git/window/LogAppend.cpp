#include "git/window/LogAppend.h"

#include "platform/MemoryPages.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QtAlgorithms>

#include <private/qtextdocument_p.h>
#include <private/qtextformat_p.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
// Lines of a large entry that share one paragraph of the log, broken by line separators. A
// paragraph per line would cost the log more than the text itself, in time and memory; 128 took
// the document a sixth less time than 64, and a paragraph that comes into view is still laid out
// in a millisecond or two.
constexpr int linesPerParagraph = 128;

// A paragraph of a grouped piece: where it ends (at a line feed, or at the piece's end), and whether
// it holds a character other than that line feed that the document takes as the end of a paragraph
// (a carriage return not before a line feed, a paragraph separator, a frame mark).
struct Paragraph {
    qsizetype end = 0;
    bool otherBreaks = false;
};

// True for the characters that the line grouping looks at.
inline bool markOf(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2029 || (c | 1) == 0xFDD1;
}

// Groups the lines of a piece into paragraphs in one pass: all but every linesPerParagraph-th line
// feed turned into a line separator. A line feed after a carriage return stays: the two end one
// paragraph together, as the document reads them, where a line separator after the carriage
// return would read as a second line end. `cutAtLineFeed`: a line feed followed the piece.
QList<Paragraph> groupLines(QChar* begin, QChar* end, bool cutAtLineFeed)
{
    auto* at = reinterpret_cast<char16_t*>(begin);
    const qsizetype size = end - begin;
    QList<Paragraph> paragraphs;
    Paragraph current;
    int lines = 0;
    const auto look = [&](qsizetype i) {
        const char16_t c = at[i];
        if (c == u'\n') {
            if (i > 0 && at[i - 1] == u'\r') {
                lines = 0;
            } else if (++lines % linesPerParagraph != 0) {
                at[i] = QChar::LineSeparator;
                return;
            }
            current.end = i;
            paragraphs.append(current);
            current = Paragraph();
        } else if (c != u'\r' || (i + 1 < size ? at[i + 1] != u'\n' : !cutAtLineFeed)) {
            current.otherBreaks = true;
        }
    };
    qsizetype i = 0;
#ifdef __SSE2__
    // Eight characters at a time; only where one of them is marked is each looked at.
    const __m128i lineFeed = _mm_set1_epi16(u'\n');
    const __m128i carriageReturn = _mm_set1_epi16(u'\r');
    const __m128i paragraphSeparator = _mm_set1_epi16(short(0x2029));
    const __m128i frameMark = _mm_set1_epi16(short(0xFDD1));
    const __m128i one = _mm_set1_epi16(1);
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
        const __m128i marks = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(v, lineFeed), _mm_cmpeq_epi16(v, carriageReturn)),
            _mm_or_si128(_mm_cmpeq_epi16(v, paragraphSeparator), _mm_cmpeq_epi16(_mm_or_si128(v, one), frameMark)));
        for (unsigned lanes = unsigned(_mm_movemask_epi8(marks)); lanes != 0;) {
            const unsigned lane = qCountTrailingZeroBits(lanes) / 2;
            look(i + lane);
            lanes &= ~(3U << (2 * lane));
        }
    }
#endif
    for (; i < size; ++i)
        if (markOf(at[i]))
            look(i);
    current.end = size;
    paragraphs.append(current);
    return paragraphs;
}

// Puts large entries into the log's document a paragraph at a time. The cursor's insertion looks at
// every character for paragraph ends; a grouped piece has them only where it was grouped, so its
// paragraphs go into the document directly, each text with the format the cursor would give it.
// A paragraph that holds another kind of paragraph end goes in through the cursor, which splits it
// as it always has.
class ParagraphWriter {
public:
    explicit ParagraphWriter(QTextCursor& cursor)
        : cursor_(cursor), document_(QTextDocumentPrivate::get(cursor.document()))
    {
        QTextCharFormat charFormat = cursor.charFormat();
        charFormat.clearProperty(QTextFormat::ObjectType);
        QTextFormatCollection* formats = document_->formatCollection();
        charFormat_ = formats->indexForFormat(charFormat);
        blockFormat_ = formats->indexForFormat(cursor.blockFormat());
    }

    // The document's text grows into fresh memory as paragraphs go in: the memory for `characters`
    // more is asked for at once, as far as the text has room for them without moving.
    void prepareFor(qsizetype characters) const
    {
        const QString text = document_->buffer(); // shares the document's text; copies nothing
        const qsizetype room = qMin(characters, text.capacity() - text.size());
        if (room > 0)
            platform::backWithMemory(text.constData() + text.size(), std::size_t(room) * sizeof(QChar));
    }

    // Inserts `text`, whose lines `groupLines` grouped into `paragraphs`, at `position`; returns the
    // position after it. `cutAtLineFeed`: a line feed followed the text in the entry.
    int insert(int position, QStringView text, const QList<Paragraph>& paragraphs, bool cutAtLineFeed)
    {
        qsizetype from = 0;
        for (const Paragraph& p : paragraphs) {
            QStringView paragraph = text.sliced(from, p.end - from);
            // A carriage return before a line feed ends the paragraph with it.
            if ((p.end < text.size() || cutAtLineFeed) && paragraph.endsWith(QLatin1Char('\r')))
                paragraph.chop(1);
            if (from > 0) {
                document_->insertBlock(position, blockFormat_, charFormat_);
                ++position;
            }
            if (p.otherBreaks) {
                cursor_.setPosition(position);
                cursor_.insertText(paragraph.toString());
                position = cursor_.position();
            } else if (!paragraph.isEmpty()) {
                document_->insert(position, QString::fromRawData(paragraph.data(), paragraph.size()), charFormat_);
                position += int(paragraph.size());
            }
            from = p.end + 1;
        }
        return position;
    }

private:
    QTextCursor& cursor_;
    QTextDocumentPrivate* document_;
    int charFormat_ = 0;
    int blockFormat_ = 0;
};

// The view follows its document through the layout's signals; each new line makes the view ask
// for that line's size, which lays it out. While the view is hidden nobody needs the answer, so the
// signals are held back; the view reads the document afresh when it is shown (its scroll bars and
// cursor in its show event, the lines it paints as it paints them).
class HiddenLogLayout final : public QObject {
public:
    explicit HiddenLogLayout(QPlainTextEdit& log) : QObject(&log), log_(log)
    {
        log.installEventFilter(this);
        hold(!log.isVisible());
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Before the log's own handler: its show event reads the layout. A window that is only
        // minimised leaves its widgets visible (a spontaneous hide): the log keeps following then.
        if (watched == &log_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
            hold(!log_.isVisible());
        return false;
    }

private:
    void hold(bool held)
    {
        if (QAbstractTextDocumentLayout* layout = log_.document()->documentLayout())
            layout->blockSignals(held);
    }

    QPlainTextEdit& log_;
};

} // namespace

QList<QStringView> logPieces(QStringView entry, qsizetype pieceSize)
{
    QList<QStringView> pieces;
    if (entry.size() < pieceSize)
        return pieces;
    qsizetype start = 0;
    while (start <= entry.size()) {
        const qsizetype cut = entry.size() - start > pieceSize ? entry.indexOf(QLatin1Char('\n'), start + pieceSize) : -1;
        if (cut < 0) {
            pieces.append(entry.mid(start));
            break;
        }
        pieces.append(entry.mid(start, cut - start));
        start = cut + 1;
    }
    return pieces;
}

void appendLogEntry(QPlainTextEdit& log, QString entry, qsizetype pieceSize)
{
    const QList<QStringView> pieces = logPieces(entry, pieceSize);
    if (pieces.isEmpty()) {
        log.appendPlainText(entry);
        return;
    }
    // Where each piece lies, as offsets: the entry's text moves when it shrinks.
    QList<std::pair<qsizetype, qsizetype>> spans;
    for (const QStringView piece : pieces)
        spans.append({piece.data() - entry.constData(), piece.size()});
    // An entry held nowhere else is changed where it lies and given back from its end as it goes
    // in: so the pieces go in from the last to the first, each before those already in.
    const bool owned = entry.isDetached();

    // As appendPlainText would, once for all pieces: each starts a paragraph, as the line feed it
    // was cut at would have, and a log shown at its end stays at its end. The log's text reads the
    // same: a line separator reads as a line feed.
    QScrollBar* bar = log.verticalScrollBar();
    const bool atEnd = log.isVisible() && bar->value() == bar->maximum();
    QTextCursor cursor(log.document());
    // Inside the edit from the start: a cursor moved outside one lays out the paragraph it lands
    // in, here the last one, whose shaped text would then stay with it, an entry after an entry.
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    const int start = cursor.position();
    const bool logEmpty = log.document()->isEmpty();
    ParagraphWriter writer(cursor);
    for (qsizetype i = spans.size() - 1; i >= 0; --i) {
        const auto [offset, length] = spans.at(i);
        cursor.setPosition(start);
        if (i > 0 || !logEmpty)
            cursor.insertBlock();
        const int at = cursor.position();
        writer.prepareFor(length);
        const bool cut = i + 1 < spans.size();
        if (owned) {
            QChar* begin = entry.data() + offset;
            writer.insert(at, QStringView(begin, length), groupLines(begin, begin + length, cut), cut);
            entry.truncate(offset);
            entry.squeeze();
        } else {
            QString piece = QStringView(entry).mid(offset, length).toString();
            const QList<Paragraph> paragraphs = groupLines(piece.data(), piece.data() + piece.size(), cut);
            writer.insert(at, piece, paragraphs, cut);
        }
    }
    cursor.endEditBlock();
    if (atEnd)
        bar->setValue(bar->maximum());
}

void deferLayoutWhileHidden(QPlainTextEdit& log)
{
    new HiddenLogLayout(log);
}
