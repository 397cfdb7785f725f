// The engagement questions to the service about a file and a repository, against the fake service
// on a real data folder: what is sent, how each reply is read and what the member is told.
#include "core/Translations.h"
#include "tests/support/FakeService.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShippedEnglish.h"
#include "tests/support/TempInstall.h"
#include "tests/workfolder/WorkFixture.h"
#include "workfolder/EngagementChecks.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Registering both types lets the data tables carry a FakeReply and an Engagement per row through
// QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(FakeReply)
Q_DECLARE_METATYPE(Engagement)

class TestEngagementChecks : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileReplies_data();
    void fileReplies();
    void fileRequest();
    void repositoryReplies_data();
    void repositoryReplies();
    void repositoryRequest();
    void hookOfAnotherOrganisation();
    void fileInNoRepository();
    void namesWithQuotesAndBackslashes();

private:
    // The data folder on disk that the checks resolve real paths against; init fills it before
    // each test function.
    DataFolder data_;
    WorkFixture work_;
    // These three point into objects that work_ owns and are only valid between init and cleanup.
    FakeService* service_ = nullptr;
    TestWorkContext* context_ = nullptr;
    ScriptedDialogs* dialogs_ = nullptr;
};

// QTest runs this before each test function: "repo" is set up under organisation "acme" and
// "other" under "acme2", so one test can reach a repository of a second organisation.
void TestEngagementChecks::init()
{
    QVERIFY(data_.isValid());
    QVERIFY(data_.makeRepo(QStringLiteral("repo"), QStringLiteral("acme")));
    QVERIFY(data_.makeRepo(QStringLiteral("other"), QStringLiteral("acme2")));
    QVERIFY(data_.write(QStringLiteral("repo/docs/plan.txt")));
    QVERIFY(work_.setUp());
    service_ = work_.service.get();
    context_ = work_.context.get();
    dialogs_ = work_.dialogs.get();
}

void TestEngagementChecks::cleanup()
{
    // Runs after each test function, so the next init starts from a new fixture and no reply,
    // request or message carries over.
    work_.tearDown();
}

void TestEngagementChecks::fileReplies_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<Engagement>("answer");
    QTest::addColumn<QStringList>("shown");

    // Wraps a UTF-8 literal as a plain text reply; rows that need another HTTP status add it with
    // withStatus.
    const auto text = [](const char* body) { return FakeReply::text(QString::fromUtf8(body)); };
    // Free needs the exact upper-case word once blanks and control characters around it are
    // trimmed; the lower-case row below gives Unknown.
    QTest::newRow("free, with a line break") << text("NOTENGAGED\r\n") << Engagement::Free << QStringList();
    QTest::newRow("free, blanks and controls around") << text(" \t\x01NOTENGAGED \n") << Engagement::Free << QStringList();
    QTest::newRow("the word in lower case") << text("notengaged") << Engagement::Unknown << QStringList();
    // A JSON error object is read by its "code": 404 and 401 mean free, while 500 means Unknown,
    // whatever the HTTP status.
    QTest::newRow("an error object with code 404") << text(R"({"code":404,"message":"x"})") << Engagement::Free
                                                   << QStringList();
    QTest::newRow("code 401 with status 401") << text(R"({"code":401})").withStatus(401) << Engagement::Free
                                              << QStringList();
    QTest::newRow("code 500") << text(R"({"code":500})") << Engagement::Unknown << QStringList();
    // The key=value lines fill the message, and Filepath is taken from the reply, not from the
    // path that was asked about.
    QTest::newRow("engaged by bob")
        << text("By=bob\nFilepath=docs/plan.txt\nHow=editing") << Engagement::Engaged
        << QStringList{"The file docs/plan.txt is in use by bob (editing). Please agree with them before you change it."};
    QTest::newRow("names in any case, CR LF lines")
        << text("by=bob\r\nFILEPATH=a.txt\r\nhow=locked") << Engagement::Engaged
        << QStringList{"The file a.txt is in use by bob (locked). Please agree with them before you change it."};
    // A lone CR also ends a line, a value is split at its first '=' only, the first By is kept,
    // and values are not trimmed: " bob " gives "by  bob " and an empty Filepath gives "file  is".
    QTest::newRow("first line of a name wins, values as they come")
        << text("How=x=y\rBy= bob \rBy=carol\rFilepath=") << Engagement::Engaged
        << QStringList{"The file  is in use by  bob  (x=y). Please agree with them before you change it."};
    // Unlike the repository question, a blank By here gives Unknown and no message.
    QTest::newRow("a blank name") << text("By=   \nHow=editing") << Engagement::Unknown << QStringList();
    QTest::newRow("no reply at all") << text("") << Engagement::Unknown << QStringList();
    QTest::newRow("an error page") << text("<html>Internal error</html>").withStatus(500) << Engagement::Unknown
                                   << QStringList();
}

void TestEngagementChecks::fileReplies()
{
    QFETCH(FakeReply, reply);
    QFETCH(Engagement, answer);
    QFETCH(QStringList, shown);
    service_->setDefault(QStringLiteral("checkFileEngagement"), reply);

    QCOMPARE(EngagementChecks(*context_).file(data_.path(QStringLiteral("repo/docs/plan.txt"))), answer);
    QCOMPARE(dialogs_->messages(), shown);
    // Exactly one request per check, even when the reply is an error page or code 500.
    QCOMPARE(service_->requestCount(QStringLiteral("checkFileEngagement")), 1);
    VERIFY_NO_UNEXPECTED_REQUESTS(*service_);
}

void TestEngagementChecks::fileRequest()
{
    service_->setDefault(QStringLiteral("checkFileEngagement"), FakeReply::text(QStringLiteral("NOTENGAGED")));
    QCOMPARE(EngagementChecks(*context_).file(data_.path(QStringLiteral("repo/docs/plan.txt"))), Engagement::Free);
    const RecordedRequest request = service_->lastRequest(QStringLiteral("checkFileEngagement"));
    QCOMPARE(request.method, QByteArray("POST"));
    // The file path is sent relative to the repository folder: ".../repo/docs/plan.txt" becomes
    // "docs/plan.txt" with reposname "repo".
    QCOMPARE(request.body, QByteArray(R"({"orgname":"acme","username":"u","reposname":"repo","filepath":"docs/plan.txt"})"));
    QCOMPARE(request.authorization(), QStringLiteral("t1"));
    QCOMPARE(request.contentType(), QStringLiteral("application/json"));

    // Before a login: no token, no "Authorization".
    context_->sessionValues.pbToken.clear();
    QCOMPARE(EngagementChecks(*context_).file(data_.path(QStringLiteral("repo/docs/plan.txt"))), Engagement::Free);
    // Without a token the header is left out entirely rather than sent empty.
    QVERIFY(!service_->lastRequest(QStringLiteral("checkFileEngagement")).hasHeader("Authorization"));
}

void TestEngagementChecks::repositoryReplies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("free");
    QTest::addColumn<QStringList>("shown");

    // The one message for every reply that is neither free nor names someone.
    const QString busy = QStringLiteral("The repository is in use by another member, or the server could not be asked. "
                                        "Please try again later.");
    // Only an exact "ACTION=NotEngaged" after trimming is free; case matters here as it does for
    // the file word.
    QTest::newRow("free, blanks around") << "  ACTION=NotEngaged \n" << true << QStringList();
    QTest::newRow("free in lower case is not free") << "action=notengaged" << false << QStringList{busy};
    QTest::newRow("engaged by bob")
        << "ACTION=Engaged\nBy=bob" << false
        << QStringList{"The repository repo is in use by bob. Please wait until they are done, or agree with them first."};
    // A By of three spaces still counts as a name and is shown untrimmed, hence four spaces before
    // the full stop.
    QTest::newRow("a blank name is still a name")
        << "By=   " << false
        << QStringList{"The repository repo is in use by    . Please wait until they are done, or agree with them first."};
    QTest::newRow("nobody named") << "ACTION=Engaged" << false << QStringList{busy};
    QTest::newRow("no reply at all") << "" << false << QStringList{busy};
}

void TestEngagementChecks::repositoryReplies()
{
    QFETCH(QString, reply);
    QFETCH(bool, free);
    QFETCH(QStringList, shown);
    service_->setDefault(QStringLiteral("checkReposEngagement"), FakeReply::text(reply));

    (void)context_->findRepoOfPath(data_.path(QStringLiteral("repo/dummy.txt")));
    QCOMPARE(EngagementChecks(*context_).repositoryFree(QStringLiteral("repo")), free);
    QCOMPARE(dialogs_->messages(), shown);
    // The question is asked once per check, and no other endpoint is called.
    QCOMPARE(service_->requestCount(QStringLiteral("checkReposEngagement")), 1);
    VERIFY_NO_UNEXPECTED_REQUESTS(*service_);
}

void TestEngagementChecks::repositoryRequest()
{
    service_->setDefault(QStringLiteral("checkReposEngagement"), FakeReply::text(QStringLiteral("ACTION=NotEngaged")));
    (void)context_->findRepoOfPath(data_.path(QStringLiteral("repo/dummy.txt")));
    QVERIFY(EngagementChecks(*context_).repositoryFree(QStringLiteral("repo")));
    const RecordedRequest request = service_->lastRequest(QStringLiteral("checkReposEngagement"));
    // The repository body has the same fields as the file body, just without filepath.
    QCOMPARE(request.body, QByteArray(R"({"orgname":"acme","username":"u","reposname":"repo"})"));
    QCOMPARE(request.authorization(), QStringLiteral("t1"));
}

void TestEngagementChecks::hookOfAnotherOrganisation()
{
    // Nothing is asked: the file question tells the member, the repository question does not.
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg018b")));
    // No request is sent: the member is shown msg018b, and the message names the other
    // organisation.
    QCOMPARE(EngagementChecks(*context_).file(data_.path(QStringLiteral("other/x.txt"))), Engagement::Free);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(dialogs_->messages().first().contains(QLatin1String("acme2")));

    // Clears the record so the repository question's calls can be checked on their own.
    dialogs_->clearRecord();
    QVERIFY(EngagementChecks(*context_).repositoryFree(QStringLiteral("other")));
    QVERIFY(dialogs_->calls().isEmpty());
    // With no endpoint named, this counts requests of every kind, so neither question asked the
    // service.
    QCOMPARE(service_->requestCount(), 0);
}

void TestEngagementChecks::fileInNoRepository()
{
    service_->setDefault(QStringLiteral("checkFileEngagement"), FakeReply::text(QStringLiteral("NOTENGAGED")));
    // A file outside every repository is still asked about, with empty reposname and filepath
    // under the context's organisation.
    QCOMPARE(EngagementChecks(*context_).file(data_.path(QStringLiteral("loose.txt"))), Engagement::Free);
    QCOMPARE(service_->lastRequest().body, QByteArray(R"({"orgname":"acme","username":"u","reposname":"","filepath":""})"));

    // The repository looked up before (of another organisation) has nothing to say about it.
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg018b")));
    QCOMPARE(EngagementChecks(*context_).file(data_.path(QStringLiteral("other/x.txt"))), Engagement::Free);
    VERIFY_DIALOGS_DONE(*dialogs_);
    // After the lookup of "other", a loose file is again asked about without a message, so that
    // earlier lookup does not decide the organisation.
    QCOMPARE(EngagementChecks(*context_).file(data_.path(QStringLiteral("loose.txt"))), Engagement::Free);
    QCOMPARE(dialogs_->messages().size(), 1);
    QCOMPARE(service_->requestCount(QStringLiteral("checkFileEngagement")), 2);
}

void TestEngagementChecks::namesWithQuotesAndBackslashes()
{
    service_->setDefault(QStringLiteral("checkFileEngagement"), FakeReply::text(QStringLiteral("NOTENGAGED")));
    service_->setDefault(QStringLiteral("checkReposEngagement"), FakeReply::text(QStringLiteral("ACTION=NotEngaged")));
    // The username sent is taken from identityText, so a quote placed there must survive into the
    // JSON.
    context_->identityText = QStringLiteral("u\"v");
    const QString name = QStringLiteral("a\"b\\c .txt");
    // Only the path is built; the file is never written, and the check does not need it on disk.
    QCOMPARE(EngagementChecks(*context_).file(data_.path(QStringLiteral("repo/docs/") + name)), Engagement::Free);
    QJsonParseError error{};
    // Parsing the body back checks that quotes and backslashes are escaped as JSON needs and that
    // every value comes through unchanged.
    const QJsonObject body = QJsonDocument::fromJson(service_->lastRequest().body, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(body.value(QStringLiteral("filepath")).toString(), QStringLiteral("docs/") + name);
    QCOMPARE(body.value(QStringLiteral("username")).toString(), QStringLiteral("u\"v"));

    // The repository name goes into reposname as given, quote included.
    QVERIFY(EngagementChecks(*context_).repositoryFree(QStringLiteral("re\"po")));
    const QJsonObject repoBody = QJsonDocument::fromJson(service_->lastRequest().body, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(repoBody.value(QStringLiteral("reposname")).toString(), QStringLiteral("re\"po"));
}

// Runs the tests without a GUI application, which is enough since the dialogs are scripted.
QTEST_GUILESS_MAIN(TestEngagementChecks)
#include "tst_engagementchecks.moc"
