#pragma once
#include "core/JsonBody.h"

#include <QList>
#include <QString>

// Reports a usage event with the help page it concerns to the analytics service (no token). The
// identity, dashboard and version come from the service client's host as they are now. Returns at
// once: the events leave in order, one after the other, and their failures are logged when the
// replies come.
void sendUsageEvent(const QString& helpPage, const QString& eventName);
// True while a usage event is on its way or waiting for the one before it.
[[nodiscard]] bool usageEventsPending();

// The event's body and its distinct id ("beforelogin" for an empty identity, "_", the dashboard
// address without "https://" and "/qlogin.html").
[[nodiscard]] QString usageDistinctId(const QString& identity, const QString& dashboardUrl);
[[nodiscard]] JsonBody usageEventBody(const QString& apiKey, const QString& eventName, const QString& distinctId,
                                      const QString& helpPage, const QString& versionText);

// One request to a public web host at start; it runs on its own (5 s at most) and its result is
// ignored.
void probeConnectivity();

// One line of an integrity list: a file beside the executable and its expected MD5 sum.
struct IntegrityEntry {
    QString name; // as written
    QString sum;  // trimmed
};

// The lines that name a file and a sum, in order.
[[nodiscard]] QList<IntegrityEntry> parseIntegrityList(const QString& text);

// The MD5 of the file's bytes in lower-case hexadecimal; empty when it cannot be read.
[[nodiscard]] QString getFileMD5(const QString& path);

// Compares the files beside the executable with the list published for this version, tells the
// member about missing or changed ones and reports them to the service.
void verifyIntegrity();
