#pragma once
#include <QString>

class QPlainTextEdit;

// Adds one entry (a line, or many lines at once) as the last paragraphs of the log. A large entry
// goes in as pieces of whole lines, each piece a paragraph break and its text, which gives the log
// exactly what one insertion of the whole would, at a cost that grows with the size alone.
void appendLogEntry(QPlainTextEdit& log, QStringView entry);

// Pieces of `entry` cut at line feeds (the line feed where it is cut dropped), each at least
// `pieceSize` characters long where the lines allow; empty for an entry shorter than that.
[[nodiscard]] QList<QStringView> logPieces(QStringView entry, qsizetype pieceSize);
