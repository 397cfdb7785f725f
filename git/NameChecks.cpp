#include "git/NameChecks.h"

#include "core/Dialogs.h"
#include "core/Translations.h"
#include "git/Regex.h"

#include <QRegularExpression>

namespace {

bool quotesAllEscaped(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('"') && (i == 0 || text.at(i - 1) != QLatin1Char('\\')))
            return false;
    }
    return true;
}

} // namespace

bool isIdentifierName(const QString& text, bool lowerOnly)
{
    static const QRegularExpression lower = compileRegex(QStringLiteral("^[a-z_0-9]+$"));
    static const QRegularExpression mixed = compileRegex(QStringLiteral("^[A-Za-z_0-9]+$"));
    return (lowerOnly ? lower : mixed).match(text).hasMatch();
}

bool isLowerIdentifier(const QString& text)
{
    return isIdentifierName(text, true);
}

bool validateNewName(const QString& text)
{
    if (isLowerIdentifier(text) && text.size() <= 50)
        return true;
    showMsg(::tr(QStringLiteral("msg081b")));
    return false;
}

bool hasOddQuotes(const QString& text)
{
    return text.count(QLatin1Char('"')) % 2 != 0;
}

bool validateCommitTexts(const QString& first, const QString& second)
{
    // A bare quote ends the quoted word early and shifts the script's arguments, however many
    // escaped quotes the text also holds. The even counts are asked for as before.
    if (quotesAllEscaped(first) && quotesAllEscaped(second) && !hasOddQuotes(second) && !hasOddQuotes(first))
        return true;
    showMsg(::tr(QStringLiteral("msg009")));
    return false;
}

