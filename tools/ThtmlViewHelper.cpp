#include "tools/ThtmlViewHelper.h"

#include "core/AppErrors.h"
#include "core/ServiceClient.h"
#include "platform/Desktop.h"
#include "platform/Paths.h"

#include <QFile>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringDecoder>
#include <QUrl>

#include <memory>

namespace {

// The hourglass for as long as a page is fetched, also when the fetch throws.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

bool isWebAddress(const QString& text)
{
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

enum class LocalKind { Page, Image };

// The client's own pages and pictures lie beside the executable. Nothing else on the disk is one,
// also not the other files there (settings, captures, keys, scripts) or in folders below it (the
// members' keys, the browser profile, a data folder): a page must not get the viewer to show a
// file of the member's. `name` is a full path or a name beside the executable; the result is the
// file's path, empty when it is not such a file.
QString localFile(const QString& name, LocalKind kind)
{
    static const QStringList pageTypes{QStringLiteral("html"), QStringLiteral("htm")};
    static const QStringList imageTypes{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                        QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("svg"),
                                        QStringLiteral("ico"), QStringLiteral("webp")};
    if (name.isEmpty())
        return {};
    const QString exeDir = platform::Paths::exeDir();
    const QFileInfo file(QFileInfo(name).isAbsolute() ? name : exeDir + name);
    // Links resolved: a link beside the executable to a file elsewhere is that file.
    const QString real = file.canonicalFilePath();
    if (real.isEmpty() || !QFileInfo(real).isFile())
        return {};
    const QFileInfo resolved(real);
    if (resolved.absolutePath() != QFileInfo(exeDir).canonicalFilePath())
        return {};
    const QStringList& types = kind == LocalKind::Page ? pageTypes : imageTypes;
    return types.contains(resolved.suffix(), Qt::CaseInsensitive) ? real : QString();
}

std::optional<QString> readHtmlFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decodeHtml(file.readAll());
}

// A page may link anything; only what a browser or a mail program is for leaves the client, so a
// link cannot start a local program or open a file through the desktop.
void openInDefaultBrowser(const QString& url)
{
    const QUrl target(url, QUrl::TolerantMode);
    const QString scheme = target.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        platform::desktop().openUrl(target);
}

} // namespace

QString decodeHtml(const QByteArray& bytes)
{
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

ThtmlViewHelper::ThtmlViewHelper(HtmlPageView& viewer, const QString& base, const QStringList& markers)
    : viewer_(viewer), base_(base), docSuffixes_(markers)
{
    viewer_.setImageSource([this](const QStringList& expected) { return startImageRequests(expected); });
}

ThtmlViewHelper::~ThtmlViewHelper()
{
    viewer_.setImageSource({});
}

void ThtmlViewHelper::addToHistory(const QString& url)
{
    history_.resize(historyIndex_ + 1);
    history_.append(TUrlHistory{url});
    historyIndex_ = int(history_.size()) - 1;
}

QString ThtmlViewHelper::siteOf(const QString& url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    QString site = parsed.scheme() + QStringLiteral("://") + parsed.host();
    // The port stays: without it a site on its own port would resolve its links against another.
    if (parsed.port() >= 0)
        site += QLatin1Char(':') + QString::number(parsed.port());
    return site;
}

QString ThtmlViewHelper::resolve(const QString& reference) const
{
    QString path = reference;
    if (!path.startsWith(QLatin1Char('\\')) && !path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('\\'));
    QString resolved = base_ + path;
    return resolved.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

bool ThtmlViewHelper::isPageAddress(const QString& url) const
{
    for (const QString& marker : docSuffixes_)
        if (url.contains(marker, Qt::CaseSensitive))
            return true;
    return false;
}

void ThtmlViewHelper::loadPage(const QString& url, bool withHistory)
{
    if (const QString file = localFile(url, LocalKind::Page); !file.isEmpty()) {
        if (withHistory)
            addToHistory(url);
        const std::optional<QString> html = readHtmlFile(file);
        if (!html) {
            showErrorPage();
            return;
        }
        currentUrl_ = url;
        viewer_.showHtml(*html);
        return;
    }
    if (!isPageAddress(url)) {
        openInDefaultBrowser(url);
        return;
    }
    // Kept as given: Back resolves it again against the site shown then.
    if (withHistory)
        addToHistory(url);
    const WaitCursor wait;
    QString address = url.startsWith(QLatin1String("http")) ? url : resolve(url);
    address.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const std::optional<QByteArray> page = fetchWebResource(address, true);
    if (!page) {
        showErrorPage();
        return;
    }
    // Before the page shows: its images resolve against its own site.
    currentUrl_ = address;
    base_ = siteOf(address);
    viewer_.showHtml(decodeHtml(*page));
}

void ThtmlViewHelper::showErrorPage()
{
    const QString path = platform::Paths::besideExe(QStringLiteral("error.html"));
    const std::optional<QString> html = readHtmlFile(path);
    if (!html)
        throw AppError(QStringLiteral("The page could not be loaded, and neither could \"%1\".").arg(path));
    viewer_.showHtml(*html);
}

void ThtmlViewHelper::goBack()
{
    if (historyIndex_ <= 0)
        return;
    --historyIndex_;
    loadPage(history_.at(historyIndex_).url, false);
}

void ThtmlViewHelper::goForward()
{
    if (historyIndex_ >= history_.size() - 1)
        return;
    ++historyIndex_;
    loadPage(history_.at(historyIndex_).url, false);
}

void ThtmlViewHelper::hotSpotClick(const QString& link)
{
    viewer_.markVisited(link);
    // A place on the page shown, such as a table of contents' entry: no fetch, no history.
    if (link.startsWith(QLatin1Char('#'))) {
        viewer_.scrollToAnchor(link.mid(1));
        return;
    }
    // The site changes only when a page of another site is shown (loadPage): a link handed to the
    // browser leaves the page shown, and its links, as they were.
    loadPage(isWebAddress(link) ? link : resolve(link), true);
}

std::optional<QByteArray> ThtmlViewHelper::imageRequest(const QString& source)
{
    if (const QString path = localFile(source, LocalKind::Image); !path.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }
    return fetchWebResource(isWebAddress(source) ? source : resolve(source), false);
}

QList<std::optional<QByteArray>> ThtmlViewHelper::imageRequests(const QStringList& sources)
{
    return startImageRequests(sources)(sources);
}

PageImages ThtmlViewHelper::startImageRequests(const QStringList& expected)
{
    // The client's own images are read when the images are taken; the web's are under way from now.
    const auto addressOf = [this](const QString& source) {
        if (!localFile(source, LocalKind::Image).isEmpty())
            return QString();
        return isWebAddress(source) ? source : resolve(source);
    };
    QStringList addresses;
    for (const QString& source : expected) {
        const QString address = addressOf(source);
        if (!address.isEmpty() && !addresses.contains(address))
            addresses.append(address);
    }
    std::shared_ptr<ServiceClient::Pending> fetch = startWebResources(addresses, false);
    return [this, fetch, addresses, addressOf](const QStringList& sources) mutable {
        QList<std::optional<QByteArray>> images(sources.size());
        QList<qsizetype> fetchedAs(sources.size(), -1);
        QStringList late;
        for (qsizetype i = 0; i < sources.size(); ++i) {
            const QString address = addressOf(sources.at(i));
            if (address.isEmpty()) {
                images[i] = imageRequest(sources.at(i));
                continue;
            }
            qsizetype at = addresses.indexOf(address);
            if (at < 0) {
                at = addresses.size() + late.size();
                late.append(address);
            }
            fetchedAs[i] = at;
        }
        if (!late.isEmpty()) {
            (void)fetch->add(late);
            addresses.append(late);
        }
        const QList<ServiceReply> replies = fetch->wait();
        for (qsizetype i = 0; i < sources.size(); ++i)
            if (fetchedAs.at(i) >= 0)
                images[i] = webBody(replies.value(fetchedAs.at(i)));
        return images;
    };
}
