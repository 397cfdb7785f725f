// The help viewer window over a fake host and a local help site: the addresses it hands to the
// browser, its controls, Ctrl+C, reload and the history menu.
#include "core/ServiceClient.h"
#include "tests/support/RecordingDesktop.h"
#include "tests/support/TempInstall.h"
#include "tests/tools/HelpSite.h"
#include "tools/HelpAddresses.h"
#include "tools/HtmlView.h"
#include "tools/TForm6.h"
#include "tools/ThtmlViewHelper.h"
#include "widgets/WindowHelp.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

namespace {

// Stands in for the main program. It gives the two help sites and the language, and counts each
// request to repaint the main window.
class FakeHost final : public HelpViewerHost {
public:
    QString helpSite() const override { return site; }
    QString saasHelpSite() const override { return saasSite; }
    QString trLanguage() const override { return language; }
    void repaintMainWindow() override { ++repaints; }

    QString site;
    // The second site and "de" are the defaults that the translation rows expect. Tests that need
    // another value change it before makeWindow.
    QString saasSite = QStringLiteral("https://saas.example.net/");
    QString language = QStringLiteral("de");
    int repaints = 0;
};

} // namespace

class TestHelpViewer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void searchAddress_data();
    void searchAddress();
    void translatedAddress_data();
    void translatedAddress();

    void windowAsDesigned();
    void translateButtonHiddenOnlyForEnglish_data();
    void translateButtonHiddenOnlyForEnglish();
    void showsAServedPageWithItsImage();
    void slowSiteShowsWhatCameByTheDeadline();
    void copyHidesTheWindowThenCopies();
    void reloadOfAFailingPageShowsTheErrorPage();
    void backForwardAndLinks();
    void searchGoesToTheBrowser();
    void openInBrowserAndTranslate();
    void closingOnlyHides();

private:
    void makeWindow();

    std::unique_ptr<TempInstall> install_;
    std::unique_ptr<HelpSite> site_;
    std::unique_ptr<RecordingDesktop> desktop_;
    FakeHost host_;
    std::unique_ptr<TForm6> window_;
};

void TestHelpViewer::init()
{
    install_ = std::make_unique<TempInstall>();
    QVERIFY2(install_->isValid(), qPrintable(install_->errorString()));
    site_ = std::make_unique<HelpSite>();
    QVERIFY(site_->isListening());
    desktop_ = std::make_unique<RecordingDesktop>();
    // A fresh FakeHost is assigned so that the repaint count and any changed language or site do
    // not carry over between tests. host_ is a member, not a pointer.
    host_ = FakeHost();
    // The local site gets a trailing slash, the same form the help site settings use.
    // viewHelper().base() is then expected without it.
    host_.site = site_->site() + QLatin1Char('/');
}

// Kept apart from init so a test can change the host, for example the language, before the window
// reads it on construction.
void TestHelpViewer::makeWindow()
{
    window_ = std::make_unique<TForm6>(host_);
}

void TestHelpViewer::cleanup()
{
    // The timeout is shared by the whole client and slowSiteShowsWhatCameByTheDeadline lowers it.
    // It is put back first so later tests get the default.
    serviceClient().setTimeoutMs(ServiceClient::defaultTimeoutMs);
    window_.reset();
    desktop_.reset();
    // site_ is null if init stopped before creating it. Otherwise any request the test did not set
    // up fails here, before the server is destroyed.
    if (site_)
        VERIFY_NO_UNEXPECTED_REQUESTS(site_->server());
    site_.reset();
    install_.reset();
}

void TestHelpViewer::searchAddress_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("query");
    // Blanks become "+" and every character that has a meaning in a query, such as "&", "#", "%",
    // "=", "+" and "?", is percent-encoded. So "a&b" arrives as "a%26b".
    QTest::newRow("two words") << "git push" << "git+push";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks kept") << " pull " << "+pull+";
    QTest::newRow("query characters stay words") << "a&b #c%d=e+f?" << "a%26b+%23c%25d%3De%2Bf%3F";
    // Non-ASCII text is encoded as UTF-8, with each byte written as %XX.
    QTest::newRow("not ASCII") << "\xC3\xA9t\xC3\xA9" << "%C3%A9t%C3%A9";
    QTest::newRow("marker stays a word") << "?do=export_xhtml" << "%3Fdo%3Dexport_xhtml";
}

void TestHelpViewer::searchAddress()
{
    QFETCH(QString, words);
    QFETCH(QString, query);
    QCOMPARE(helpSearchUrl(QStringLiteral("https://help.example.com/"), words),
             QStringLiteral("https://help.example.com/?do=search&q=") + query);
}

// The page's host has its dots replaced by dashes and is joined to the proxy domain. The export
// marker is replaced by the source and target language parameters.
void TestHelpViewer::translatedAddress_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("translated");
    QTest::newRow("page of the help site") << "https://help.example.com/gitpush?do=export_xhtml"
                                           << "https://help-example-com.translate.goog/gitpush?_x_tr_sl=auto&_x_tr_tl=de";
    QTest::newRow("page of the second site") << "https://saas.example.net/boards?do=export_xhtml"
                                             << "https://saas-example-net.translate.goog/boards?_x_tr_sl=auto&_x_tr_tl=de";
    // A page from neither help site goes through the proxy host made from the second site, and its
    // own host ends up in the path after extra slashes.
    QTest::newRow("page of another site") << "https://other.example.org/x?do=export_xhtml"
                                          << "https://saas-example-net.translate.goog///other.example.org/x?_x_tr_sl=auto&_x_tr_tl=de";
}

void TestHelpViewer::translatedAddress()
{
    QFETCH(QString, current);
    QFETCH(QString, translated);
    QCOMPARE(translatedPageUrl(current, QStringLiteral("https://help.example.com/"), QStringLiteral("https://saas.example.net/"),
                               QStringLiteral("de"), QString::fromUtf16(kTranslationProxyDomain)),
             translated);
    // browserPageUrl drops the export marker in every row, so the browser gets the normal page and
    // not the bare export.
    QCOMPARE(browserPageUrl(current).contains(QLatin1String("export_xhtml")), false);
}

void TestHelpViewer::windowAsDesigned()
{
    makeWindow();
    // Form6 is a global that points at the live window while it exists. Resetting window_ below
    // must clear it.
    QCOMPARE(Form6, window_.get());
    QCOMPARE(window_->windowTitle(), QStringLiteral("Help"));
    QVERIFY(window_->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(window_->searchBtn->text(), QStringLiteral("Search"));
    QCOMPARE(window_->opBrowser->text(), QStringLiteral("Open in browser"));
    QCOMPARE(window_->HtmlViewer1->document()->defaultFont().family(), QStringLiteral("sans-serif"));
    QCOMPARE(window_->HtmlViewer1->document()->defaultFont().pointSize(), 10);
    QCOMPARE(window_->BrowserMenu_B->actions(), (QList<QAction*>{window_->goBack, window_->goForward, window_->MenuItem1}));
    // Before any page is shown, the base is the default help address without a trailing slash.
    QCOMPARE(window_->viewHelper().base(), QStringLiteral("https://help.example.com"));
    // F1 there opens the topic the main window follows.
    QCOMPARE(helpWindowTopic(window_.get()), std::optional<QString>(QString()));
    window_.reset();
    QVERIFY(!Form6);
}

void TestHelpViewer::translateButtonHiddenOnlyForEnglish_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("shown");
    QTest::newRow("en") << "en" << false;
    // The check is case-sensitive: only exactly "en" hides the translate button, and "EN" shows
    // it.
    QTest::newRow("EN") << "EN" << true;
    QTest::newRow("de") << "de" << true;
}

void TestHelpViewer::translateButtonHiddenOnlyForEnglish()
{
    QFETCH(QString, language);
    QFETCH(bool, shown);
    host_.language = language;
    makeWindow();
    QCOMPARE(!window_->translator->isHidden(), shown);
}

void TestHelpViewer::showsAServedPageWithItsImage()
{
    site_->servePage(QStringLiteral("gitpush"), QStringLiteral("<h2>Pushing</h2><p><img src=\"/img/push.png\"> Push your work.</p>"));
    site_->serveImage(QStringLiteral("img/push.png"), HelpSite::png(QSize(16, 8), Qt::blue));
    makeWindow();
    window_->showPage(site_->page(QStringLiteral("gitpush")));

    // Both the text and the image prove that the page was fetched from the local site and that the
    // image at an absolute path on that site was loaded too.
    QVERIFY(window_->HtmlViewer1->toPlainText().contains(QLatin1String("Push your work.")));
    const QImage image = window_->HtmlViewer1->document()
                             ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("/img/push.png")))
                             .value<QImage>();
    QCOMPARE(image.size(), QSize(16, 8));
    QCOMPARE(window_->viewHelper().currentUrl(), site_->page(QStringLiteral("gitpush")));
    // After a page is shown, the base follows the site it came from and no longer the default help
    // address.
    QCOMPARE(window_->viewHelper().base(), site_->site());
}

void TestHelpViewer::slowSiteShowsWhatCameByTheDeadline()
{
    // Time enough for what answers at once on a busy machine; the trickle needs twice as long.
    serviceClient().setTimeoutMs(2000);
    // The body is "<p>" plus 77 characters, 80 bytes in all. Sent one byte per 50 ms, that takes
    // 4000 ms, so it cannot finish within the 2000 ms timeout.
    site_->serve(QStringLiteral("slow"), FakeReply::text(QStringLiteral("<p>") + QString(77, QLatin1Char('x'))).trickled(1, 50));
    QString pictures = QStringLiteral("<h2>Pictures</h2><img src=\"/img/push.png\">");
    for (const QString& held : {QStringLiteral("img/a.png"), QStringLiteral("img/b.png"), QStringLiteral("img/c.png")}) {
        // These three images never answer. The page must still appear once the deadline passes.
        site_->serve(held, FakeReply::hanging());
        pictures += QStringLiteral("<img src=\"%1\">").arg(held);
    }
    site_->servePage(QStringLiteral("pictures"), pictures);
    site_->serveImage(QStringLiteral("img/push.png"), HelpSite::png(QSize(16, 8), Qt::blue));
    makeWindow();

    window_->showPage(site_->page(QStringLiteral("slow")));
    QVERIFY(window_->HtmlViewer1->toPlainText().contains(QLatin1String("This page could not be loaded")));

    window_->showPage(site_->page(QStringLiteral("pictures")));
    QVERIFY(window_->HtmlViewer1->toPlainText().contains(QLatin1String("Pictures")));
    const auto image = [this](const QString& name) {
        return window_->HtmlViewer1->document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
    };
    QCOMPARE(image(QStringLiteral("/img/push.png")).size(), QSize(16, 8));
    for (const QString& held : {QStringLiteral("img/a.png"), QStringLiteral("img/b.png"), QStringLiteral("img/c.png")}) {
        // Each held image was asked for only once, with no retries, and is replaced by a 1x1
        // placeholder.
        QCOMPARE(site_->hits(held), 1);
        QCOMPARE(image(held).size(), QSize(1, 1));
    }
    // The failed slow page still takes a history entry, so two pages give two entries.
    QCOMPARE(window_->viewHelper().history().size(), 2);
    // The hanging replies are released so the server can shut down in cleanup.
    site_->server().releaseHanging();
}

void TestHelpViewer::copyHidesTheWindowThenCopies()
{
    site_->servePage(QStringLiteral("a"), QStringLiteral("<p>Alpha beta gamma</p>"));
    makeWindow();
    window_->showPage(site_->page(QStringLiteral("a")));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // The clipboard gets a known value first so the test can see that Ctrl+C really replaced it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    QTextCursor cursor(window_->HtmlViewer1->document());
    // In "Alpha beta gamma", positions 6 to 10 cover "beta".
    cursor.setPosition(6);
    cursor.setPosition(10, QTextCursor::KeepAnchor);
    window_->HtmlViewer1->setTextCursor(cursor);
    window_->HtmlViewer1->setFocus();
    QTest::keyClick(window_->HtmlViewer1, Qt::Key_C, Qt::ControlModifier);

    // Ctrl+C hides the window, puts the selection on the clipboard and asks the host for exactly
    // one repaint of the main window.
    QVERIFY(!window_->isVisible());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("beta"));
    QCOMPARE(host_.repaints, 1);
}

void TestHelpViewer::reloadOfAFailingPageShowsTheErrorPage()
{
    site_->servePage(QStringLiteral("a"), QStringLiteral("<p>Alpha</p>"));
    makeWindow();
    window_->showPage(site_->page(QStringLiteral("a")));
    // The same page now answers with status 500, so only the reload meets the failure.
    site_->serve(QStringLiteral("a"), FakeReply::text(QStringLiteral("broken"), 500));

    // MenuItem1 is the third history menu action. It fetches the current page again, which brings
    // hits to 2.
    window_->MenuItem1->trigger();
    QCOMPARE(site_->hits(QStringLiteral("a")), 2);
    QVERIFY(window_->HtmlViewer1->toPlainText().contains(QLatin1String("This page could not be loaded")));
    // The error page replaces the view but adds no history entry and keeps the current address.
    QCOMPARE(window_->viewHelper().history().size(), 1);
    QCOMPARE(window_->viewHelper().historyIndex(), 0);
    QCOMPARE(window_->viewHelper().currentUrl(), site_->page(QStringLiteral("a")));
}

void TestHelpViewer::backForwardAndLinks()
{
    site_->servePage(QStringLiteral("a"), QStringLiteral("<p>Page A <a href=\"b?do=export_xhtml\">to b</a></p>"));
    site_->servePage(QStringLiteral("b"), QStringLiteral("<p>Page B</p>"));
    makeWindow();
    window_->showPage(site_->page(QStringLiteral("a")));
    // The link is relative, so it is resolved against the current page. The link is then marked as
    // visited.
    emit window_->HtmlViewer1->linkClicked(QStringLiteral("b?do=export_xhtml"));
    QVERIFY(window_->HtmlViewer1->toPlainText().contains(QLatin1String("Page B")));
    QVERIFY(window_->HtmlViewer1->isVisited(QStringLiteral("b?do=export_xhtml")));

    window_->goBack->trigger();
    QVERIFY(window_->HtmlViewer1->toPlainText().contains(QLatin1String("Page A")));
    window_->goForward->trigger();
    QVERIFY(window_->HtmlViewer1->toPlainText().contains(QLatin1String("Page B")));
    // Back and forward move within the two entries without adding any.
    QCOMPARE(window_->viewHelper().history().size(), 2);
}

void TestHelpViewer::searchGoesToTheBrowser()
{
    site_->servePage(QStringLiteral("a"), QStringLiteral("<p>Page A</p>"));
    makeWindow();
    window_->showPage(site_->page(QStringLiteral("a")));
    window_->searchField->setText(QStringLiteral("git push"));
    QTest::keyClick(window_->searchField, Qt::Key_Return);
    // The search address is built on the host's help site, the same way helpSearchUrl does, and
    // goes to the desktop browser, not to the viewer.
    QCOMPARE(desktop_->opened, QStringList{QStringLiteral("url ") + host_.site + QStringLiteral("?do=search&q=git+push")});
    // The viewer and its history stay.
    QCOMPARE(window_->viewHelper().history().size(), 1);
    QVERIFY(window_->HtmlViewer1->toPlainText().contains(QLatin1String("Page A")));
    window_->searchField->clear();
    window_->searchBtn->click();
    // An empty search still opens the browser, with an empty query.
    QCOMPARE(desktop_->opened.last(), QStringLiteral("url ") + host_.site + QStringLiteral("?do=search&q="));
}

void TestHelpViewer::openInBrowserAndTranslate()
{
    makeWindow();
    // With no page shown there is no address, so the button opens nothing.
    window_->opBrowser->click();
    QVERIFY(desktop_->opened.isEmpty());

    site_->servePage(QStringLiteral("gitpush"), QStringLiteral("<p>Pushing</p>"));
    window_->showPage(site_->page(QStringLiteral("gitpush")));
    window_->opBrowser->click();
    // The export marker is dropped from the address handed to the browser.
    QCOMPARE(desktop_->opened, QStringList{QStringLiteral("url ") + site_->site() + QStringLiteral("/gitpush")});
    // The help sites the translation proxy serves are secure ones.
    host_.site = QStringLiteral("https://help.example.com/");
    window_->translator->click();
    QCOMPARE(desktop_->opened.size(), 2);
    QCOMPARE(desktop_->opened.last(),
             QStringLiteral("url ") + translatedPageUrl(window_->viewHelper().currentUrl(), host_.site, host_.saasSite,
                                                        QStringLiteral("de"), QString::fromUtf16(kTranslationProxyDomain)));
}

void TestHelpViewer::closingOnlyHides()
{
    makeWindow();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // close() reports success, but the window is only hidden. Form6 still points at it and the
    // main window gets one repaint.
    QVERIFY(window_->close());
    QVERIFY(!window_->isVisible());
    QCOMPARE(Form6, window_.get());
    QCOMPARE(host_.repaints, 1);
}

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
