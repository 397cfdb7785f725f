#include "core/RequestHead.h"

#include "core/LocalServerPolicy.h"

#include <QList>

namespace {

bool allDigits(const QByteArray& text)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// An absolute-form target ("http://host:port/path") must name this server; any other form is a
// path ("/..."), "*" (OPTIONS) or nothing the server answers.
bool targetAllowed(const QByteArray& target, const LocalServerPolicy& policy)
{
    const qsizetype scheme = target.indexOf("://");
    if (scheme < 0)
        return true;
    const QByteArray name = target.left(scheme).toLower();
    if (name != "http" && name != "https")
        return false;
    const qsizetype start = scheme + 3;
    qsizetype end = start;
    while (end < target.size() && target.at(end) != '/' && target.at(end) != '?' && target.at(end) != '#')
        ++end;
    const QByteArray authority = target.mid(start, end - start);
    return !authority.contains('@') && policy.hostAllowed(authority);
}

} // namespace

RequestHead RequestHead::read(const QByteArray& head, const LocalServerPolicy& policy)
{
    RequestHead result;
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty())
        return result;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !targetAllowed(requestLine.at(1), policy))
        return result;
    int hosts = 0;
    int origins = 0;
    int lengths = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // A folded line or a name with blanks around it is read differently by different parsers.
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || line.front() == ' ' || line.front() == '\t')
            return result;
        const QByteArray name = line.left(colon).toLower();
        if (name.contains(' ') || name.contains('\t'))
            return result;
        if (name == "host") {
            ++hosts;
        } else if (name == "origin") {
            ++origins;
        } else if (name == "content-length") {
            ++lengths;
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (!allDigits(value))
                return result;
            result.contentLength = value.toLongLong();
        }
    }
    result.wellFormed = hosts <= 1 && origins <= 1 && lengths <= 1;
    return result;
}
