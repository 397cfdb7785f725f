#include "git/LogAppend.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace {
constexpr qsizetype pieceChars = 1 << 20;
// Lines of a large entry that share one paragraph of the log, broken by line separators. A
// paragraph per line would cost the log more than the text itself, in time and memory.
constexpr int linesPerParagraph = 64;

// All but every linesPerParagraph-th line feed of the piece turned into a line separator.
void groupLines(QChar* begin, QChar* end)
{
    const QStringView text(begin, end);
    int lines = 0;
    // The search for a line feed runs many characters at a time.
    for (qsizetype at = text.indexOf(QLatin1Char('\n')); at >= 0; at = text.indexOf(QLatin1Char('\n'), at + 1))
        if (++lines % linesPerParagraph != 0)
            begin[at] = QChar::LineSeparator;
}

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

QString groupedLines(QStringView piece)
{
    QString text = piece.toString();
    groupLines(text.data(), text.data() + text.size());
    return text;
}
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

void appendLogEntry(QPlainTextEdit& log, QString entry)
{
    const QList<QStringView> pieces = logPieces(entry, pieceChars);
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
    cursor.movePosition(QTextCursor::End);
    const int start = cursor.position();
    const bool logEmpty = log.document()->isEmpty();
    cursor.beginEditBlock();
    for (qsizetype i = spans.size() - 1; i >= 0; --i) {
        const auto [offset, length] = spans.at(i);
        cursor.setPosition(start);
        if (i > 0 || !logEmpty)
            cursor.insertBlock();
        if (owned) {
            QChar* begin = entry.data() + offset;
            groupLines(begin, begin + length);
            cursor.insertText(QString::fromRawData(begin, length));
            entry.truncate(offset);
            entry.squeeze();
        } else {
            cursor.insertText(groupedLines(QStringView(entry).mid(offset, length)));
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
