// The viewer widget with its helper: images fetched once before a page shows (never while it
// paints), links handed on as the page writes them, visited links.
#include "core/ServiceClient.h"
#include "tests/support/TempInstall.h"
#include "tests/tools/HelpSite.h"
#include "tools/HtmlView.h"
#include "tools/ThtmlViewHelper.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>

namespace {

// Links carrying one of these markers are the ones the helper fetches from the site as pages;
// every helper in this file gets the same list.
const QStringList kMarkers{QStringLiteral("?do=export_xhtml")};

// The fragment of the first anchor to `href` on the page shown; invalid when there is none.
QTextFragment anchorFragment(const QTextDocument& page, const QString& href)
{
    // Blocks, then their fragments, are walked in document order, so with several anchors to the
    // same href the earliest wins; the href is compared as the document stores it, after entities
    // are decoded, so "&amp;" must be looked up as "&".
    for (QTextBlock block = page.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorHref() == href)
                return it.fragment();
    // A default QTextFragment is invalid, which is what callers test with isValid().
    return QTextFragment();
}

// The middle of the anchor's text, in the viewport's coordinates.
QPoint anchorPoint(HtmlView& view, const QString& href)
{
    const QTextFragment fragment = anchorFragment(*view.document(), href);
    // A negative point lets the caller's x() >= 0 check fail the test plainly instead of clicking
    // somewhere arbitrary.
    if (!fragment.isValid())
        return QPoint(-1, -1);
    QTextCursor cursor(view.document());
    // Aiming at the middle character keeps the click inside the link text: a fragment at position
    // 7 with length 13 puts the cursor at 13, away from the edges it shares with the plain text
    // around it.
    cursor.setPosition(fragment.position() + fragment.length() / 2);
    // cursorRect is in viewport coordinates, matching the widget that QTest::mouseClick is sent
    // to.
    return view.cursorRect(cursor).center();
}

} // namespace

// Each test starts from a fresh install, help site and shown view made in init and torn down in
// cleanup, so no hit counts or visited links carry over between tests or data rows.
class TestHtmlView : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void imagesAreFetchedOnceBeforeThePageShows();
    void inlineImagesAreNotAskedFor();
    void everyImageNamedIsFetchedOnce_data();
    void everyImageNamedIsFetchedOnce();
    void imagesOfAPageAreFetchedTogether();
    void imagesNotInByTheDeadlineShowAsMissing();
    void pagesReplacedAreFreed();
    void clickedLinksArriveAsThePageWritesThem_data();
    void clickedLinksArriveAsThePageWritesThem();
    void visitedLinksShowAsVisited();

private:
    std::unique_ptr<TempInstall> install_;
    std::unique_ptr<HelpSite> site_;
    std::unique_ptr<HtmlView> view_;
};

void TestHtmlView::init()
{
    install_ = std::make_unique<TempInstall>();
    // A failed QVERIFY in init fails the current test before its body runs, so a broken install or
    // site never produces a misleading result.
    QVERIFY2(install_->isValid(), qPrintable(install_->errorString()));
    site_ = std::make_unique<HelpSite>();
    QVERIFY(site_->isListening());
    view_ = std::make_unique<HtmlView>();
    // A fixed size and a really exposed window give the layout that cursorRect, mouse clicks and
    // grab() depend on.
    view_->resize(400, 300);
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
}

void TestHtmlView::cleanup()
{
    // Several tests shorten the time-out of the shared serviceClient(); restoring it here keeps
    // that from leaking into the next test.
    serviceClient().setTimeoutMs(ServiceClient::defaultTimeoutMs);
    // Torn down in the reverse of init's order: the view first, then the site once its requests
    // are checked, then the install.
    view_.reset();
    if (site_)
        VERIFY_NO_UNEXPECTED_REQUESTS(site_->server());
    site_.reset();
    install_.reset();
}

void TestHtmlView::imagesAreFetchedOnceBeforeThePageShows()
{
    // Three img tags name two images: p.png twice by a rooted path, once of them inside a table,
    // and gone.png by a relative one.
    site_->servePage(QStringLiteral("a"), QStringLiteral("<p>Pictures</p><img src=\"/img/p.png\"><img src=\"img/gone.png\">"
                                                         "<table><tr><td><img src=\"/img/p.png\"></td></tr></table>"));
    site_->serveImage(QStringLiteral("img/p.png"), HelpSite::png(QSize(4, 3)));
    site_->serve(QStringLiteral("img/gone.png"), FakeReply::text(QString(), 404));
    ThtmlViewHelper helper(*view_, QString(), kMarkers);
    helper.loadPage(site_->page(QStringLiteral("a")), true);

    QVERIFY(view_->toPlainText().contains(QLatin1String("Pictures")));
    // Named twice, fetched once: repeated sources on one page collapse into a single request.
    QCOMPARE(site_->hits(QStringLiteral("img/p.png")), 1);
    QCOMPARE(site_->hits(QStringLiteral("img/gone.png")), 1);
    // The document keys the resource by the source as the page writes it, "/img/p.png", not by the
    // path on the site.
    const QImage shown = view_->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("/img/p.png"))).value<QImage>();
    QCOMPARE(shown.size(), QSize(4, 3));
    // Checking a pixel shows the bytes were decoded into the image, not only that something of the
    // right size was stored.
    QCOMPARE(shown.pixelColor(0, 0), QColor(Qt::red));

    // Painting, also at other sizes, asks the site for nothing, not even for the failed image.
    for (const QSize size : {QSize(300, 200), QSize(500, 400), QSize(400, 300)}) {
        // Each resize lays the document out again and grab() forces a full paint, both moments at
        // which a document could ask for its images.
        view_->resize(size);
        (void)view_->grab();
    }
    QCOMPARE(site_->hits(QStringLiteral("img/p.png")), 1);
    QCOMPARE(site_->hits(QStringLiteral("img/gone.png")), 1);

    // The next page asks again.
    helper.loadPage(site_->page(QStringLiteral("a")), true);
    // A second load fetches p.png again, so nothing is cached between pages.
    QCOMPARE(site_->hits(QStringLiteral("img/p.png")), 2);
}

void TestHtmlView::inlineImagesAreNotAskedFor()
{
    QStringList expected;
    QStringList asked;
    // The image source works in two stages: it gets the sources the page names and returns a
    // function that is later called with the names the document actually needs, answering one
    // optional per name.
    view_->setImageSource([&](const QStringList& sources) {
        expected = sources;
        return [&asked](const QStringList& named) {
            asked = named;
            // A list of named.size() empty optionals answers every name as missing.
            return QList<std::optional<QByteArray>>(named.size());
        };
    });
    // A data: URL built from a real PNG carries its own bytes, so the document can show it without
    // asking anyone.
    const QString inline_ = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(HelpSite::png(QSize(2, 2)).toBase64());
    view_->showHtml(QStringLiteral("<img src=\"%1\"><img src=\"x.png\">").arg(inline_));
    // Both stages see only x.png: the data: source is left out of what is expected and of what is
    // asked for.
    QCOMPARE(expected, QStringList{QStringLiteral("x.png")});
    QCOMPARE(asked, QStringList{QStringLiteral("x.png")});
    // Cleared before returning, because the installed lambdas capture this test's locals by
    // reference.
    view_->setImageSource({});
}

void TestHtmlView::everyImageNamedIsFetchedOnce_data()
{
    QTest::addColumn<QString>("html");     // "%1" stands for the site
    QTest::addColumn<QString>("fetched");  // the image's path on the site
    QTest::addColumn<QString>("source");   // the name the document gives it
    QTest::newRow("double quotes") << "<p>x<img alt=\"a\" src=\"/img/a.png\"></p>" << "img/a.png" << "/img/a.png";
    QTest::newRow("single quotes, capitals") << "<P>x<IMG SRC='img/b.png'></P>" << "img/b.png" << "img/b.png";
    QTest::newRow("no quotes") << "<p>x<img src=img/c.png width=3></p>" << "img/c.png" << "img/c.png";
    // Named and numeric character references are decoded: "&amp;" and "&#38;" become "&", and
    // "&#x33;" becomes "3". The site counts hits by path, so the query is not part of fetched.
    QTest::newRow("entities") << "<p>x<img src=\"img/d.png?w=1&amp;h=2&#38;c=&#x33;&ge;\"></p>" << "img/d.png"
                              << "img/d.png?w=1&h=2&c=3\u2265";
    QTest::newRow("line break in the tag") << "<p>x<img\n  src=\"/img/e.png\"\n></p>" << "img/e.png" << "/img/e.png";
    // A ">" inside a quoted attribute value must not end the tag before src is reached.
    QTest::newRow("'>' before the source") << "<p>x<img alt=\"a > b\" src=\"/img/f.png\"></p>" << "img/f.png" << "/img/f.png";
    // A full address on the site itself; "%1" is replaced in both the page and the expected
    // resource name.
    QTest::newRow("whole address") << "<p>x<img src=\"%1/img/g.png\"></p>" << "img/g.png" << "%1/img/g.png";
}

void TestHtmlView::everyImageNamedIsFetchedOnce()
{
    QFETCH(QString, html);
    QFETCH(QString, fetched);
    QFETCH(QString, source);
    site_->serveImage(fetched, HelpSite::png(QSize(6, 5)));
    // commented.png is served so that a request for it would be counted, not rejected, which lets
    // the zero-hit check show that an img inside an HTML comment is ignored.
    site_->serveImage(QStringLiteral("img/commented.png"), HelpSite::png(QSize(6, 5)));
    site_->servePage(QStringLiteral("p"), QString(html).replace(QLatin1String("%1"), site_->site())
                                              + QStringLiteral("<!-- <img src=\"/img/commented.png\"> -->"));
    ThtmlViewHelper helper(*view_, QString(), kMarkers);
    helper.loadPage(site_->page(QStringLiteral("p")), true);

    QCOMPARE(site_->hits(fetched), 1);
    QCOMPARE(site_->hits(QStringLiteral("img/commented.png")), 0);
    // The resource is looked up under the decoded source, with the site substituted as in the
    // page.
    const QUrl name(QString(source).replace(QLatin1String("%1"), site_->site()));
    const QImage shown = view_->document()->resource(QTextDocument::ImageResource, name).value<QImage>();
    QCOMPARE(shown.size(), QSize(6, 5));
}

void TestHtmlView::imagesOfAPageAreFetchedTogether()
{
    // Each image is answered only once all three are being asked for at the same time.
    const QStringList names{QStringLiteral("img/a.png"), QStringLiteral("img/b.png"), QStringLiteral("img/c.png")};
    QString html = QStringLiteral("<p>Three pictures</p>");
    for (const QString& name : names) {
        // Hanging replies hold each request open until they are released.
        site_->serve(name, FakeReply::hanging());
        html += QStringLiteral("<img src=\"%1\">").arg(name);
    }
    site_->servePage(QStringLiteral("three"), html);
    // Five seconds outlasts the polling below, so the held requests are still open when all three
    // have arrived.
    serviceClient().setTimeoutMs(5000);
    QTimer answer;
    // Polling every 5 ms, the timer answers only once three requests are held at the same moment;
    // a helper fetching one image after another would never reach three, its images would time
    // out, and the size check would fail.
    QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
        if (site_->server().hangingCount() == int(names.size())) {
            answer.stop();
            // One PNG answers every held request, which is why each image must come out 5 by 7.
            site_->server().releaseHanging(FakeReply::bytes(HelpSite::png(QSize(5, 7))));
        }
    });
    answer.start(5);
    ThtmlViewHelper helper(*view_, site_->site(), kMarkers);
    helper.loadPage(site_->page(QStringLiteral("three")), true);

    QVERIFY(view_->toPlainText().contains(QLatin1String("Three pictures")));
    for (const QString& name : names) {
        QCOMPARE(site_->hits(name), 1);
        const QImage shown = view_->document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
        QCOMPARE(shown.size(), QSize(5, 7));
    }
}

void TestHtmlView::imagesNotInByTheDeadlineShowAsMissing()
{
    site_->serveImage(QStringLiteral("img/quick.png"), HelpSite::png(QSize(4, 3)));
    site_->serve(QStringLiteral("img/held.png"), FakeReply::hanging());
    site_->serve(QStringLiteral("img/slow.png"), FakeReply::bytes(HelpSite::png(QSize(9, 9))).trickled(1, 60));
    site_->servePage(QStringLiteral("mixed"), QStringLiteral("<p>Some came</p><img src=\"img/held.png\">"
                                                             "<img src=\"img/slow.png\"><img src=\"img/quick.png\">"));
    // Time enough for what answers at once on a busy machine; the trickle needs twice as long.
    serviceClient().setTimeoutMs(2000);
    ThtmlViewHelper helper(*view_, site_->site(), kMarkers);
    helper.loadPage(site_->page(QStringLiteral("mixed")), true);

    QVERIFY(view_->toPlainText().contains(QLatin1String("Some came")));
    const auto shown = [this](const char* name) {
        return view_->document()->resource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(name))).value<QImage>();
    };
    QCOMPARE(shown("img/quick.png").size(), QSize(4, 3));
    // Missing: a transparent pixel, which the document does not ask for again.
    for (const char* name : {"img/held.png", "img/slow.png"}) {
        QCOMPARE(shown(name).size(), QSize(1, 1));
        QCOMPARE(shown(name).pixelColor(0, 0).alpha(), 0);
    }
    // The held request is let go so the server has nothing open when cleanup checks it.
    site_->server().releaseHanging();
}

void TestHtmlView::pagesReplacedAreFreed()
{
    site_->serveImage(QStringLiteral("img/p.png"), HelpSite::png(QSize(4, 3)));
    site_->servePage(QStringLiteral("a"), QStringLiteral("<p>Page with a picture</p><img src=\"img/p.png\">"));
    ThtmlViewHelper helper(*view_, site_->site(), kMarkers);
    helper.loadPage(site_->page(QStringLiteral("a")), true);
    // The QPointer becomes null once the document it watches is deleted.
    const QPointer<QTextDocument> first = view_->document();
    // Baseline count of documents the view owns with one page shown.
    const qsizetype live = view_->findChildren<QTextDocument*>().size();

    helper.loadPage(site_->page(QStringLiteral("a")), true);
    // The second load deleted the first page's document.
    QVERIFY(first.isNull());
    // A thousand pages in a row: if each left its document behind, the count below would grow by
    // up to a thousand.
    for (int i = 0; i < 1000; ++i)
        view_->showHtml(QStringLiteral("<p>Page %1</p>").arg(i));
    QVERIFY(view_->toPlainText().contains(QLatin1String("Page 999")));
    QCOMPARE(view_->findChildren<QTextDocument*>().size(), live);
    // Resizing and painting afterwards check that the view still lays out and paints with the old
    // documents gone.
    view_->resize(300, 200);
    (void)view_->grab();
}

void TestHtmlView::clickedLinksArriveAsThePageWritesThem_data()
{
    QTest::addColumn<QString>("written"); // as the HTML source has it
    QTest::addColumn<QString>("link");    // what the handler gets
    // Scheme and host keep their capitals: the viewer does not normalise the address.
    QTest::newRow("scheme in capitals") << "HTTP://Help.Example.com/b?do=export_xhtml" << "HTTP://Help.Example.com/b?do=export_xhtml";
    // Backslashes stay as written here; turning them into slashes is left to the helper's resolve.
    QTest::newRow("backslashes") << "wiki\\b?do=export_xhtml" << "wiki\\b?do=export_xhtml";
    // A fragment-only link is handed on too, not scrolled to by the viewer.
    QTest::newRow("anchor") << "#sec" << "#sec";
    QTest::newRow("entity and blank") << "a b?x=1&amp;y=\xC3\xA9" << "a b?x=1&y=\xC3\xA9";
}

void TestHtmlView::clickedLinksArriveAsThePageWritesThem()
{
    QFETCH(QString, written);
    QFETCH(QString, link);
    view_->showHtml(QStringLiteral("<p>Before <a href=\"%1\">the link text</a> after</p>").arg(written));
    // The spy is made after showHtml so that it counts only the click.
    QSignalSpy clicked(view_.get(), &HtmlView::linkClicked);
    // The anchor is found by the decoded link, which is the href the document stores.
    const QPoint at = anchorPoint(*view_, link);
    QVERIFY(at.x() >= 0);
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.at(0).at(0).toString(), link);
    // Nothing was followed by the viewer itself.
    QVERIFY(view_->toPlainText().contains(QLatin1String("the link text")));
}

void TestHtmlView::visitedLinksShowAsVisited()
{
    const QString page = QStringLiteral("<a href=\"one.html\">one</a> <a href=\"two.html\">two</a> <a href=\"three.html\">three</a>");
    view_->showHtml(page);
    const auto colourOf = [this](const QString& href) {
        return anchorFragment(*view_->document(), href).charFormat().foreground().color();
    };
    // two.html is not marked at this point, so its colour is the plain link colour to compare
    // against.
    const QColor unvisited = colourOf(QStringLiteral("two.html"));
    view_->markVisited(QStringLiteral("one.html"));
    // Marking restyles the page already shown at once and leaves the other links alone.
    QCOMPARE(colourOf(QStringLiteral("one.html")), QColor(Qt::cyan));
    QCOMPARE(colourOf(QStringLiteral("two.html")), unvisited);

    // Remembered for the next page; beyond the limit the oldest is forgotten.
    view_->setVisitedLimit(2);
    view_->markVisited(QStringLiteral("two.html"));
    view_->markVisited(QStringLiteral("three.html"));
    // Showing the page again proves the list outlives the page it was marked on.
    view_->showHtml(page);
    QVERIFY(!view_->isVisited(QStringLiteral("one.html")));
    QCOMPARE(colourOf(QStringLiteral("one.html")), unvisited);
    QCOMPARE(colourOf(QStringLiteral("two.html")), QColor(Qt::cyan));
    QCOMPARE(colourOf(QStringLiteral("three.html")), QColor(Qt::cyan));
}

// QTEST_MAIN supplies main() and the application object the widget needs.
QTEST_MAIN(TestHtmlView)
#include "tst_htmlview.moc"
