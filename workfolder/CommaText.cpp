/*
 * Joins a list into one comma-separated line, and puts in quotes only the items that would
 * otherwise be ambiguous or invisible.
 */
#include "workfolder/CommaText.h"

#include <algorithm>

namespace {

bool needsQuotes(const QString& item)
{
    return std::any_of(item.cbegin(), item.cend(), [](QChar c) {
        // Any code point up to 0x20 counts, so a blank, a tab or a line break forces quotes.
        return c.unicode() <= 0x20 || c == QLatin1Char(',') || c == QLatin1Char('"');
    });
}

} // namespace

QString commaText(const QStringList& items)
{
    // A single empty item would otherwise vanish altogether.
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList written;
    written.reserve(items.size());
    for (const QString& item : items) {
        if (!needsQuotes(item)) {
            written.append(item);
            continue;
        }
        QString quoted = item;
        // Example: a"b becomes "a""b" once wrapped.
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        written.append(QLatin1Char('"') + quoted + QLatin1Char('"'));
    }
    return written.join(QLatin1Char(','));
}
