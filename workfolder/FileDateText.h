#pragma once
#include <QDateTime>
#include <QLocale>
#include <QString>

// The text of the date label for a file's last modification: the locale's short date and long time
// (without a time-zone name), the time left out when it is exactly midnight. Empty for an invalid
// time.
[[nodiscard]] QString fileDateText(const QDateTime& modified, const QLocale& locale = QLocale());

// The locale's long time format without its time-zone field.
[[nodiscard]] QString longTimeFormatWithoutZone(const QLocale& locale);
