#pragma once
#include "core/JsonBody.h"
#include "core/ServiceClient.h"
#include "core/Session.h"
#include "core/Settings.h"

#include <QString>
#include <QStringList>

// What the logic of every area needs of the main window: the settings, the session, the identity
// as its field shows it, and the log. Each area's context (WorkContext, GitContext, ...) adds what
// that area needs on top. The main window implements them over its own members (FormAreaContext);
// tests implement them over a plain data folder, so an area's logic is tested without a window.
class AreaContext {
public:
    virtual ~AreaContext() = default;

    [[nodiscard]] virtual const SettingsValues& settings() const = 0;
    // The one session value: areas read it and record in it what the member did.
    [[nodiscard]] virtual Session& session() = 0;
    [[nodiscard]] virtual QString identity() const = 0;
    virtual void log(const QString& line) = 0;
    // The same for a text that may be large (a script's whole output): the log takes it, and frees
    // it as it goes in when nothing else holds it.
    virtual void logLarge(QString text) { log(text); }

    // The API base URL + endpoint, then each segment percent-encoded (see ::apiUrl).
    [[nodiscard]] QString apiUrl(const QString& endpoint, const QStringList& segments = {}) const
    {
        return ::apiUrl(settings().systemApiUrl, endpoint, segments);
    }
    // Synchronous requests through the program's service client; empty when they failed (logged).
    // A benchmark overrides them to time the service's part.
    virtual QString post(const QString& url, const JsonBody& body, const QString& token)
    {
        return httpPostJson(url, body, token);
    }
    virtual QString get(const QString& url, const QString& token) { return httpGetJson(url, token); }
};
