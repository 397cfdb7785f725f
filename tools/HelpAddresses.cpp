/*
 * Builds browser addresses from the help viewer's current address by string edits: the export
 * marker is cut out, search words are percent-encoded, and a translated address rewrites the
 * site's host into the proxy's naming.
 */
#include "tools/HelpAddresses.h"

#include <QUrl>

namespace {
const QString exportMarker = QString::fromUtf16(kExportMarker);
const QString httpsPrefix = QStringLiteral("https:");
} // namespace

QString helpSearchUrl(const QString& helpSite, const QString& words)
{
    // Blanks are left unencoded so they can become "+": "a&b c" gives "a%26b+c".
    const QByteArray encoded = QUrl::toPercentEncoding(words, " ").replace(' ', '+');
    return helpSite + QStringLiteral("?do=search&q=") + QString::fromLatin1(encoded);
}

QString browserPageUrl(const QString& currentUrl)
{
    return QString(currentUrl).remove(exportMarker);
}

QString translatedPageUrl(const QString& currentUrl, const QString& helpSite, const QString& saasHelpSite,
                          const QString& language, const QString& proxyDomain)
{
    const QString site = !helpSite.isEmpty() && currentUrl.contains(helpSite) ? helpSite : saasHelpSite;
    QString page = browserPageUrl(currentUrl);
    if (!site.isEmpty())
        page.remove(site);
    QString host = site;
    host.replace(QLatin1Char('.'), QLatin1Char('-')).remove(QLatin1Char('/')).remove(httpsPrefix);
    const QString rest = host + QLatin1Char('.') + proxyDomain + QLatin1Char('/') + page
                         + QStringLiteral("?_x_tr_sl=auto&_x_tr_tl=") + language;
    // Only the leading scheme stays: the page part of a page of another site may hold one.
    return QStringLiteral("https://") + QString(rest).remove(httpsPrefix);
}
