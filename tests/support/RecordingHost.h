#pragma once
#include "core/ServiceClient.h"
#include "core/Session.h"
#include "core/Settings.h"

#include <QStringList>

// The main window as the service client sees it, for the tests of the core library: it records what
// was logged, beeped and shown as credits, and answers with the values set here. Install it with
// ServiceClient::setHost.
class RecordingHost final : public ServiceHost {
public:
    void log(const QString& entry) override { entries.append(entry); }
    void beep() override { ++beeps; }
    void setCredits(const QString& caption) override { credits = caption; }
    [[nodiscard]] QString tzoneMinutes() const override { return tz; }
    [[nodiscard]] const SettingsValues& settings() const override { return settingsValues; }
    [[nodiscard]] const Session& session() const override { return sessionValues; }
    [[nodiscard]] QString identity() const override { return identityText; }

    QStringList entries;
    int beeps = 0;
    QString credits = QStringLiteral("0000");
    QString tz = QStringLiteral("0");
    SettingsValues settingsValues;
    Session sessionValues;
    QString identityText;
};
