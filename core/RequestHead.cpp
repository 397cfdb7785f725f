#include "core/RequestHead.h"

#include "core/LocalServerPolicy.h"

#include <QByteArrayView>

namespace {

bool allDigits(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool sameName(QByteArrayView name, const char* expected)
{
    return name.compare(QByteArrayView(expected), Qt::CaseInsensitive) == 0;
}

// An absolute-form target ("http://host:port/path") must name this server; any other form is a
// path ("/..."), "*" (OPTIONS) or nothing the server answers.
bool targetAllowed(QByteArrayView target, const LocalServerPolicy& policy)
{
    const qsizetype scheme = target.indexOf("://");
    if (scheme < 0)
        return true;
    const QByteArrayView name = target.first(scheme);
    if (!sameName(name, "http") && !sameName(name, "https"))
        return false;
    const qsizetype start = scheme + 3;
    qsizetype end = start;
    while (end < target.size() && target.at(end) != '/' && target.at(end) != '?' && target.at(end) != '#')
        ++end;
    const QByteArrayView authority = target.sliced(start, end - start);
    return !authority.contains('@') && policy.hostAllowed(authority.toByteArray());
}

// "METHOD target HTTP/x.y": the target, or an empty view when the line has another shape.
QByteArrayView targetOf(QByteArrayView requestLine)
{
    const qsizetype first = requestLine.indexOf(' ');
    const qsizetype last = requestLine.lastIndexOf(' ');
    if (first <= 0 || last <= first + 1 || requestLine.sliced(first + 1, last - first - 1).contains(' '))
        return {};
    return requestLine.sliced(first + 1, last - first - 1);
}

} // namespace

RequestHead RequestHead::read(const QByteArray& head, const LocalServerPolicy& policy)
{
    RequestHead result;
    const QByteArrayView all(head);
    qsizetype lineEnd = all.indexOf('\n');
    const QByteArrayView requestLine = all.first(lineEnd < 0 ? all.size() : lineEnd).trimmed();
    const QByteArrayView target = targetOf(requestLine);
    if (target.isEmpty() || !targetAllowed(target, policy))
        return result;
    int hosts = 0;
    int origins = 0;
    int lengths = 0;
    while (lineEnd >= 0) {
        const qsizetype start = lineEnd + 1;
        lineEnd = all.indexOf('\n', start);
        QByteArrayView line = all.sliced(start, (lineEnd < 0 ? all.size() : lineEnd) - start);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // A folded line or a name with blanks around it is read differently by different parsers.
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || line.front() == ' ' || line.front() == '\t')
            return result;
        const QByteArrayView name = line.first(colon);
        if (name.contains(' ') || name.contains('\t'))
            return result;
        if (sameName(name, "host")) {
            ++hosts;
        } else if (sameName(name, "origin")) {
            ++origins;
        } else if (sameName(name, "transfer-encoding")) {
            // Chunked or not, a body framed by anything but Content-Length is framed differently by
            // different parsers; the web application never sends one.
            return result;
        } else if (sameName(name, "content-length")) {
            ++lengths;
            const QByteArrayView value = line.sliced(colon + 1).trimmed();
            if (!allDigits(value))
                return result;
            result.contentLength = value.toLongLong();
        }
    }
    result.wellFormed = hosts <= 1 && origins <= 1 && lengths <= 1;
    return result;
}

qsizetype RequestHead::blockLength(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) != '\n')
            return -1;
        if (c != '\n')
            continue;
        if (i == 0 || bytes.at(i - 1) != '\r')
            return -1;
        if (i >= 3 && bytes.at(i - 2) == '\n')
            return i + 1;
    }
    return 0;
}
