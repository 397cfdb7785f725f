#pragma once
#include <QString>

class QPlainTextEdit;

// How long the pieces of a large entry are, in characters: the entry is freed a piece at a time,
// so a piece is the most of it that the log and the entry both hold.
inline constexpr qsizetype logPieceChars = qsizetype(1) << 20;
// The same for the entries of a running script's output, which come as fast as the log takes them:
// a script printing fast gives entries of a few megabytes, whose lines, a paragraph each, would take
// the log ten times as long as grouped; a few lines at a time stay a paragraph each.
inline constexpr qsizetype streamedPieceChars = qsizetype(1) << 16;

// Adds one entry (a line, or many lines at once) as the last paragraphs of the log. A large entry
// goes in as pieces of whole lines, its lines grouped into paragraphs of about a hundred: the log reads
// exactly as after one insertion of the whole, at a cost that grows with the size alone and stays
// near that of the text itself. An entry that nothing else holds is freed piece by piece as it
// goes in, so the log and the entry are not both held whole. `pieceSize`: how many characters make
// an entry large, and about how long its pieces are.
void appendLogEntry(QPlainTextEdit& log, QString entry, qsizetype pieceSize = logPieceChars);

// Pieces of `entry` cut at line feeds (the line feed where it is cut dropped), each at least
// `pieceSize` characters long where the lines allow; empty for an entry shorter than that.
[[nodiscard]] QList<QStringView> logPieces(QStringView entry, qsizetype pieceSize);

// Lets a log that is not shown take entries without laying them out: a log fed a few lines per
// file event would otherwise lay out each new line while the member looks at another page. What
// the log holds, and where it stands once shown again, stay as they would be; the lines are laid
// out as they come into view. Install once, on the log as it is made.
void deferLayoutWhileHidden(QPlainTextEdit& log);
