#pragma once
#include "core/AreaContext.h"

#include <QStringList>

// Every area's part of a context, for tests that run an area's logic without the main window: the
// settings, session and identity are plain values the test sets, the log is recorded.
template <class Area>
class TestAreaContext : public Area {
public:
    [[nodiscard]] const SettingsValues& settings() const override { return settingsValues; }
    [[nodiscard]] Session& session() override { return sessionValues; }
    [[nodiscard]] QString identity() const override { return identityText; }
    void log(const QString& line) override { logLines.append(line); }

    // The values a login leaves: requests go to `apiBase`, on behalf of `identity` in `org`.
    void signIn(const QString& apiBase, const QString& org, const QString& identity, const QString& token)
    {
        settingsValues.systemApiUrl = apiBase;
        sessionValues.orgName = org;
        sessionValues.pbToken = token;
        identityText = identity;
    }

    SettingsValues settingsValues;
    Session sessionValues;
    QString identityText;
    QStringList logLines;
};
