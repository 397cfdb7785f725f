#pragma once
#include <QByteArray>
#include <QByteArrayView>

class LocalServerPolicy;

// What the local server reads from a request's header block (request line and header lines, up to
// the blank line) before the HTTP layer sees it. Lenient parsers disagree about such heads, and a
// request they disagree on could slip past the checks on Host and Origin, so the head must be
// unambiguous: every line ended by CR LF, one Host, at most one Origin, at most one Content-Length
// made of digits only, no Transfer-Encoding, and a target that is a path or an absolute URL naming
// this server.
struct RequestHead {
    bool wellFormed = false;
    qint64 contentLength = -1; // -1: none declared

    // `head` is the block without its closing blank line.
    [[nodiscard]] static RequestHead read(const QByteArray& head, const LocalServerPolicy& policy);

    // Where the header block at the start of `bytes` ends: the length of the block with its blank
    // line; 0 while the blank line has not come; -1 as soon as a line ends in a bare LF or a CR is
    // followed by anything but LF (the HTTP layer takes either as a line end, the checks here would not).
    [[nodiscard]] static qsizetype blockLength(QByteArrayView bytes);
};
