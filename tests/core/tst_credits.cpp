// The credit balance label's refresh and the offer to buy credits, against the fake service.
#include "core/Credits.h"
#include "core/OutsideAddresses.h"
#include "core/ServiceClient.h"
#include "core/Translations.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/FakeService.h"
#include "tests/support/RecordingDesktop.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempInstall.h"

#include <QTcpServer>
#include <QTest>

namespace {

// The exact log entry expected whenever the balance cannot be used; rows with logged set expect
// host_.entries to hold only this line.
const QString fixedLine = QStringLiteral("Could not fetch credit info from the server. Please try later");

} // namespace

// Registering FakeReply as a metatype lets it serve as a QTest data column and be read back with
// QFETCH in balance.
Q_DECLARE_METATYPE(FakeReply)

class TestCredits : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void balance_data();
    void balance();
    void unreachableServiceKeepsTheCaption();
    void buyingOpensThePaymentPage();
    void nothingBeforeLogin();
    void offerForRefusedWork();

private:
    void setHosted(bool hosted);

    // Translations::install takes a pointer, so the table is kept as a member to stay valid for
    // the whole test case.
    Translations table_;
    std::unique_ptr<FakeService> fake_;
    RecordingHost host_;
    std::unique_ptr<InstalledDialogs> dialogs_;
    std::unique_ptr<RecordingDesktop> desktop_;
    // The outside addresses from before any test ran; cleanup restores them, and setHosted builds
    // each variant from them.
    OutsideAddresses saved_;
};

void TestCredits::initTestCase()
{
    QVERIFY(table_.loadFile(TempInstall::resourcesSourceDir() + QStringLiteral("translations/en.translations.txt")));
    Translations::install(&table_);
    // Saved before any test alters them, so every restore returns to the starting state.
    saved_ = outsideAddresses();
}

void TestCredits::init()
{
    // A fresh fake per test means requestCount and lastRequest only see requests made by the
    // current test.
    fake_ = std::make_unique<FakeService>();
    host_ = RecordingHost();
    host_.settingsValues.systemApiUrl = fake_->baseUrl();
    // The balance and tracking tests check that this token arrives as the authorization;
    // nothingBeforeLogin clears it to model a user not yet logged in.
    host_.sessionValues.pbToken = QStringLiteral("tok");
    serviceClient().setHost(&host_);
    dialogs_ = std::make_unique<InstalledDialogs>();
    desktop_ = std::make_unique<RecordingDesktop>();
    setHosted(true);
}

// Teardown detaches the service client from host_ before the fake is destroyed, then puts the
// saved addresses back.
void TestCredits::cleanup()
{
    desktop_.reset();
    dialogs_.reset();
    serviceClient().setHost(nullptr);
    fake_.reset();
    setOutsideAddresses(saved_);
}

void TestCredits::setHosted(bool hosted)
{
    OutsideAddresses outside = saved_;
    outside.hostedDomains = hosted ? QStringList{QStringLiteral("other.example"), QStringLiteral("127.0.0.1")}
                                   : QStringList{QStringLiteral("other.example"), QStringLiteral("127.0.0.2")};
    outside.paymentPage = QStringLiteral("http://127.0.0.1:1/pay");
    setOutsideAddresses(outside);
}

void TestCredits::balance_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("hosted");
    QTest::addColumn<QString>("caption");   // afterwards
    QTest::addColumn<QString>("noteKey");   // the question's note; empty: no question
    QTest::addColumn<bool>("balanceShown"); // msg144b
    QTest::addColumn<bool>("logged");       // the fixed line

    // Quotes and surrounding blanks are stripped before parsing, and 51 is the smallest value here
    // that is not low, so 120 and 51 get msg145 while 50 and -3 get msg146.
    QTest::newRow("quoted 120") << FakeReply::text(QStringLiteral("\"120\"")) << true << QStringLiteral("120")
                                << QStringLiteral("msg145") << false << false;
    QTest::newRow("51 with blanks") << FakeReply::text(QStringLiteral(" 51\n")) << true << QStringLiteral("51")
                                    << QStringLiteral("msg145") << false << false;
    QTest::newRow("50 is low") << FakeReply::text(QStringLiteral("50")) << true << QStringLiteral("50")
                               << QStringLiteral("msg146") << false << false;
    QTest::newRow("negative is low") << FakeReply::text(QStringLiteral("-3")) << true << QStringLiteral("-3")
                                     << QStringLiteral("msg146") << false << false;
    // A reply containing "rror" counts as an error even when not hosted, as do non-numbers and
    // empty replies; the caption then stays "0000" and only the fixed line is logged.
    QTest::newRow("error text") << FakeReply::text(QStringLiteral("Error: boom")) << true << QStringLiteral("0000")
                                << QString() << false << true;
    QTest::newRow("any rror") << FakeReply::text(QStringLiteral("serverrror")) << false << QStringLiteral("0000")
                              << QString() << false << true;
    QTest::newRow("not a number") << FakeReply::text(QStringLiteral("12abc")) << true << QStringLiteral("0000")
                                  << QString() << false << true;
    QTest::newRow("empty reply") << FakeReply::text(QString()) << true << QStringLiteral("0000") << QString() << false
                                 << true;
    // When not hosted, a valid balance produces a plain msg144b message instead of the buying
    // question.
    QTest::newRow("self-run service") << FakeReply::text(QStringLiteral("\"77\"")) << false << QStringLiteral("77")
                                      << QString() << true << false;
    QTest::newRow("self-run, empty reply") << FakeReply::text(QString()) << false << QStringLiteral("0000") << QString()
                                           << false << true;
}

void TestCredits::balance()
{
    QFETCH(FakeReply, reply);
    QFETCH(bool, hosted);
    QFETCH(QString, caption);
    QFETCH(QString, noteKey);
    QFETCH(bool, balanceShown);
    QFETCH(bool, logged);
    setHosted(hosted);
    // Every getCreditBalance request in this row receives the row's reply.
    fake_->setDefault(QStringLiteral("getCreditBalance"), reply);
    // The question text is msg144 filled with the caption and the translated note plus two
    // newlines; answering Cancel means no checkout is tracked.
    if (!noteKey.isEmpty())
        dialogs_->expectBox(TextMatch::exact(trFmt(QStringLiteral("msg144"), {caption, ::tr(noteKey) + QStringLiteral("\n\n")})),
                            DlgButton::Cancel)
            .caption(TextMatch::key(QStringLiteral("msg144a")))
            .icon(DlgIcon::Information)
            .buttons({DlgButton::Yes, DlgButton::Cancel});
    if (balanceShown)
        dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg144b"), {caption})));

    refreshCreditBalance();

    VERIFY_DIALOGS_DONE(*dialogs_);
    // At most one dialog appears: the question or the balance message, and none at all for error
    // rows.
    QCOMPARE(dialogs_->calls().size(), noteKey.isEmpty() && !balanceShown ? 0 : 1);
    QCOMPARE(host_.credits, caption);
    QCOMPARE(host_.entries, logged ? QStringList{fixedLine} : QStringList());
    const RecordedRequest request = fake_->lastRequest(QStringLiteral("getCreditBalance"));
    QCOMPARE(request.authorization(), QStringLiteral("tok"));
    QCOMPARE(fake_->requestCount(), 1); // Cancel: nothing tracked
    QVERIFY(desktop_->opened.isEmpty());
}

void TestCredits::unreachableServiceKeepsTheCaption()
{
    // A 500 status with an empty body shows msg016 with the request URL and logs two entries, the
    // fixed line second.
    fake_->setDefault(QStringLiteral("getCreditBalance"), FakeReply::text(QString(), 500));
    const QString url = fake_->url(QStringLiteral("getCreditBalance"));
    dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg016"), {url})));
    refreshCreditBalance();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(host_.credits, QStringLiteral("0000"));
    QCOMPARE(host_.entries.size(), 2);
    QCOMPARE(host_.entries.at(1), fixedLine);

    // Listening on port 0 picks a free port; closing it right away leaves an address where
    // connections are refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    host_.settingsValues.systemApiUrl = QStringLiteral("http://127.0.0.1:%1/v1/api/").arg(closed.serverPort());
    closed.close();
    // Cleared so the entry count covers only the second refresh, whose first entry is a "General
    // Error: " line.
    host_.entries.clear();
    refreshCreditBalance();
    QCOMPARE(host_.credits, QStringLiteral("0000"));
    QCOMPARE(host_.entries.size(), 2);
    QVERIFY(host_.entries.at(0).startsWith(QLatin1String("General Error: ")));
    QCOMPARE(host_.entries.at(1), fixedLine);
}

void TestCredits::buyingOpensThePaymentPage()
{
    // A balance of 10 is low, so the question appears; answering Yes sends a GET to trackcheckout
    // with the token, shows msg148d and opens the payment page.
    fake_->setDefault(QStringLiteral("getCreditBalance"), FakeReply::text(QStringLiteral("10")));
    fake_->setDefault(QStringLiteral("trackcheckout"), FakeReply::text(QStringLiteral("OK")));
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg144")), DlgButton::Yes);
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg148d")));

    refreshCreditBalance();

    VERIFY_DIALOGS_DONE(*dialogs_);
    const RecordedRequest track = fake_->lastRequest(QStringLiteral("trackcheckout"));
    QCOMPARE(track.method, QByteArray("GET"));
    QCOMPARE(track.authorization(), QStringLiteral("tok"));
    QCOMPARE(desktop_->opened, QStringList{QStringLiteral("url http://127.0.0.1:1/pay")});
}

void TestCredits::nothingBeforeLogin()
{
    // Without a token the refresh does nothing: no request, no dialog, no log entry.
    host_.sessionValues.pbToken.clear();
    refreshCreditBalance();
    QCOMPARE(fake_->requestCount(), 0);
    QVERIFY(dialogs_->calls().isEmpty());
    QVERIFY(host_.entries.isEmpty());
}

void TestCredits::offerForRefusedWork()
{
    // Cancel: nothing is tracked or opened.
    dialogs_->expectBox(TextMatch::any(), DlgButton::Cancel);
    // With Cancel, no tracking request is sent and no page is opened.
    offerCreditCheckout(QStringLiteral("R"), QString());
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(fake_->requestCount(), 0);
    QVERIFY(desktop_->opened.isEmpty());

    // Yes: the page opens even when the service cannot note the visit.
    fake_->setDefault(QStringLiteral("trackcheckout"), FakeReply::text(QStringLiteral("gone"), 404));
    // The two arguments are concatenated into the single msg148c argument: "R" and "\n\nX" give
    // "R\n\nX".
    dialogs_->expectBox(TextMatch::exact(trFmt(QStringLiteral("msg148c"), {QStringLiteral("R\n\nX")})), DlgButton::Yes)
        .caption(TextMatch::key(QStringLiteral("msg148b")))
        .icon(DlgIcon::Information)
        .buttons({DlgButton::Yes, DlgButton::Cancel});
    // The 404 from trackcheckout shows msg016 before msg148d, and the page still opens afterwards.
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg016")));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg148d")));
    offerCreditCheckout(QStringLiteral("R"), QStringLiteral("\n\nX"));
    VERIFY_DIALOGS_DONE(*dialogs_);
    // Exactly one tracking request is sent; its failure does not cause a retry.
    QCOMPARE(fake_->requestCount(QStringLiteral("trackcheckout")), 1);
    QCOMPARE(desktop_->opened, QStringList{QStringLiteral("url http://127.0.0.1:1/pay")});
}

QTEST_MAIN(TestCredits)
#include "tst_credits.moc"
