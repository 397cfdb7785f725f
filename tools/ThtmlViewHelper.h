#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One entry of a page helper's history.
struct TUrlHistory {
    QString url;
};

// A page's images on their way: given the sources the page turned out to name, their bytes once
// there, one entry per source (nullopt: no image); those not asked for at the start are fetched
// then, within the same time.
using PageImages = std::function<QList<std::optional<QByteArray>>(const QStringList& sources)>;
// Starts getting the images a page is expected to name, by their sources as the page writes them.
using ImageSource = std::function<PageImages(const QStringList& expected)>;

// What a page helper drives: an HTML viewer (HtmlView; tests use a recording one).
class HtmlPageView {
public:
    virtual ~HtmlPageView() = default;
    // Replaces the page. The images it names are asked of the image source before it shows, once
    // each and together, so that painting never waits on the network.
    virtual void showHtml(const QString& html) = 0;
    // From now on the link shows as visited.
    virtual void markVisited(const QString& link) = 0;
    virtual void scrollToAnchor(const QString& name) = 0;
    virtual void setImageSource(ImageSource source) = 0;
};

// The text of an HTML page's bytes: the charset its meta tag or byte-order mark names, else UTF-8.
[[nodiscard]] QString decodeHtml(const QByteArray& bytes);

// Makes an HTML viewer a small browser: the client's own pages and images beside the executable
// (HTML and image files directly in its folder, by full path or by name) and pages from the web, a
// Back/Forward history of its own, links and images resolved against the root of the site shown,
// "error.html" beside the executable for a page that cannot be fetched, and every other address
// handed to the default browser. Only addresses that hold one of the markers are pages for the
// viewer; any other local file is refused like an unknown address.
class ThtmlViewHelper {
public:
    // `base` is scheme "://" host (and port), against which relative references resolve.
    ThtmlViewHelper(HtmlPageView& viewer, const QString& base, const QStringList& markers);
    ~ThtmlViewHelper();
    ThtmlViewHelper(const ThtmlViewHelper&) = delete;
    ThtmlViewHelper& operator=(const ThtmlViewHelper&) = delete;

    // Shows a page beside the executable, a marked page of the web, or hands the address to the
    // default browser; `withHistory` adds it to the history, false moves within it.
    void loadPage(const QString& url, bool withHistory);
    void goBack();
    void goForward();
    // A link clicked in the viewer (as the page writes it); the viewer never follows one itself.
    void hotSpotClick(const QString& link);
    // An image of the page: the bytes of an image beside the executable, else the web's (no
    // redirects); nullopt: none.
    [[nodiscard]] std::optional<QByteArray> imageRequest(const QString& source);
    // All the images of a page as imageRequest gives each, but those of the web fetched at once
    // under one deadline for them all; what has not come by then is no image.
    [[nodiscard]] QList<std::optional<QByteArray>> imageRequests(const QStringList& sources);
    // The same, started now for the sources a page is expected to name (see PageImages).
    [[nodiscard]] PageImages startImageRequests(const QStringList& expected);

    // Drops the entries after the current one, then appends `url` as the current one.
    void addToHistory(const QString& url);
    // Scheme "://" host, with the port when the address gives one; "://" without scheme and host.
    [[nodiscard]] static QString siteOf(const QString& url);
    // A reference against the site's root: "a/b", "/a/b" and "a\b" all give base + "/a/b".
    [[nodiscard]] QString resolve(const QString& reference) const;

    [[nodiscard]] const QList<TUrlHistory>& history() const { return history_; }
    [[nodiscard]] int historyIndex() const { return historyIndex_; }
    [[nodiscard]] QString base() const { return base_; }
    // The page shown through the helper (a file name or the address fetched); empty before one.
    [[nodiscard]] QString currentUrl() const { return currentUrl_; }

private:
    [[nodiscard]] bool isPageAddress(const QString& url) const;
    void showErrorPage();

    QList<TUrlHistory> history_;
    int historyIndex_ = -1;
    HtmlPageView& viewer_;
    QString base_;
    QString currentUrl_;
    QStringList docSuffixes_;
};
