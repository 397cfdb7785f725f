#include "core/ServiceClient.h"

#include <QDateTime>

int getTimeZoneMinutes()
{
    return -QDateTime::currentDateTime().offsetFromUtc() / 60;
}
