#include "core/UsageEvents.h"

// The analytics service is not wired in this build: events are not sent anywhere.
void sendUsageEvent(const QString&, const QString&) {}

// No probe is sent in this build.
void probeConnectivity() {}
