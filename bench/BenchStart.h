#pragma once
// What a benchmark that drives the real window does before its application object exists: what
// the client itself does at its start, and the headless platform unless one was asked for.
#include "platform/LocalTimeZone.h"

#include <QtGlobal>

namespace bench {

inline void startAsTheClientDoes()
{
    platform::pinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace bench
