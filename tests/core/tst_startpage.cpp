// The Info page: the page of "InfoHTML" (a file, or a web page kept in a cache file), the hot
// message after login, its Reload and copying from it.
#include "core/AppErrors.h"
#include "core/window/InfoPage.h"
#include "core/window/MainActions.h"
#include "core/ServiceClient.h"
#include "core/window/StartPageLoader.h"
#include "core/window/TForm1.h"
#include "git/window/LogPage.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowFixture.h"
#include "tools/HtmlView.h"
#include "tools/ThtmlViewHelper.h"
#include "workfolder/window/WorkPage.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Stands in for the real HTML view: each showHtml call appends its HTML to shown in order, and the
// other calls are ignored, so a test sees both what the loader displayed and how many times it
// displayed it.
class RecordingView final : public HtmlPageView {
public:
    void showHtml(const QString& html) override { shown.append(html); }
    void markVisited(const QString&) override {}
    void scrollToAnchor(const QString&) override {}
    void setImageSource(ImageSource) override {}
    QStringList shown;
};

// Texts that mark which page was shown: kOffice for the InfoHTML file, and kWelcome for the start
// page the loader falls back to.
const QString kOffice = QStringLiteral("Your office at a glance"); // defaultOffice.html
const QString kWelcome = QStringLiteral("Welcome to Git Brolt");   // duvarezi.html

} // namespace

// The fixture members used here (api_, install_, fixture_, desktop_) and makeFixture/dropFixture
// come from WindowTest. Each test function gets a fresh install and fake service through init.
class TestStartPage : public QObject, public WindowTest {
    Q_OBJECT

private slots:
    // Builds the fixture for each test and sets a default "info" reply, so every fetch of that URL
    // returns "<p>Office news</p>" unless a test overrides it.
    void init();
    // Puts back the default timeout, which hotMessageThatFailsLeavesThePage lowers to 2000 ms. The
    // unexpected-request check runs while api_ still exists, before dropFixture; the null guard
    // covers an init whose fixture failed.
    void cleanup();

    void localPageOrTheStartPage_data();
    void localPageOrTheStartPage();
    void webPageIsCachedAndShownFromTheCache();
    void failedFetchIsLoggedAndTriedAgain_data();
    void failedFetchIsLoggedAndTriedAgain();
    void emptyReplyShowsAnOlderCacheOrTheStartPage();
    void unwritableCacheStillShowsThePage();
    void noStartPageAtAllReachesTheHandler();

    void hotMessageAfterLoginThenTheInfoHtmlPage();
    void webInfoHtmlIsNotReplacedByTheHotMessage();
    void hotMessageThatFailsLeavesThePage_data();
    void hotMessageThatFailsLeavesThePage();
    void infoPageVisitsLeaveNoPagesBehind();
    void reloadReloadsWhatTheHelperShowed();
    void linksToLocalFilesShowOnlyTheClientsOwnPages();
    void controlCCopies_data();
    void controlCCopies();

private:
    // Lines the loader reports through its callback, such as "Could not load <url>"; tests compare
    // them whole.
    QStringList log_;
    std::unique_ptr<RecordingView> view_;
    // Each call builds a new loader on the same view and log, so a second load shares only those
    // and the files on disk. Anything it reuses, such as a cache, must come from disk.
    [[nodiscard]] StartPageLoader loader()
    {
        return StartPageLoader(*view_, [this](const QString& line) { log_.append(line); });
    }
};

void TestStartPage::init()
{
    QVERIFY(makeFixture());
    log_.clear();
    view_ = std::make_unique<RecordingView>();
    api_->setDefault(QStringLiteral("info"), FakeReply::text(QStringLiteral("<p>Office news</p>")));
}

void TestStartPage::cleanup()
{
    serviceClient().setTimeoutMs(ServiceClient::defaultTimeoutMs);
    view_.reset();
    if (api_)
        VERIFY_NO_UNEXPECTED_REQUESTS(*api_);
    dropFixture();
}

void TestStartPage::localPageOrTheStartPage_data()
{
    // The first row names an existing file; the missing file and the folder both fall back to the
    // start page.
    QTest::addColumn<QString>("page");  // below the install's folder
    QTest::addColumn<QString>("shown"); // a text of the page shown
    QTest::newRow("InfoHTML names a file") << "app/defaultOffice.html" << kOffice;
    QTest::newRow("a missing file") << "app/nowhere.html" << kWelcome;
    QTest::newRow("a folder") << "app" << kWelcome;
}

// load takes info by reference. For a local path it is left as given even when the start page is
// shown instead, and nothing is logged or fetched.
void TestStartPage::localPageOrTheStartPage()
{
    QFETCH(QString, page);
    QFETCH(QString, shown);
    QString info = install_->root() + page;
    const QString before = info;
    loader().load(info, QStringLiteral("remoteInfo.html"));
    QCOMPARE(view_->shown.size(), 1);
    QVERIFY(view_->shown.at(0).contains(shown));
    QCOMPARE(info, before);
    QVERIFY(log_.isEmpty());
    QCOMPARE(api_->requestCount(), 0);
}

// A web InfoHTML is fetched without Authorization or Content-Type headers. The body is written to
// the cache file in the exe folder, info is rewritten to that cache path, and the body is shown.
void TestStartPage::webPageIsCachedAndShownFromTheCache()
{
    QString info = api_->url(QStringLiteral("info"));
    loader().load(info, QStringLiteral("remoteInfo.html"));
    const QString cache = install_->exeFile(QStringLiteral("remoteInfo.html"));
    QCOMPARE(info, cache);
    QCOMPARE(readAll(cache), QByteArray("<p>Office news</p>"));
    QCOMPARE(view_->shown, QStringList{QStringLiteral("<p>Office news</p>")});
    const RecordedRequest request = api_->lastRequest(QStringLiteral("info"));
    QVERIFY(!request.hasHeader("Authorization"));
    QVERIFY(!request.hasHeader("Content-Type"));

    // From now on the cache is the page: no new fetch.
    loader().load(info, QStringLiteral("remoteInfo.html"));
    QCOMPARE(api_->requestCount(QStringLiteral("info")), 1);
    QCOMPARE(view_->shown.size(), 2);
}

void TestStartPage::failedFetchIsLoggedAndTriedAgain_data()
{
    // A 404 from the fake service, against a connection that never reaches it.
    QTest::addColumn<bool>("refused");
    QTest::newRow("404") << false;
    QTest::newRow("connection refused") << true;
}

void TestStartPage::failedFetchIsLoggedAndTriedAgain()
{
    QFETCH(bool, refused);
    api_->setDefault(QStringLiteral("gone"), FakeReply::text(QStringLiteral("no"), 404));
    // A port of this machine nobody listens on: the install keeps the outside parties there.
    const QString url = refused ? outsideAddresses().productSite + QStringLiteral("/info") : api_->url(QStringLiteral("gone"));
    QString info = url;
    loader().load(info, QStringLiteral("remoteInfo.html"));
    loader().load(info, QStringLiteral("remoteInfo.html"));
    QCOMPARE(info, url);
    QCOMPARE(log_, (QStringList{QStringLiteral("Could not load ") + url, QStringLiteral("Could not load ") + url}));
    QVERIFY(view_->shown.isEmpty());
    QVERIFY(!QFile::exists(install_->exeFile(QStringLiteral("remoteInfo.html"))));
    if (!refused)
        QCOMPARE(api_->requestCount(QStringLiteral("gone")), 2);
}

// An empty reply is not logged as a failure. With no cache file, info becomes the path of
// duvarezi.html and the start page is shown. Once remoteMsg.html exists, the same empty reply
// leaves info on that cache and shows its older page.
void TestStartPage::emptyReplyShowsAnOlderCacheOrTheStartPage()
{
    api_->setDefault(QStringLiteral("info"), FakeReply::text(QString()));
    QString info = api_->url(QStringLiteral("info"));
    loader().load(info, QStringLiteral("remoteMsg.html"));
    QCOMPARE(info, install_->exeFile(QStringLiteral("duvarezi.html")));
    QVERIFY(view_->shown.last().contains(kWelcome));

    QVERIFY(install_->writeExeFile(QStringLiteral("remoteMsg.html"), "<p>From an earlier run</p>"));
    info = api_->url(QStringLiteral("info"));
    loader().load(info, QStringLiteral("remoteMsg.html"));
    QCOMPARE(info, install_->exeFile(QStringLiteral("remoteMsg.html")));
    QCOMPARE(view_->shown.last(), QStringLiteral("<p>From an earlier run</p>"));
    QVERIFY(log_.isEmpty());
}

// A folder under the cache file's name makes the write fail. The fetched body is still shown, one
// "Could not keep" line is logged, and info stays the URL, so a later load fetches again.
void TestStartPage::unwritableCacheStillShowsThePage()
{
    // Something the cache cannot replace stands in its place, with an older page beside it.
    QVERIFY(QDir(install_->exeDir()).mkpath(QStringLiteral("remoteInfo.html")));
    QString info = api_->url(QStringLiteral("info"));
    loader().load(info, QStringLiteral("remoteInfo.html"));
    QCOMPARE(view_->shown, QStringList{QStringLiteral("<p>Office news</p>")});
    QCOMPARE(info, api_->url(QStringLiteral("info")));
    QCOMPARE(log_.size(), 1);
    QVERIFY(log_.at(0).startsWith(QLatin1String("Could not keep the page in ")));
}

// With duvarezi.html deleted and InfoHTML missing, there is nothing left to show, and the loader
// throws AppError rather than showing nothing.
void TestStartPage::noStartPageAtAllReachesTheHandler()
{
    QVERIFY(QFile::remove(install_->exeFile(QStringLiteral("duvarezi.html"))));
    QString info = install_->root() + QStringLiteral("nowhere.html");
    QVERIFY_THROWS_EXCEPTION(AppError, loader().load(info, QStringLiteral("remoteInfo.html")));
}

void TestStartPage::hotMessageAfterLoginThenTheInfoHtmlPage()
{
    api_->setDefault(QStringLiteral("getHotMessage"), FakeReply::text(QStringLiteral("<p>Hot news for 1.0.0.1</p>")));
    TForm1* form = fixture_->startLoggedIn();
    QVERIFY(form);
    QCOMPARE(api_->lastRequest(QStringLiteral("getHotMessage")).params, QStringList{QStringLiteral("1.0.0.1")});
    QVERIFY(!api_->lastRequest(QStringLiteral("getHotMessage")).hasHeader("Authorization"));
    QCOMPARE(form->PageControl1->currentWidget(), &form->infoPage());
    QVERIFY(form->infoPage().start->toPlainText().contains(QLatin1String("Hot news for 1.0.0.1")));
    QCOMPARE(readAll(install_->exeFile(QStringLiteral("remoteMsg.html"))), QByteArray("<p>Hot news for 1.0.0.1</p>"));
    QCOMPARE(form->settings().infoHtml, install_->exeFile(QStringLiteral("defaultOffice.html")));

    WindowFixture::choosePage(*form, &form->workPage());
    QCOMPARE(form->PageControl1->currentWidget(), &form->workPage());
    WindowFixture::choosePage(*form, &form->infoPage());
    QVERIFY(form->infoPage().start->toPlainText().contains(kOffice));
}

// InfoHTML is set to a web URL through the ini. Only choosing the Info page fetches it; the page
// is then cached in remoteInfo.html and settings.infoHtml is rewritten to that cache path.
void TestStartPage::webInfoHtmlIsNotReplacedByTheHotMessage()
{
    api_->setDefault(QStringLiteral("getHotMessage"), FakeReply::text(QStringLiteral("<p>Hot news</p>")));
    QVERIFY(fixture_->setIni(QStringLiteral("[System]\nInfoHTML=") + api_->url(QStringLiteral("info")) + QLatin1Char('\n')));
    TForm1* form = fixture_->startLoggedIn();
    QVERIFY(form);
    // The login finds the Info page in front already: only the hot message is fetched.
    QCOMPARE(api_->requestCount(QStringLiteral("info")), 0);

    WindowFixture::choosePage(*form, &form->logPage());
    WindowFixture::choosePage(*form, &form->infoPage());
    QVERIFY(form->infoPage().start->toPlainText().contains(QLatin1String("Office news")));
    QCOMPARE(form->settings().infoHtml, install_->exeFile(QStringLiteral("remoteInfo.html")));

    // A login again shows the hot message; the Info page chosen again still shows its own page,
    // from its cache.
    QVERIFY(fixture_->login());
    QVERIFY(form->infoPage().start->toPlainText().contains(QLatin1String("Hot news")));
    WindowFixture::choosePage(*form, &form->logPage());
    WindowFixture::choosePage(*form, &form->infoPage());
    QVERIFY(form->infoPage().start->toPlainText().contains(QLatin1String("Office news")));
    // One fetch in all: the later visit read the cache.
    QCOMPARE(api_->requestCount(QStringLiteral("info")), 1);
}

// Lets FakeReply serve as a QTest data column in hotMessageThatFailsLeavesThePage_data.
Q_DECLARE_METATYPE(FakeReply)

void TestStartPage::hotMessageThatFailsLeavesThePage_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::newRow("404") << FakeReply::text(QStringLiteral("no message"), 404);
    // A byte every 500 ms: 20 s for the page, against a deadline of 2 s.
    QTest::newRow("a byte at a time") << FakeReply::text(QStringLiteral("<p>") + QString(37, QLatin1Char('x'))).trickled(1, 500);
}

// Under either failure, the start page stays shown, the log names the hot message URL with its
// version parameter, and no remoteMsg.html is written.
void TestStartPage::hotMessageThatFailsLeavesThePage()
{
    QFETCH(FakeReply, reply);
    api_->setDefault(QStringLiteral("getHotMessage"), reply);
    // The trickled row fails on this deadline; cleanup restores the default.
    serviceClient().setTimeoutMs(2000);
    TForm1* form = fixture_->startLoggedIn();
    QVERIFY(form);
    QVERIFY(form->infoPage().start->toPlainText().contains(kWelcome));
    QVERIFY(fixture_->logLines().contains(QStringLiteral("Could not load ") + api_->url(QStringLiteral("getHotMessage"), {QStringLiteral("1.0.0.1")})));
    QVERIFY(!QFile::exists(install_->exeFile(QStringLiteral("remoteMsg.html"))));
}

// After 100 round trips from Log to Info, the QPointer to the first visit's document is null, so
// that document was deleted. The count of QTextDocument children matches the count after the first
// visit, so visits replace documents rather than pile them up.
void TestStartPage::infoPageVisitsLeaveNoPagesBehind()
{
    api_->setDefault(QStringLiteral("getHotMessage"), FakeReply::text(QStringLiteral("<p>Hot news</p>")));
    TForm1* form = fixture_->startLoggedIn();
    QVERIFY(form);
    WindowFixture::choosePage(*form, &form->logPage());
    WindowFixture::choosePage(*form, &form->infoPage());
    const QPointer<QTextDocument> first = form->infoPage().start->document();
    const qsizetype live = form->infoPage().start->findChildren<QTextDocument*>().size();
    for (int visit = 0; visit < 100; ++visit) {
        WindowFixture::choosePage(*form, &form->logPage());
        WindowFixture::choosePage(*form, &form->infoPage());
    }
    QVERIFY(form->infoPage().start->toPlainText().contains(kOffice));
    QVERIFY(first.isNull());
    QCOMPARE(form->infoPage().start->findChildren<QTextDocument*>().size(), live);
}

// Reload after the hot message shows the start page and leaves a single history entry. The browser
// menu holds exactly back, forward and reload, in that order.
void TestStartPage::reloadReloadsWhatTheHelperShowed()
{
    api_->setDefault(QStringLiteral("getHotMessage"), FakeReply::text(QStringLiteral("<p>Hot news</p>")));
    TForm1* form = fixture_->startLoggedIn();
    QVERIFY(form);
    QVERIFY(form->infoPage().start->toPlainText().contains(QLatin1String("Hot news")));
    form->infoPage().reloadHome->trigger();
    QVERIFY(form->infoPage().start->toPlainText().contains(kWelcome));
    QCOMPARE(form->infoPage().startViewHelper->history().size(), 1);
    QCOMPARE(form->infoPage().BrowserMenu->actions(), (QList<QAction*>{form->infoPage().goBack, form->infoPage().goForward, form->infoPage().reloadHome}));
}

// Three links point at local files that are not the client's own pages, one of them reached
// through "..". None of them changes the page, adds history or opens anything on the desktop. A
// link to defaultOffice.html in the exe folder is shown and adds a second history entry.
void TestStartPage::linksToLocalFilesShowOnlyTheClientsOwnPages()
{
    // A page from the service links a file of the member's; another links one of the client's own.
    const QString secret = install_->root() + QStringLiteral("notes.html");
    QVERIFY(TempInstall::writeFile(secret, "<p>TOP SECRET</p>"));
    api_->setDefault(QStringLiteral("getHotMessage"),
                     FakeReply::text(QStringLiteral("<p>Hot news</p><a href=\"%1\">notes</a>").arg(secret)));
    TForm1* form = fixture_->startLoggedIn();
    QVERIFY(form);
    QVERIFY(form->infoPage().start->toPlainText().contains(QLatin1String("Hot news")));
    // Taken after login, so only opens caused by the clicks would differ.
    const QStringList openedAtLogin = desktop_->opened; // the web application

    for (const QString& link : {secret, QStringLiteral("/etc/passwd"), install_->exeFile(QStringLiteral("../notes.html"))})
        emit form->infoPage().start->linkClicked(link);
    QVERIFY(form->infoPage().start->toPlainText().contains(QLatin1String("Hot news")));
    QVERIFY(!form->infoPage().start->toPlainText().contains(QLatin1String("TOP SECRET")));
    QCOMPARE(form->infoPage().startViewHelper->history().size(), 1);
    QCOMPARE(desktop_->opened, openedAtLogin);

    emit form->infoPage().start->linkClicked(install_->exeFile(QStringLiteral("defaultOffice.html")));
    QVERIFY(form->infoPage().start->toPlainText().contains(kOffice));
    QCOMPARE(form->infoPage().startViewHelper->history().size(), 2);
}

void TestStartPage::controlCCopies_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("copies");
    // Ctrl+C and Ctrl+Shift+C copy; C alone does not.
    QTest::newRow("Ctrl+C") << int(Qt::ControlModifier) << true;
    QTest::newRow("Ctrl+Shift+C") << int(Qt::ControlModifier | Qt::ShiftModifier) << true;
    QTest::newRow("C alone") << int(Qt::NoModifier) << false;
}

// The clipboard is preset to "before", so the row that must not copy can tell an unchanged
// clipboard from a copy.
void TestStartPage::controlCCopies()
{
    QFETCH(int, modifiers);
    QFETCH(bool, copies);
    TForm1* form = fixture_->startShown();
    QVERIFY(form);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTextCursor cursor(form->infoPage().start->document());
    cursor.setPosition(0);
    // Characters 0 to 7 of the start page's text select "Welcome", the first word of kWelcome.
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    form->infoPage().start->setTextCursor(cursor);
    // The key click is sent to the view holding the selection, which also has the focus.
    form->infoPage().start->setFocus();
    QTest::keyClick(form->infoPage().start, Qt::Key_C, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QGuiApplication::clipboard()->text(), copies ? QStringLiteral("Welcome") : QStringLiteral("before"));
}

QTEST_MAIN(TestStartPage)
#include "tst_startpage.moc"
