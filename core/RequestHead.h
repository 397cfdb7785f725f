#pragma once
#include <QByteArray>

class LocalServerPolicy;

// What the local server reads from a request's header block (request line and header lines, up to
// the blank line) before the HTTP layer sees it. Lenient parsers disagree about such heads, and a
// request they disagree on could slip past the checks on Host and Origin, so the head must be
// unambiguous: one Host, at most one Origin, at most one Content-Length made of digits only, and a
// target that is a path or an absolute URL naming this server.
struct RequestHead {
    bool wellFormed = false;
    qint64 contentLength = -1; // -1: none declared

    [[nodiscard]] static RequestHead read(const QByteArray& head, const LocalServerPolicy& policy);
};
