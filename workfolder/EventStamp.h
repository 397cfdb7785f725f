#pragma once
#include <QDateTime>
#include <QLocale>
#include <QString>

// The log line put before each file event and lock command: "==>EVENT @" followed directly by the
// locale's short date, a blank and its long time (without a time-zone name).
[[nodiscard]] QString eventStampLine(const QDateTime& now, const QLocale& locale = QLocale());
