#include "core/LocalServerPolicy.h"

#include <QUrl>

QString LocalServerPolicy::originOf(const QString& url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme(); // QUrl lower-cases scheme and host
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    QString origin = scheme + QStringLiteral("://") + parsed.host(QUrl::FullyEncoded);
    const int port = parsed.port(defaultPort);
    if (port != defaultPort)
        origin += QLatin1Char(':') + QString::number(port);
    return origin;
}

void LocalServerPolicy::setAllowedSites(const QStringList& siteUrls)
{
    origins_.clear();
    for (const QString& url : siteUrls) {
        const QString origin = originOf(url);
        if (!origin.isEmpty() && !origins_.contains(origin))
            origins_.append(origin);
    }
}

bool LocalServerPolicy::hostAllowed(const QByteArray& hostHeader) const
{
    const QByteArray host = hostHeader.trimmed().toLower();
    const QByteArray port = ':' + QByteArray::number(port_);
    return host == "127.0.0.1" + port || host == "localhost" + port;
}

bool LocalServerPolicy::originAllowed(const QByteArray& originHeader) const
{
    // Browsers write an origin canonically (lower case, no default port, no path), as originOf()
    // does, so anything else - "null", a path, user information - is not one of ours.
    const QString origin = QString::fromLatin1(originHeader.trimmed());
    return !origin.isEmpty() && origins_.contains(origin, Qt::CaseInsensitive);
}
