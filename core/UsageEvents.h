#pragma once
#include <QString>

// Reports a usage event with the help page it concerns.
void sendUsageEvent(const QString& helpPage, const QString& eventName);

// One request to a public web host at start; its result is ignored.
void probeConnectivity();
