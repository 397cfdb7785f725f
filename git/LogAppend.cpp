#include "git/LogAppend.h"

#include <QPlainTextEdit>

namespace {
constexpr qsizetype pieceChars = 1 << 20;
}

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
    // Each piece starts a paragraph, as the line feed it was cut at would have.
    for (const QStringView piece : pieces)
        log.appendPlainText(piece.toString());
}
