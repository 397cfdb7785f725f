// The page helper over a recording viewer: history, resolution against the site's root, pages and
// images from a local help site, the error page, and what goes to the default browser.
#include "core/AppErrors.h"
#include "core/ServiceClient.h"
#include "tests/support/RecordingDesktop.h"
#include "tests/support/TempInstall.h"
#include "tests/tools/HelpSite.h"
#include "tools/ThtmlViewHelper.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

namespace {

// Implements HtmlPageView by recording each call in order, so tests can check what the helper
// asked the viewer to do; shown grows by one for every page put on screen.
class RecordingView final : public HtmlPageView {
public:
    void showHtml(const QString& html) override { shown.append(html); }
    void markVisited(const QString& link) override { visited.append(link); }
    void scrollToAnchor(const QString& name) override { anchors.append(name); }
    // Keeps whatever function the helper installs; tests call it directly and check that it is
    // cleared again when the helper is destroyed.
    void setImageSource(ImageSource source) override { imageSource = std::move(source); }

    // Empty when nothing has been shown, so comparisons fail as mismatches instead of reading from
    // an empty list.
    [[nodiscard]] QString last() const { return shown.isEmpty() ? QString() : shown.last(); }

    QStringList shown;
    QStringList visited;
    QStringList anchors;
    ImageSource imageSource;
};

// Links carrying this marker are fetched from the site; in these tests those without it go to the
// desktop or are refused.
const QStringList kMarkers{QStringLiteral("?do=export_xhtml")};

// History entries reduced to their addresses, in order, so they compare with a plain list.
QStringList urls(const QList<TUrlHistory>& history)
{
    QStringList list;
    for (const TUrlHistory& entry : history)
        list.append(entry.url);
    return list;
}

} // namespace

// Each test gets a fresh install with error.html beside the executable, a local help site, a
// recording desktop and a cleared recording view.
class TestHtmlViewHelper : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void siteOfKeepsSchemeHostAndPort_data();
    void siteOfKeepsSchemeHostAndPort();
    void referencesResolveAgainstTheSiteRoot_data();
    void referencesResolveAgainstTheSiteRoot();
    void historyMovesAndCuts_data();
    void historyMovesAndCuts();
    void backToAFileAndForwardAgain();
    void theHelperAnswersTheViewersImages();

    void markedAddressIsFetchedWithSlashes();
    void relativeAndCapitalSchemeLinksResolveAgainstTheSite_data();
    void relativeAndCapitalSchemeLinksResolveAgainstTheSite();
    void failedFetchShowsTheErrorPageAndBackReturns();
    void missingErrorPageReachesTheCaller();
    void pagesFollowRedirects();
    void imagesFromTheWebAndFromFiles();
    void localFileWinsOverAWebLookingSource();
    void imagesOfAPageInOneRequest();
    void imagesNotExpectedAreFetchedToo();
    void localFilesOnlyBesideTheExecutable_data();
    void localFilesOnlyBesideTheExecutable();
    void linksWithoutMarkerGoToTheBrowserOnlyWhenSafe_data();
    void linksWithoutMarkerGoToTheBrowserOnlyWhenSafe();
    void outsideLinkLeavesTheSiteAsItWas();
    void anchorLinkScrollsWithoutHistory();
    void stalledServerGivesTheErrorPageWithinTheTimeOut();
    void tricklingPageGivesTheErrorPage();

private:
    // Returns the written file's path, or an empty string when writing failed.
    [[nodiscard]] QString writePage(const QString& name, const QString& text);

    std::unique_ptr<TempInstall> install_;
    std::unique_ptr<HelpSite> site_;
    std::unique_ptr<RecordingDesktop> desktop_;
    // Held by value, so init resets it by assigning a new RecordingView instead of recreating it.
    RecordingView view_;
    // The error page as text, read from the install in init; tests compare shown pages with it.
    QString errorPage_;
};

void TestHtmlViewHelper::init()
{
    install_ = std::make_unique<TempInstall>();
    QVERIFY2(install_->isValid(), qPrintable(install_->errorString()));
    site_ = std::make_unique<HelpSite>();
    QVERIFY(site_->isListening());
    desktop_ = std::make_unique<RecordingDesktop>();
    // Drops everything the previous test recorded, including any image source left installed.
    view_ = RecordingView();
    QFile error(install_->exeFile(QStringLiteral("error.html")));
    QVERIFY(error.open(QIODevice::ReadOnly));
    // Decoded to text with decodeHtml, so it compares directly with the strings the view records.
    errorPage_ = decodeHtml(error.readAll());
    // Guards against an empty or wrong file, which would make every comparison with errorPage_
    // pass or fail for the wrong reason.
    QVERIFY(errorPage_.contains(QLatin1String("could not be loaded")));
}

void TestHtmlViewHelper::cleanup()
{
    // Restores the shared time-out that some tests shorten, before the next test runs.
    serviceClient().setTimeoutMs(ServiceClient::defaultTimeoutMs);
    desktop_.reset();
    // site_ is null if init failed before creating it.
    if (site_)
        VERIFY_NO_UNEXPECTED_REQUESTS(site_->server());
    site_.reset();
    install_.reset();
}

QString TestHtmlViewHelper::writePage(const QString& name, const QString& text)
{
    const QString path = install_->exeFile(name);
    if (!TempInstall::writeFile(path, text.toUtf8()))
        return QString();
    return path;
}

void TestHtmlViewHelper::siteOfKeepsSchemeHostAndPort_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("site");
    // Path, query and fragment are dropped; only scheme, host and port remain.
    QTest::newRow("page with query and fragment") << "https://help.example.com/a/b?do=x#top" << "https://help.example.com";
    QTest::newRow("own port kept") << "http://127.0.0.1:8080/wiki/a" << "http://127.0.0.1:8080";
    // User name and password are dropped as well.
    QTest::newRow("user dropped") << "https://ann:pw@help.example.com/" << "https://help.example.com";
    // Scheme and host come back in lower case.
    QTest::newRow("capitals") << "HTTPS://Help.Example.COM/A" << "https://help.example.com";
    QTest::newRow("no host") << "mailto:ann@example.com" << "mailto://";
    // A bare path or an empty string has neither scheme nor host, leaving just "://".
    QTest::newRow("a path") << "/srv/page.html" << "://";
    QTest::newRow("empty") << "" << "://";
}

void TestHtmlViewHelper::siteOfKeepsSchemeHostAndPort()
{
    QFETCH(QString, url);
    QFETCH(QString, site);
    QCOMPARE(ThtmlViewHelper::siteOf(url), site);
}

void TestHtmlViewHelper::referencesResolveAgainstTheSiteRoot_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("resolved");
    const QString base = QStringLiteral("https://help.example.com");
    QTest::newRow("relative path") << base << "a/b" << "https://help.example.com/a/b";
    QTest::newRow("rooted path") << base << "/a/b" << "https://help.example.com/a/b";
    // Backslashes become slashes before joining.
    QTest::newRow("backslashes") << base << "a\\b" << "https://help.example.com/a/b";
    QTest::newRow("rooted with backslash") << base << "\\a\\b?do=export_xhtml" << "https://help.example.com/a/b?do=export_xhtml";
    // ".." is not collapsed: every reference joins the site root, never the folder of the page
    // shown.
    QTest::newRow("not against the page's folder") << base << "../x" << "https://help.example.com/../x";
    // With no base, the reference only gains a leading slash.
    QTest::newRow("no base") << "" << "a" << "/a";
}

void TestHtmlViewHelper::referencesResolveAgainstTheSiteRoot()
{
    QFETCH(QString, base);
    QFETCH(QString, reference);
    QFETCH(QString, resolved);
    const ThtmlViewHelper helper(view_, base, kMarkers);
    QCOMPARE(helper.resolve(reference), resolved);
}

void TestHtmlViewHelper::historyMovesAndCuts_data()
{
    // Letters load that page with a history entry, "<" is Back, ">" is Forward.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("history");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");  // the page on screen at the end
    QTest::addColumn<int>("loads");      // pages put on screen in all
    // Trace: A, B and C are shown (3 loads), Back shows B (4) and A (5), then loading D cuts B and
    // C off, leaving history A D at index 1 after six loads.
    QTest::newRow("new page after two steps back") << "ABC<<D" << "AD" << 1 << "D" << 6;
    // Back at the first entry does nothing, not even a reload, so only one page is shown.
    QTest::newRow("back with one entry") << "A<" << "A" << 0 << "A" << 1;
    // Forward at the newest entry does nothing either: two pages shown.
    QTest::newRow("forward at the newest") << "AB>" << "AB" << 1 << "B" << 2;
    // Back to B and Forward to C each put a page on screen, five in all, with the history intact.
    QTest::newRow("back and forward") << "ABC<>" << "ABC" << 2 << "C" << 5;
    // Only the first Back moves; the two after it do nothing, leaving A shown after three loads.
    QTest::newRow("back past the first") << "AB<<<" << "AB" << 0 << "A" << 3;
}

void TestHtmlViewHelper::historyMovesAndCuts()
{
    QFETCH(QString, steps);
    QFETCH(QString, history);
    QFETCH(int, index);
    QFETCH(QString, shown);
    QFETCH(int, loads);
    QMap<QChar, QString> files;
    // One file per letter beside the executable, each with its letter in the text so the page on
    // screen can be told apart.
    for (const QChar page : QStringLiteral("ABCD"))
        files.insert(page, writePage(QStringLiteral("page%1.html").arg(page), QStringLiteral("<p>page %1</p>").arg(page)));

    // No base: every page here is a local file.
    ThtmlViewHelper helper(view_, QString(), kMarkers);
    for (const QChar step : steps) {
        if (step == QLatin1Char('<'))
            helper.goBack();
        else if (step == QLatin1Char('>'))
            helper.goForward();
        else
            helper.loadPage(files.value(step), true);
    }
    QStringList expected;
    for (const QChar page : history)
        expected.append(files.value(page));
    QCOMPARE(urls(helper.history()), expected);
    QCOMPARE(helper.historyIndex(), index);
    // shown names a single letter; its file is what currentUrl must give.
    QCOMPARE(helper.currentUrl(), files.value(shown.at(0)));
    QVERIFY(view_.last().contains(QStringLiteral("page ") + shown));
    // Counts the pages shown again by Back and Forward too.
    QCOMPARE(view_.shown.size(), loads);
}

void TestHtmlViewHelper::backToAFileAndForwardAgain()
{
    site_->servePage(QStringLiteral("wiki"), QStringLiteral("<p>wiki page</p>"));
    const QString file = writePage(QStringLiteral("local.html"), QStringLiteral("<p>local page</p>"));
    ThtmlViewHelper helper(view_, site_->site(), kMarkers);
    // A local file followed by a site page, so Back and Forward cross between the two kinds.
    helper.loadPage(file, true);
    helper.loadPage(site_->page(QStringLiteral("wiki")), true);
    const QStringList before = urls(helper.history());

    helper.goBack();
    QVERIFY(view_.last().contains(QLatin1String("local page")));
    QCOMPARE(helper.currentUrl(), file);
    helper.goForward();
    QVERIFY(view_.last().contains(QLatin1String("wiki page")));
    QCOMPARE(helper.currentUrl(), site_->page(QStringLiteral("wiki")));
    // Back and Forward move the index without changing the entries.
    QCOMPARE(urls(helper.history()), before);
    // Going forward fetched the wiki page again instead of reusing the first answer.
    QCOMPARE(site_->hits(QStringLiteral("wiki")), 2);
}

void TestHtmlViewHelper::theHelperAnswersTheViewersImages()
{
    // The served bytes are no real PNG: the helper hands bytes on without decoding them.
    site_->serveImage(QStringLiteral("img/p.png"), "PNGBYTES");
    {
        ThtmlViewHelper helper(view_, site_->site(), kMarkers);
        // Constructing the helper installs its image source on the view.
        QVERIFY(view_.imageSource);
        const QStringList sources{QStringLiteral("/img/p.png")};
        // Both stages get the same list, and the single answer is the served bytes.
        QCOMPARE(view_.imageSource(sources)(sources), QList<std::optional<QByteArray>>{QByteArray("PNGBYTES")});
    }
    // Gone with the helper: a viewer outliving it asks nobody.
    QVERIFY(!view_.imageSource);
}

void TestHtmlViewHelper::markedAddressIsFetchedWithSlashes()
{
    site_->servePage(QStringLiteral("wiki/start"), QStringLiteral("<h1>Start</h1>"));
    ThtmlViewHelper helper(view_, QStringLiteral("https://help.example.com"), kMarkers);
    // An address on the local site written with backslashes and carrying the marker.
    const QString written = site_->site() + QStringLiteral("\\wiki\\start?do=export_xhtml");
    helper.loadPage(written, true);

    // The request path uses slashes, and the marker's query is sent as it is.
    QCOMPARE(site_->server().lastRequest().path, QStringLiteral("/wiki/start"));
    QCOMPARE(site_->server().lastRequest().query, QByteArray("do=export_xhtml"));
    // Neither header goes out with a page request.
    QVERIFY(!site_->server().lastRequest().hasHeader("Authorization"));
    QVERIFY(!site_->server().lastRequest().hasHeader("tzoneminutes"));
    // The page body is shown exactly as served.
    QCOMPARE(view_.last(), QStringLiteral("<h1>Start</h1>"));
    // The history keeps the address as given; the page and the site are what was fetched.
    QCOMPARE(urls(helper.history()), QStringList{written});
    QCOMPARE(helper.currentUrl(), site_->page(QStringLiteral("wiki/start")));
    // The base moved to the site of the fetched page, away from the address given at construction.
    QCOMPARE(helper.base(), site_->site());
    // No override cursor is left in place after the load.
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestHtmlViewHelper::relativeAndCapitalSchemeLinksResolveAgainstTheSite_data()
{
    QTest::addColumn<QString>("link"); // "${SITE}" is the site
    QTest::addColumn<QString>("path"); // the path the site was asked for
    QTest::addColumn<bool>("found");
    // These rows resolve against the site of the page shown, not against the other base the helper
    // was built with.
    QTest::newRow("relative") << "b?do=export_xhtml" << "/b" << true;
    QTest::newRow("rooted") << "/b?do=export_xhtml" << "/b" << true;
    QTest::newRow("backslash") << "wiki\\b?do=export_xhtml" << "/wiki/b" << true;
    QTest::newRow("absolute") << "${SITE}/b?do=export_xhtml" << "/b" << true;
    // In capitals the scheme is not taken as absolute, so the whole link becomes a path on the
    // site; nothing serves it, so the error page shows and the site records one unexpected
    // request.
    QTest::newRow("scheme in capitals counts as relative") << "HTTP://127.0.0.1/b?do=export_xhtml"
                                                          << "/HTTP://127.0.0.1/b" << false;
}

void TestHtmlViewHelper::relativeAndCapitalSchemeLinksResolveAgainstTheSite()
{
    QFETCH(QString, link);
    QFETCH(QString, path);
    QFETCH(bool, found);
    site_->servePage(QStringLiteral("a"), QStringLiteral("<p>page a</p>"));
    site_->servePage(QStringLiteral("b"), QStringLiteral("<p>page b</p>"));
    site_->servePage(QStringLiteral("wiki/b"), QStringLiteral("<p>page b</p>"));
    // The construction base differs from the local site, so a link resolved against it would not
    // reach the site at all.
    ThtmlViewHelper helper(view_, QStringLiteral("https://elsewhere.example.com"), kMarkers);
    helper.loadPage(site_->page(QStringLiteral("a")), true);

    // ${SITE} becomes the local site's root for the absolute row.
    link.replace(QStringLiteral("${SITE}"), site_->site());
    helper.hotSpotClick(link);
    // The link is marked visited as written, before any resolution.
    QCOMPARE(view_.visited, QStringList{link});
    QCOMPARE(site_->server().lastRequest().path, path);
    QCOMPARE(view_.last(), found ? QStringLiteral("<p>page b</p>") : errorPage_);
    // The clicked page gets a history entry even when it fails.
    QCOMPARE(helper.history().size(), 2);
    QVERIFY(desktop_->opened.isEmpty());
    // Taking the failing row's unexpected request clears it, so the check in cleanup passes.
    if (!found)
        QCOMPARE(site_->server().takeUnexpectedRequests().size(), 1);
}

void TestHtmlViewHelper::failedFetchShowsTheErrorPageAndBackReturns()
{
    site_->servePage(QStringLiteral("a"), QStringLiteral("<p>page a</p>"));
    site_->serve(QStringLiteral("missing"), FakeReply::text(QStringLiteral("not here"), 404));
    ThtmlViewHelper helper(view_, site_->site(), kMarkers);
    helper.loadPage(site_->page(QStringLiteral("a")), true);

    helper.hotSpotClick(QStringLiteral("missing?do=export_xhtml"));
    // A 404 from the site shows the error page.
    QCOMPARE(view_.last(), errorPage_);
    // Current page and base stay on page a, yet the history gains the failed address at index 1,
    // so Back leaves the error page for a.
    QCOMPARE(helper.currentUrl(), site_->page(QStringLiteral("a")));
    QCOMPARE(helper.base(), site_->site());
    QCOMPARE(urls(helper.history()), (QStringList{site_->page(QStringLiteral("a")), site_->page(QStringLiteral("missing"))}));
    QCOMPARE(helper.historyIndex(), 1);

    helper.goBack();
    QCOMPARE(view_.last(), QStringLiteral("<p>page a</p>"));
    QCOMPARE(helper.historyIndex(), 0);
}

void TestHtmlViewHelper::missingErrorPageReachesTheCaller()
{
    // Without error.html the helper has nothing to show for the 500 below.
    QVERIFY(QFile::remove(install_->exeFile(QStringLiteral("error.html"))));
    site_->serve(QStringLiteral("missing"), FakeReply::text(QString(), 500));
    ThtmlViewHelper helper(view_, site_->site(), kMarkers);
    // The failure leaves loadPage as an AppError.
    QVERIFY_THROWS_EXCEPTION(AppError, helper.loadPage(site_->page(QStringLiteral("missing")), true));
    // Even though loadPage threw, nothing was shown and no override cursor was left set.
    QVERIFY(view_.shown.isEmpty());
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestHtmlViewHelper::pagesFollowRedirects()
{
    site_->servePage(QStringLiteral("a"), QStringLiteral("<p>page a</p>"));
    // The redirect points back at page a with the marker.
    site_->serve(QStringLiteral("moved"), FakeReply::redirectTo(QStringLiteral("/a?do=export_xhtml")));
    ThtmlViewHelper helper(view_, site_->site(), kMarkers);
    helper.loadPage(site_->page(QStringLiteral("moved")), true);
    QCOMPARE(view_.last(), QStringLiteral("<p>page a</p>"));
    // Page a was fetched once, through the redirect.
    QCOMPARE(site_->hits(QStringLiteral("a")), 1);
}

void TestHtmlViewHelper::imagesFromTheWebAndFromFiles()
{
    site_->serveImage(QStringLiteral("img/p.png"), "PNG-1");
    site_->serve(QStringLiteral("img/moved.png"), FakeReply::redirectTo(QStringLiteral("/img/p.png")));
    site_->serve(QStringLiteral("img/gone.png"), FakeReply::text(QString(), 404));
    ThtmlViewHelper helper(view_, site_->site(), kMarkers);

    // Three spellings of one image, rooted, with backslashes and as a full address, resolve to the
    // same path on the site.
    QCOMPARE(helper.imageRequest(QStringLiteral("/img/p.png")), std::optional<QByteArray>("PNG-1"));
    QCOMPARE(helper.imageRequest(QStringLiteral("img\\p.png")), std::optional<QByteArray>("PNG-1"));
    QCOMPARE(helper.imageRequest(site_->site() + QStringLiteral("/img/p.png")), std::optional<QByteArray>("PNG-1"));
    // Asked again, fetched again: the helper keeps nothing.
    QCOMPARE(site_->hits(QStringLiteral("img/p.png")), 3);
    // Images do not follow redirects; a failure is no image.
    QCOMPARE(helper.imageRequest(QStringLiteral("img/moved.png")), std::nullopt);
    // Still three: the redirect to p.png was not followed.
    QCOMPARE(site_->hits(QStringLiteral("img/p.png")), 3);
    // A 404 is likewise no image.
    QCOMPARE(helper.imageRequest(QStringLiteral("img/gone.png")), std::nullopt);
}

void TestHtmlViewHelper::localFileWinsOverAWebLookingSource()
{
    site_->serveImage(QStringLiteral("p.png"), "FROM-THE-WEB");
    // The same name exists beside the executable, on the site and in the folder made current
    // below.
    QVERIFY(install_->writeExeFile(QStringLiteral("p.png"), "FROM-THE-DISK"));
    // The folder the program was started from is no place for pictures: beside the executable is.
    QVERIFY(TempInstall::writeFile(install_->root() + QStringLiteral("p.png"), "FROM-THE-START-FOLDER"));
    const QString before = QDir::currentPath();
    // With the current folder at the install root, a lookup against the current folder would find
    // the start-folder file.
    QVERIFY(QDir::setCurrent(install_->root()));
    ThtmlViewHelper helper(view_, site_->site(), kMarkers);
    const std::optional<QByteArray> bytes = helper.imageRequest(QStringLiteral("p.png"));
    // Restored before any comparison, so a failing check cannot leave the current folder changed
    // for later tests.
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(bytes, std::optional<QByteArray>("FROM-THE-DISK"));
    // The local file answered and the site was never asked.
    QCOMPARE(site_->hits(QStringLiteral("p.png")), 0);
}

void TestHtmlViewHelper::localFilesOnlyBesideTheExecutable_data()
{
    QTest::addColumn<QString>("name"); // "${EXE}" the exe folder, "${ROOT}" the folder above it
    QTest::addColumn<bool>("shown"); // as a page when it names one, else as a picture

    // Only the first three rows are accepted: a .html or .png directly in the executable's folder,
    // by full path or by bare name. The rest are refused: system files, other folders, going up
    // with "..", subfolders, a symbolic link leading outside, and files beside it with other
    // extensions.
    QTest::newRow("a page beside the executable") << "${EXE}local.html" << true;
    QTest::newRow("the same by its name") << "local.html" << true;
    QTest::newRow("a picture beside the executable") << "${EXE}logo.png" << true;
    QTest::newRow("a file of the system") << "/etc/passwd" << false;
    QTest::newRow("a page elsewhere") << "${ROOT}outside.html" << false;
    QTest::newRow("up and out of the folder") << "${EXE}../outside.html" << false;
    QTest::newRow("up and out by name") << "../outside.html" << false;
    QTest::newRow("a page in a folder below it") << "${EXE}data/repo/page.html" << false;
    QTest::newRow("a picture in a folder below it") << "${EXE}members/face.png" << false;
    QTest::newRow("a link beside it to a page elsewhere") << "${EXE}link.html" << false;
    QTest::newRow("settings beside it") << "${EXE}duvarezi.ini" << false;
    QTest::newRow("captures beside it") << "${EXE}captures.txt" << false;
    QTest::newRow("a private key beside it") << "${EXE}members/shop_Ann.priv" << false;
}

void TestHtmlViewHelper::localFilesOnlyBesideTheExecutable()
{
    QFETCH(QString, name);
    QFETCH(bool, shown);
    const QByteArray content = "<p>LOCAL CONTENT</p>";
    // Every file exists with the same content, so a refusal comes from the rule and not from a
    // missing file.
    for (const char* file : {"local.html", "logo.png", "data/repo/page.html", "members/face.png", "duvarezi.ini",
                             "captures.txt", "members/shop_Ann.priv"})
        QVERIFY(install_->writeExeFile(QString::fromLatin1(file), content));
    QVERIFY(TempInstall::writeFile(install_->root() + QStringLiteral("outside.html"), content));
    // A symbolic link beside the executable to a page outside its folder.
    QVERIFY(QFile::link(install_->root() + QStringLiteral("outside.html"), install_->exeFile(QStringLiteral("link.html"))));
    name.replace(QStringLiteral("${EXE}"), install_->exeDir()).replace(QStringLiteral("${ROOT}"), install_->root());

    // The Info page's helper: no site, so nothing refused can reach the web either.
    ThtmlViewHelper helper(view_, QString(), kMarkers);
    // Each name is tried both as a page and as an image.
    helper.loadPage(name, true);
    const std::optional<QByteArray> image = helper.imageRequest(name);
    // Which kind a name is gets decided by its extension alone.
    const bool page = name.endsWith(QLatin1String(".html"));
    if (shown && page) {
        QCOMPARE(view_.shown, QStringList{QString::fromLatin1(content)});
        QCOMPARE(helper.currentUrl(), name);
    } else {
        // Refused like an unknown address: nothing shown, kept or opened.
        QVERIFY(view_.shown.isEmpty());
        QVERIFY(helper.history().isEmpty());
        QCOMPARE(helper.currentUrl(), QString());
    }
    // An accepted name yields bytes only as a picture; a .html accepted as a page is still no
    // image.
    QCOMPARE(image, shown && !page ? std::optional<QByteArray>(content) : std::nullopt);
    // A page's images, asked for together, are refused alike.
    QCOMPARE(helper.imageRequests({name}), QList<std::optional<QByteArray>>{image});
    QVERIFY(desktop_->opened.isEmpty());
    // No site was given, so nothing reached the server either way.
    QCOMPARE(site_->server().requestCount(), 0);
}

void TestHtmlViewHelper::imagesOfAPageInOneRequest()
{
    site_->serveImage(QStringLiteral("img/p.png"), "PNG-1");
    site_->serveImage(QStringLiteral("img/q.png"), "PNG-2");
    site_->serve(QStringLiteral("img/moved.png"), FakeReply::redirectTo(QStringLiteral("/img/p.png")));
    site_->serve(QStringLiteral("img/gone.png"), FakeReply::text(QString(), 404));
    const QString local = install_->exeFile(QStringLiteral("local.png"));
    QVERIFY(install_->writeExeFile(QStringLiteral("local.png"), "FROM-THE-DISK"));
    ThtmlViewHelper helper(view_, site_->site(), kMarkers);

    // Six sources in order: a 404, a rooted name, a local file by full path, a redirect, a full
    // address, and a backslash spelling of the rooted name.
    const QStringList sources{QStringLiteral("img/gone.png"), QStringLiteral("/img/p.png"), local,
                              QStringLiteral("img/moved.png"), site_->site() + QStringLiteral("/img/q.png"),
                              QStringLiteral("img\\p.png")};
    const QList<std::optional<QByteArray>> expected{std::nullopt, QByteArray("PNG-1"), QByteArray("FROM-THE-DISK"),
                                                    std::nullopt, QByteArray("PNG-2"), QByteArray("PNG-1")};
    // Answers line up with the sources position by position, each failure as nullopt, and
    // "/img/p.png" and "img\\p.png" share one request.
    QCOMPARE(helper.imageRequests(sources), expected);
    // One address, however the page writes it, is asked for once.
    QCOMPARE(site_->hits(QStringLiteral("img/p.png")), 1);
    // The redirect is asked for once and not followed, so p.png stays at one hit.
    QCOMPARE(site_->hits(QStringLiteral("img/moved.png")), 1);
    // An empty list gives an empty answer.
    QVERIFY(helper.imageRequests({}).isEmpty());
}

void TestHtmlViewHelper::imagesNotExpectedAreFetchedToo()
{
    site_->serveImage(QStringLiteral("img/expected.png"), "EXPECTED");
    site_->serveImage(QStringLiteral("img/both.png"), "BOTH");
    site_->serveImage(QStringLiteral("img/late.png"), "LATE");
    ThtmlViewHelper helper(view_, site_->site(), kMarkers);
    // Fetching starts for the expected sources; the returned PageImages is called later with the
    // names actually needed and answers in that order.
    const PageImages images = helper.startImageRequests({QStringLiteral("img/expected.png"), QStringLiteral("/img/both.png")});
    // both.png is named by a different spelling than it was expected by, and late.png was not
    // expected at all.
    const QList<std::optional<QByteArray>> named = images({QStringLiteral("img/both.png"), QStringLiteral("img/late.png")});
    QCOMPARE(named, (QList<std::optional<QByteArray>>{QByteArray("BOTH"), QByteArray("LATE")}));
    // Each asked for once: what was expected and not named after all, too.
    for (const char* path : {"img/expected.png", "img/both.png", "img/late.png"})
        QCOMPARE(site_->hits(QString::fromLatin1(path)), 1);
}

void TestHtmlViewHelper::linksWithoutMarkerGoToTheBrowserOnlyWhenSafe_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("opened"); // empty: nothing is opened
    // Web and mail links are opened by the desktop, recorded with a "url" prefix.
    QTest::newRow("web page") << "https://other.example.org/x" << "url https://other.example.org/x";
    QTest::newRow("mail") << "mailto:ann@example.com" << "url mailto:ann@example.com";
    // file, javascript and smb links are opened nowhere.
    QTest::newRow("local file address") << "file:///tmp/launch.desktop" << "";
    QTest::newRow("script") << "javascript:alert(1)" << "";
    QTest::newRow("share") << "smb://server/share" << "";
}

void TestHtmlViewHelper::linksWithoutMarkerGoToTheBrowserOnlyWhenSafe()
{
    QFETCH(QString, link);
    QFETCH(QString, opened);
    ThtmlViewHelper helper(view_, site_->site(), kMarkers);
    // None of these links carries the marker.
    helper.loadPage(link, true);
    QCOMPARE(desktop_->opened, opened.isEmpty() ? QStringList{} : QStringList{opened});
    // Whether opened or not, the helper keeps no history, shows nothing and asks the site nothing.
    QVERIFY(helper.history().isEmpty());
    QVERIFY(view_.shown.isEmpty());
    QCOMPARE(site_->server().requestCount(), 0);
}

void TestHtmlViewHelper::outsideLinkLeavesTheSiteAsItWas()
{
    site_->servePage(QStringLiteral("a"), QStringLiteral("<p>page a</p>"));
    site_->servePage(QStringLiteral("b"), QStringLiteral("<p>page b</p>"));
    ThtmlViewHelper helper(view_, site_->site(), kMarkers);
    helper.loadPage(site_->page(QStringLiteral("a")), true);

    helper.hotSpotClick(QStringLiteral("https://other.example.org/x"));
    // The outside link went to the desktop.
    QCOMPARE(desktop_->opened, QStringList{QStringLiteral("url https://other.example.org/x")});
    // Base, current page and the single history entry are unchanged.
    QCOMPARE(helper.base(), site_->site());
    QCOMPARE(helper.currentUrl(), site_->page(QStringLiteral("a")));
    QCOMPARE(helper.history().size(), 1);
    // The next relative link is still one of the page shown.
    helper.hotSpotClick(QStringLiteral("b?do=export_xhtml"));
    // Page b comes from the local site, the base kept from before the outside link.
    QCOMPARE(view_.last(), QStringLiteral("<p>page b</p>"));
}

void TestHtmlViewHelper::anchorLinkScrollsWithoutHistory()
{
    site_->servePage(QStringLiteral("a"), QStringLiteral("<p>page a</p>"));
    ThtmlViewHelper helper(view_, site_->site(), kMarkers);
    helper.loadPage(site_->page(QStringLiteral("a")), true);
    // A link with only a fragment scrolls to that anchor, passed without the "#".
    helper.hotSpotClick(QStringLiteral("#section_two"));
    QCOMPARE(view_.anchors, QStringList{QStringLiteral("section_two")});
    // The page is not shown again, no history entry is added, nothing is opened, and page a was
    // fetched only once.
    QCOMPARE(view_.shown.size(), 1);
    QCOMPARE(helper.history().size(), 1);
    QVERIFY(desktop_->opened.isEmpty());
    QCOMPARE(site_->hits(QStringLiteral("a")), 1);
}

void TestHtmlViewHelper::stalledServerGivesTheErrorPageWithinTheTimeOut()
{
    site_->serve(QStringLiteral("slow"), FakeReply::hanging());
    // A 300 ms time-out against a reply that never comes.
    serviceClient().setTimeoutMs(300);
    ThtmlViewHelper helper(view_, site_->site(), kMarkers);
    QElapsedTimer timer;
    timer.start();
    helper.loadPage(site_->page(QStringLiteral("slow")), true);
    // Ten seconds leaves wide room over the time-out on a busy machine while still catching a load
    // that waits far past it; the message shows the time taken.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    // The stalled page ends as the error page.
    QCOMPARE(view_.last(), errorPage_);
    // An image of a stalled site costs the same one wait.
    QCOMPARE(helper.imageRequest(QStringLiteral("slow/p.png")), std::nullopt);
    // The held request is let go before cleanup checks the server.
    site_->server().releaseHanging();
}

void TestHtmlViewHelper::tricklingPageGivesTheErrorPage()
{
    // Every byte comes well within the time-out; the page as a whole does not.
    site_->serve(QStringLiteral("slow"), FakeReply::text(QStringLiteral("<p>") + QString(60, QLatin1Char('x'))).trickled(2, 100));
    serviceClient().setTimeoutMs(300);
    ThtmlViewHelper helper(view_, site_->site(), kMarkers);
    helper.loadPage(site_->page(QStringLiteral("slow")), true);
    // Only the error page was shown, never part of the trickled text.
    QCOMPARE(view_.shown, QStringList{errorPage_});
    // The failed page still has its history entry.
    QCOMPARE(helper.history().size(), 1);
}

// QTEST_MAIN supplies main() and the application object for the test.
QTEST_MAIN(TestHtmlViewHelper)
#include "tst_htmlviewhelper.moc"
