#include "git/LogAppend.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace {
constexpr qsizetype pieceChars = 1 << 20;
// Lines of a large entry that share one paragraph of the log, broken by line separators. A
// paragraph per line would cost the log more than the text itself, in time and memory.
constexpr int linesPerParagraph = 64;

// The piece with all but every linesPerParagraph-th line feed turned into a line separator.
QString groupedLines(QStringView piece)
{
    QString text = piece.toString();
    int lines = 0;
    for (QChar& c : text) {
        if (c != QLatin1Char('\n'))
            continue;
        if (++lines % linesPerParagraph != 0)
            c = QChar::LineSeparator;
    }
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

void appendLogEntry(QPlainTextEdit& log, QStringView entry)
{
    const QList<QStringView> pieces = logPieces(entry, pieceChars);
    if (pieces.isEmpty()) {
        log.appendPlainText(entry.toString());
        return;
    }
    // As appendPlainText would, once for all pieces: each starts a paragraph, as the line feed it
    // was cut at would have, and a log shown at its end stays at its end. The log's text reads the
    // same: a line separator reads as a line feed.
    QScrollBar* bar = log.verticalScrollBar();
    const bool atEnd = log.isVisible() && bar->value() == bar->maximum();
    QTextCursor end(log.document());
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    bool first = log.document()->isEmpty();
    for (const QStringView piece : pieces) {
        if (!first)
            end.insertBlock();
        first = false;
        end.insertText(groupedLines(piece));
    }
    end.endEditBlock();
    if (atEnd)
        bar->setValue(bar->maximum());
}
