/*
 * Formats a moment as the event log prefix, with the locale's short date and a long time without a
 * zone.
 */
#include "workfolder/EventStamp.h"

#include "workfolder/FileDateText.h"

QString eventStampLine(const QDateTime& now, const QLocale& locale)
{
    return QStringLiteral("==>EVENT @") + locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(now.time(), longTimeFormatWithoutZone(locale));
}
