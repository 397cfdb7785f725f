#include "git/Regex.h"

namespace {

// Rewrites each anchor "$" (not escaped, not inside a character class) as "\z".
QString withEndOnlyDollar(const QString& pattern)
{
    QString out;
    out.reserve(pattern.size() + 4);
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\')) {
            out += c;
            if (i + 1 < pattern.size())
                out += pattern.at(++i);
            continue;
        }
        if (inClass) {
            if (c == QLatin1Char(']'))
                inClass = false;
            out += c;
            continue;
        }
        if (c == QLatin1Char('[')) {
            inClass = true;
            out += c;
            // A "]" right after "[" or "[^" is a member of the class, not its end.
            if (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('^'))
                out += pattern.at(++i);
            if (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char(']'))
                out += pattern.at(++i);
            continue;
        }
        if (c == QLatin1Char('$'))
            out += QStringLiteral("\\z");
        else
            out += c;
    }
    return out;
}

} // namespace

QRegularExpression compileRegex(const QString& pattern)
{
    return QRegularExpression(withEndOnlyDollar(pattern), QRegularExpression::DotMatchesEverythingOption);
}
