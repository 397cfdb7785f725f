/*
 * Builds the date label's text from a locale: the short date, then the long time with its zone
 * letters taken out, or the date alone at midnight.
 */
#include "workfolder/FileDateText.h"

QString longTimeFormatWithoutZone(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue; // the zone field ("t", "tt", ...) outside quoted text
        result += c;
    }
    // simplified() drops the blanks the zone field leaves, so "h:mm:ss t" becomes "h:mm:ss".
    return result.simplified();
}

QString fileDateText(const QDateTime& modified, const QLocale& locale)
{
    if (!modified.isValid())
        return {};
    const QString date = locale.toString(modified.date(), QLocale::ShortFormat);
    if (modified.time().msecsSinceStartOfDay() == 0)
        return date;
    return date + QLatin1Char(' ') + locale.toString(modified.time(), longTimeFormatWithoutZone(locale));
}
