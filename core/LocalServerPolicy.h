#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Who may drive the local server. Any web page the member opens can send requests to 127.0.0.1,
// so a request is served only when its Host names this server (a hostile name resolving to the
// loopback address gives itself away there) and, when it carries an Origin, when that origin is one
// of the service's own sites.
class LocalServerPolicy {
public:
    // The origins of these site addresses are allowed; addresses that are not http(s) URLs add none.
    void setAllowedSites(const QStringList& siteUrls);
    void setPort(quint16 port) { port_ = port; }

    [[nodiscard]] QStringList allowedOrigins() const { return origins_; }

    // "127.0.0.1:<port>" or "localhost:<port>" (host name in any case).
    [[nodiscard]] bool hostAllowed(const QByteArray& hostHeader) const;
    // One of the allowed origins, compared as browsers write them ("null" never matches).
    [[nodiscard]] bool originAllowed(const QByteArray& originHeader) const;

    // "scheme://host" plus ":port" unless it is the scheme's default; empty for anything but an
    // absolute http(s) URL with a host.
    [[nodiscard]] static QString originOf(const QString& url);

private:
    QStringList origins_;
    quint16 port_ = 0;
};
