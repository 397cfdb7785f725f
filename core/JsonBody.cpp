/*
 * Builds a JSON object as text, one field at a time. Each builder call appends "key":value through
 * add, with a comma before every field except the first, and text wraps the fields in braces.
 */
#include "core/JsonBody.h"

QString JsonBody::quoted(const QString& value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': break; // the service has always received LF-only text
        case '\t': out += QLatin1String("\\t"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

void JsonBody::add(const QString& key, const QString& valueText)
{
    if (!fields_.isEmpty())
        fields_ += QLatin1Char(',');
    fields_ += quoted(key) + QLatin1Char(':') + valueText;
}

JsonBody& JsonBody::str(const QString& key, const QString& value)
{
    add(key, quoted(value));
    return *this;
}

JsonBody& JsonBody::bare(const QString& key, const QString& literal)
{
    add(key, literal);
    return *this;
}

JsonBody& JsonBody::obj(const QString& key, const JsonBody& inner)
{
    // The inner object's text is copied in at this point, so anything added to inner later does
    // not appear here.
    add(key, inner.text());
    return *this;
}

QString JsonBody::text() const
{
    return QLatin1Char('{') + fields_ + QLatin1Char('}');
}
