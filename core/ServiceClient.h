#pragma once
#include <QString>

// UTC minus local time in whole minutes (negative east of Greenwich).
[[nodiscard]] int getTimeZoneMinutes();
