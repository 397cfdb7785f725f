// Repositories on the Git host: listing, choosing and creating them through the fake Git-host
// scripts and the fake service, checking the requests, the scripts' arguments and the messages;
// how the token and the webhook secret reach a script (its environment, never its command line).
#include "admin/GitHostRepos.h"
#include "admin/GitHostScripts.h"
#include "admin/ManagerKey.h"
#include "core/AppErrors.h"
#include "core/SecretCipher.h"
#include "tests/admin/AdminFixture.h"
#include "tests/support/ScopedEnvironment.h"

#include <QTest>

namespace {

// The host kind the tests take as the world's default gitSys. The scripts get it as their first
// argument, and messages such as msg111 and msg128 are formatted with it.
const QString kind = QStringLiteral("Gitlab");
// A five-part creation line with id 42 and namespace ns: on GitLab the webhook script receives 42,
// and on another host it receives ns/shop.
const QString recordOfShop = QStringLiteral("shop,42,git@h:ns/shop.git,https://h/ns/shop,ns\n");

} // namespace

// Drives GitHostRepos against a fresh world made before each test and dropped after it. The fake
// scripts record their arguments, their secret environment entries and their command lines.
class TestGitRepos : public QObject, public AdminLogicTest {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listing_data();
    void listing();
    void listingWithoutToken();
    void selectionShowsCloneUrlAndMembers();
    void selectionBeforeLogin();

    void creation_data();
    void creation();
    void creationWithManagerKey();
    void managerKeyForAnotherName();
    void managerKeyQueryCancelled();
    void creditsRefused();
    void noOrganisation();
    void refusedName();
    void idThatIsNoNumber();

    void secretsReachTheScriptInItsEnvironment_data();
    void secretsReachTheScriptInItsEnvironment();

private:
    // Sets default replies for the three creation requests. The credit check always answers the
    // lower-case ok that allows creation.
    void answerCreationServices(const QString& nameReply, const QString& secretReply);
    // The third argument the webhook script must receive: the service base URL with GigPostPush
    // appended.
    [[nodiscard]] QString webhookUrl() const { return api_->baseUrl() + QStringLiteral("GigPostPush"); }
};

void TestGitRepos::init()
{
    QVERIFY(makeWorld());
}

void TestGitRepos::cleanup()
{
    dropWorld();
}

// ---- listing -------------------------------------------------------------------------------------

void TestGitRepos::listing_data()
{
    const ShippedEnglish english; // the expected texts; each test row installs its own table
    QTest::addColumn<QByteArray>("output"); // null: no script installed
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("logged");

    // Quoted names are lowered and unquoted; no message is shown and nothing is logged.
    QTest::newRow("repositories")
        << QByteArray("\"Shop\",42,\"git@h:ns/shop.git\",\"ns/shop\",\"ns\"\r\n\"docs\",7,\"git@h:ns/docs.git\",\"ns/docs\",\"ns\"\r\n")
        << QStringList{QStringLiteral("shop"), QStringLiteral("docs")} << QStringList{} << QString();
    // The line with the bad id is left out of the list and must appear in the log, and no message
    // box is shown for it.
    QTest::newRow("a line with a bad id is left out and logged")
        << QByteArray("a,1,u,x,ns\nb,x2,u,x,ns\nc,3,u,x,ns\n") << QStringList{QStringLiteral("a"), QStringLiteral("c")}
        << QStringList{} << QStringLiteral("b,x2,u,x,ns");
    // An error line lists nothing and shows msg112. The log holds the text before the /smsg/ part,
    // ending in CRLF.
    QTest::newRow("an error record") << QByteArray("Error: 401 Unauthorized /smsg/7/\n") << QStringList{}
                                     << QStringList{msg("msg112")} << QStringLiteral("Error: 401 Unauthorized \r\n");
    // Without the script only msg006 is shown, naming the .sh file under the exe folder; <exe> is
    // replaced when the test checks.
    QTest::newRow("no script") << QByteArray() << QStringList{}
                               << QStringList{msg("msg006", {QStringLiteral("<exe>listRepos.sh")})} << QString();
}

// Per row, list() must replace the stale entry put in beforehand, trim the token in place, and
// pass the token only through the environment.
void TestGitRepos::listing()
{
    QFETCH(QByteArray, output);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, messages);
    QFETCH(QString, logged);
    // A null output leaves the script uninstalled, which is the "no script" row.
    if (!output.isNull())
        QVERIFY(scripts_->install(QStringLiteral("listRepos.bat"), output));
    // A list left over from earlier must not survive a listing; the repoNames comparison below
    // fails if it does.
    context_->repos.append({QStringLiteral("stale"), {}});
    context_->token = QStringLiteral("  tok  ");

    GitHostRepos(*context_).list();

    QCOMPARE(context_->token, QStringLiteral("tok"));
    // The stale entry is gone in every row, even when the script is missing or reports an error.
    QCOMPARE(repoNames(), listed);
    QStringList expected = messages;
    expected.replaceInStrings(QStringLiteral("<exe>"), install_->exeDir());
    QCOMPARE(dialogs_->messages(), expected);
    // Rows with nothing to log require the log to be empty, so a stray log line also fails them.
    if (logged.isEmpty())
        QCOMPARE(context_->logLines, QStringList{});
    else
        QVERIFY2(context_->logLines.join(QLatin1Char('\n')).contains(logged), qPrintable(context_->logLines.join('|')));
    if (!output.isNull()) {
        // The token in the environment, not among the arguments.
        QCOMPARE(scripts_->runs(QStringLiteral("listRepos.bat")), (QList<QStringList>{{kind}}));
        QCOMPARE(scripts_->secrets(QStringLiteral("listRepos.bat")), (QList<QStringList>{{QStringLiteral("DUV_GITHOST_TOKEN=tok")}}));
    }
    // Listing talks only to the script, never to the service.
    QCOMPARE(api_->requestCount(), 0);
}

// A token made only of blanks counts as none: msg111 is shown, the stored token becomes empty, and
// the script does not run.
void TestGitRepos::listingWithoutToken()
{
    QVERIFY(scripts_->install(QStringLiteral("listRepos.bat"), "a,1,u,x,ns\n"));
    context_->token = QStringLiteral(" \t ");
    dialogs_->expectMsg(TextMatch::exact(msg("msg111", {kind})));
    GitHostRepos(*context_).list();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(context_->token, QString());
    QCOMPARE(scripts_->runs(QStringLiteral("listRepos.bat")).size(), 0);
}

// With nothing selected, select() only empties the members list. With docs selected, it shows that
// repository's clone URL and asks the service for its members by POST.
void TestGitRepos::selectionShowsCloneUrlAndMembers()
{
    context_->repos.append({QStringLiteral("shop"), TProjectData{42, QStringLiteral("git@h:ns/shop.git"), QStringLiteral("ns")}});
    context_->repos.append({QStringLiteral("docs"), TProjectData{7, QStringLiteral("git@h:ns/docs.git"), QStringLiteral("ns")}});
    context_->memberList.append(QStringLiteral("old member"));
    api_->setDefault(QStringLiteral("getRepoActiveUsers"), FakeReply::text(QStringLiteral("zed\r\nann\n")));

    GitHostRepos(*context_).select(); // nothing selected: the members list only empties
    QVERIFY(context_->memberList.isEmpty());
    QCOMPARE(context_->cloneUrlText, QString());
    QCOMPARE(api_->requestCount(), 0);

    // selectRepo picks docs by name, the second entry, so the clone URL must come from the
    // selected record and not the first one.
    selectRepo(QStringLiteral("docs"));
    GitHostRepos(*context_).select();
    QCOMPARE(context_->cloneUrlText, QStringLiteral("git@h:ns/docs.git"));
    // In the service's order: the members list sorts what it shows.
    QCOMPARE(context_->memberList, (QStringList{QStringLiteral("zed"), QStringLiteral("ann")}));
    const RecordedRequest request = api_->lastRequest(QStringLiteral("getRepoActiveUsers"));
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, QByteArray(R"({"orgname":"acme","reposname":"docs"})"));
    QCOMPARE(request.authorization(), QStringLiteral("tok-1"));
    QVERIFY(dialogs_->messages().isEmpty());
}

// Without a session token, the clone URL is still shown, but the members request is replaced by
// msg113.
void TestGitRepos::selectionBeforeLogin()
{
    context_->repos.append({QStringLiteral("shop"), TProjectData{42, QStringLiteral("git@h:ns/shop.git"), QStringLiteral("ns")}});
    selectRepo(QStringLiteral("shop"));
    context_->sessionValues.pbToken.clear();
    dialogs_->expectMsg(TextMatch::exact(msg("msg113")));
    GitHostRepos(*context_).select();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(context_->cloneUrlText, QStringLiteral("git@h:ns/shop.git"));
    QCOMPARE(api_->requestCount(), 0);
}

// ---- creation ------------------------------------------------------------------------------------

void TestGitRepos::answerCreationServices(const QString& nameReply, const QString& secretReply)
{
    api_->setDefault(QStringLiteral("checkCredits/createRepo"), FakeReply::text(QStringLiteral("ok")));
    api_->setDefault(QStringLiteral("checkUniqueOrgRepo"), FakeReply::text(nameReply));
    api_->setDefault(QStringLiteral("createRepoSecret"), FakeReply::text(secretReply));
}

void TestGitRepos::creation_data()
{
    const ShippedEnglish english;
    QTest::addColumn<QString>("gitSys");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nameReply");
    QTest::addColumn<QByteArray>("createOutput");  // null: no script
    QTest::addColumn<QString>("secretReply");
    QTest::addColumn<QByteArray>("webhookOutput"); // null: no script
    QTest::addColumn<QStringList>("shown");        // "<exe>" stands for the exe folder
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<bool>("secretAsked");
    QTest::addColumn<QStringList>("webhookArgs");  // "<url>" stands for the webhook URL; empty: not run

    const QStringList shopOnly{QStringLiteral("shop")};
    const QStringList webhook42{kind, QStringLiteral("42"), QStringLiteral("<url>")};
    // The success text is msg128 with the host kind and a full stop as first argument and an empty
    // second one; with a manager key the second is msg128a.
    const QString done = msg("msg128", {kind + QLatin1Char('.'), QString()});
    // The one text shown when the creation output is a failure or no record at all.
    const QString failed = msg("msg124", {kind});

    // The full path: the name is free, the script prints a record, the secret arrives, and the
    // webhook script gets the kind, the id 42 and the URL.
    QTest::newRow("created with its webhook") << kind << QStringLiteral("shop") << QStringLiteral("OK")
                                              << recordOfShop.toUtf8() << QStringLiteral("s3cr3t")
                                              << QByteArray("{\"id\":9,\"url\":\"x\"}\n") << QStringList{done}
                                              << shopOnly << true << webhook42;
    // A name containing null is not taken for the failure record, and the webhook gets this
    // record's id, 43.
    QTest::newRow("a name holding null is created")
        << kind << QStringLiteral("nullable") << QStringLiteral("OK")
        << QByteArray("nullable,43,git@h:ns/nullable.git,https://h/ns/nullable,ns\n") << QStringLiteral("s3cr3t")
        << QByteArray("{\"id\":9}\n") << QStringList{done} << QStringList{QStringLiteral("nullable")} << true
        << QStringList{kind, QStringLiteral("43"), QStringLiteral("<url>")};
    // On a host other than GitLab, the webhook is given the namespaced path ns/shop instead of the
    // id.
    QTest::newRow("another host: the namespaced path")
        << QStringLiteral("Gitea") << QStringLiteral("shop") << QStringLiteral("OK") << recordOfShop.toUtf8()
        << QStringLiteral("s3cr3t") << QByteArray("ok\n") << QStringList{msg("msg128", {QStringLiteral("Gitea."), QString()})}
        << shopOnly << true
        << QStringList{QStringLiteral("Gitea"), QStringLiteral("ns/shop"), QStringLiteral("<url>")};
    // A reply that is a message key is shown formatted with the typed name and the organisation;
    // the script is installed but not run, and no secret is asked for.
    QTest::newRow("name taken: the reply's message, formatted with name and organisation")
        << kind << QStringLiteral("shop") << QStringLiteral("msg141b") << QByteArray("unused") << QString()
        << QByteArray() << QStringList{msg("msg141b", {QStringLiteral("shop"), QStringLiteral("acme")})}
        << QStringList{} << false << QStringList{};
    // A reply that is no key is shown verbatim, its percent sign included.
    QTest::newRow("an unknown reply is shown as it came") << kind << QStringLiteral("shop") << QStringLiteral("50% used")
                                                          << QByteArray("unused") << QString() << QByteArray()
                                                          << QStringList{QStringLiteral("50% used")} << QStringList{}
                                                          << false << QStringList{};
    // An empty reply is shown as whatever ::tr gives for an empty key, and the creation test
    // requires that text not to be blank.
    QTest::newRow("no answer to the name check") << kind << QStringLiteral("shop") << QString() << QByteArray("unused")
                                                 << QString() << QByteArray() << QStringList{::tr(QString())}
                                                 << QStringList{} << false << QStringList{};
    // Output that is JSON holding null ends in the general failure message, with nothing listed.
    QTest::newRow("null in an error record") << kind << QStringLiteral("shop") << QStringLiteral("OK")
                                             << QByteArray("{\"id\": null, \"message\": \"taken\"}\n") << QString()
                                             << QByteArray() << QStringList{failed} << QStringList{} << false
                                             << QStringList{};
    QTest::newRow("output that is no record") << kind << QStringLiteral("shop") << QStringLiteral("OK")
                                              << QByteArray("Segmentation fault\n") << QString() << QByteArray()
                                              << QStringList{failed} << QStringList{} << false << QStringList{};
    // A missing creation script stops everything after its own message: no secret, no webhook,
    // nothing listed.
    QTest::newRow("no creation script: nothing after its message")
        << kind << QStringLiteral("shop") << QStringLiteral("OK") << QByteArray() << QString() << QByteArray()
        << QStringList{msg("msg006", {QStringLiteral("<exe>create_repos.sh")})} << QStringList{} << false << QStringList{};
    // The record's path is blank, so the repository is still listed under the typed name. No
    // secret is requested and no webhook is added, and msg129 is shown with the host name.
    QTest::newRow("no record of the path on another host: no webhook")
        << QStringLiteral("Gitea") << QStringLiteral("shop") << QStringLiteral("OK") << QByteArray(" ,42,git@h:x.git,y,ns\n")
        << QString() << QByteArray() << QStringList{msg("msg129", {QStringLiteral("Gitea"), QString()})} << shopOnly
        << false << QStringList{};
    // An empty secret reply gives msg126 and no webhook run, while the new repository stays
    // listed.
    QTest::newRow("no secret") << kind << QStringLiteral("shop") << QStringLiteral("OK") << recordOfShop.toUtf8()
                               << QString() << QByteArray() << QStringList{msg("msg126")} << shopOnly << true
                               << QStringList{};
    // A reply beginning with Error: is treated the same as no secret at all.
    QTest::newRow("an error instead of the secret") << kind << QStringLiteral("shop") << QStringLiteral("OK")
                                                    << recordOfShop.toUtf8() << QStringLiteral("Error: no")
                                                    << QByteArray() << QStringList{msg("msg126")} << shopOnly << true
                                                    << QStringList{};
    // The webhook script runs with the usual arguments, but its lower-case error: output turns the
    // result into msg129.
    QTest::newRow("the webhook is refused") << kind << QStringLiteral("shop") << QStringLiteral("OK")
                                            << recordOfShop.toUtf8() << QStringLiteral("s3cr3t")
                                            << QByteArray("error: 404 Project Not Found\n")
                                            << QStringList{msg("msg129", {kind, QString()})} << shopOnly << true
                                            << webhook42;
    // Without the webhook script, its msg006 replaces the success message.
    QTest::newRow("no webhook script: no success")
        << kind << QStringLiteral("shop") << QStringLiteral("OK") << recordOfShop.toUtf8() << QStringLiteral("s3cr3t")
        << QByteArray() << QStringList{msg("msg006", {QStringLiteral("<exe>add_webhook.sh")})} << shopOnly << true
        << QStringList{};
}

// One create() per row: the name is typed with a blank on each side, and the requests, script
// runs, secret, webhook, messages, list and log are all checked.
void TestGitRepos::creation()
{
    QFETCH(QString, gitSys);
    QFETCH(QString, name);
    QFETCH(QString, nameReply);
    QFETCH(QByteArray, createOutput);
    QFETCH(QString, secretReply);
    QFETCH(QByteArray, webhookOutput);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, listed);
    QFETCH(bool, secretAsked);
    QFETCH(QStringList, webhookArgs);

    context_->settingsValues.gitSys = gitSys;
    answerCreationServices(nameReply, secretReply);
    if (!createOutput.isNull())
        QVERIFY(scripts_->install(QStringLiteral("create_repos.bat"), createOutput));
    if (!webhookOutput.isNull())
        QVERIFY(scripts_->install(QStringLiteral("add_webhook.bat"), webhookOutput));
    // The blanks around the token must not reach the script environment, which is expected to read
    // tok.
    context_->token = QStringLiteral(" tok ");
    // The typed name is padded with blanks, so the trimmed name in the parameters and script
    // arguments shows it was trimmed.
    dialogs_->expectInput(TextMatch::exact(msg("msg137a")), QStringLiteral(" ") + name + QStringLiteral(" "))
        .caption(TextMatch::exact(msg("msg137", {gitSys})));

    GitHostRepos(*context_).create();

    VERIFY_DIALOGS_DONE(*dialogs_);
    shown.replaceInStrings(QStringLiteral("<exe>"), install_->exeDir());
    QCOMPARE(dialogs_->messages(), shown);
    // Every shown text must hold something besides blanks, the empty-key translation included.
    for (const QString& text : std::as_const(shown))
        QVERIFY2(!text.trimmed().isEmpty(), "a blank message box");
    QCOMPARE(repoNames(), listed);

    // The credit check runs exactly once per create, whatever happens later.
    QCOMPARE(api_->requestCount(QStringLiteral("checkCredits/createRepo")), 1);
    const RecordedRequest nameCheck = api_->lastRequest(QStringLiteral("checkUniqueOrgRepo"));
    QCOMPARE(nameCheck.method, QByteArray("GET"));
    // The third parameter is 0 when no manager key was used, as here, and 1 with one.
    QCOMPARE(nameCheck.params, (QStringList{QStringLiteral("acme"), name, QStringLiteral("0")}));
    QCOMPARE(nameCheck.authorization(), QStringLiteral("tok-1"));
    QVERIFY(nameCheck.body.isEmpty());
    // The creation script runs only after the name check answers OK.
    if (!createOutput.isNull() && nameReply == QLatin1String("OK")) {
        QCOMPARE(scripts_->runs(QStringLiteral("create_repos.bat")), (QList<QStringList>{{gitSys, name}}));
        QCOMPARE(scripts_->secrets(QStringLiteral("create_repos.bat")), (QList<QStringList>{{QStringLiteral("DUV_GITHOST_TOKEN=tok")}}));
    }
    if (!createOutput.isNull() && nameReply != QLatin1String("OK"))
        QCOMPARE(scripts_->runs(QStringLiteral("create_repos.bat")).size(), 0);
    QCOMPARE(api_->requestCount(QStringLiteral("createRepoSecret")), secretAsked ? 1 : 0);
    if (secretAsked)
        QCOMPARE(api_->lastRequest(QStringLiteral("createRepoSecret")).bodyText(),
                 QStringLiteral(R"({"orgname":"acme","reposname":"%1","ismanager":0})").arg(name));
    // Rows with empty webhookArgs expect no webhook run and no secrets recorded for it.
    webhookArgs.replaceInStrings(QStringLiteral("<url>"), webhookUrl());
    if (!webhookOutput.isNull()) {
        QCOMPARE(scripts_->runs(QStringLiteral("add_webhook.bat")),
                 webhookArgs.isEmpty() ? QList<QStringList>{} : QList<QStringList>{webhookArgs});
        const QStringList secrets{QStringLiteral("DUV_GITHOST_TOKEN=tok"), QStringLiteral("DUV_WEBHOOK_SECRET=s3cr3t")};
        QCOMPARE(scripts_->secrets(QStringLiteral("add_webhook.bat")),
                 webhookArgs.isEmpty() ? QList<QStringList>{} : QList<QStringList>{secrets});
    }
    // After a creation that lists a repository, the clone URL shown is the first listed
    // repository's.
    if (!listed.isEmpty())
        QCOMPARE(context_->cloneUrlText, context_->repos.at(0).data.cloneUrl);
    // Neither the token nor the secret reaches the log.
    const QString log = context_->logLines.join(QLatin1Char('\n'));
    QVERIFY(!log.contains(QLatin1String("tok")));
    QVERIFY(!log.contains(QLatin1String("s3cr3t")));
}

// A context without a token makes create() ask for a manager key first. Its token reaches both
// scripts through their environment, the checks carry the manager flag 1, and the success text
// gains msg128a.
void TestGitRepos::creationWithManagerKey()
{
    answerCreationServices(QStringLiteral("OK"), QStringLiteral("s3cr3t"));
    QVERIFY(scripts_->install(QStringLiteral("create_repos.bat"), recordOfShop.toUtf8()));
    QVERIFY(scripts_->install(QStringLiteral("add_webhook.bat"), "{\"id\":9}\n"));
    // With the key, the list is expected to stay as it was, holding docs only, although the clone
    // URL shows the new repository.
    context_->repos.append({QStringLiteral("docs"), {}});
    // The owner typed the token with a blank after it; the key opens under the manager's full name.
    const QString key = makeManagerKey(QStringLiteral("tok-owner "), QStringLiteral("Ann Lee"));
    // The key is pasted with its label in front and CRLF after it, and it must still be read.
    dialogs_->expectInput(TextMatch::exact(msg("msg136a")), QStringLiteral("Encrypted Manager Key:") + key + QStringLiteral("\r\n"))
        .caption(TextMatch::exact(msg("msg136")));
    dialogs_->expectInput(TextMatch::exact(msg("msg137a")), QStringLiteral("shop"));

    GitHostRepos(*context_).create();

    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(api_->lastRequest(QStringLiteral("checkUniqueOrgRepo")).params.value(2), QStringLiteral("1"));
    QCOMPARE(api_->lastRequest(QStringLiteral("createRepoSecret")).bodyText(),
             QStringLiteral(R"({"orgname":"acme","reposname":"shop","ismanager":1})"));
    // The token out of the key reaches the scripts in their environment only.
    QCOMPARE(scripts_->runs(QStringLiteral("create_repos.bat")), (QList<QStringList>{{kind, QStringLiteral("shop")}}));
    // The blank the owner typed after the token is trimmed away.
    QCOMPARE(scripts_->secrets(QStringLiteral("create_repos.bat")), (QList<QStringList>{{QStringLiteral("DUV_GITHOST_TOKEN=tok-owner")}}));
    QCOMPARE(scripts_->runs(QStringLiteral("add_webhook.bat")), (QList<QStringList>{{kind, QStringLiteral("42"), webhookUrl()}}));
    QCOMPARE(scripts_->secrets(QStringLiteral("add_webhook.bat")),
             (QList<QStringList>{{QStringLiteral("DUV_GITHOST_TOKEN=tok-owner"), QStringLiteral("DUV_WEBHOOK_SECRET=s3cr3t")}}));
    QCOMPARE(repoNames(), QStringList{QStringLiteral("docs")});
    QCOMPARE(context_->cloneUrlText, QStringLiteral("git@h:ns/shop.git"));
    QCOMPARE(dialogs_->messages(), QStringList{msg("msg128", {kind + QLatin1Char('.'), msg("msg128a")})});
    QVERIFY(!context_->logLines.join(QLatin1Char('\n')).contains(QLatin1String("tok-owner")));
}

// A key made under the full name Bob Smith is refused with msg121 before any repository name is
// asked for.
void TestGitRepos::managerKeyForAnotherName()
{
    api_->setDefault(QStringLiteral("checkCredits/createRepo"), FakeReply::text(QStringLiteral("ok")));
    const QString key = makeManagerKey(QStringLiteral("tok-owner"), QStringLiteral("Bob Smith"));
    dialogs_->expectInput(TextMatch::exact(msg("msg136a")), key);
    dialogs_->expectMsg(TextMatch::exact(msg("msg121", {kind})));
    GitHostRepos(*context_).create();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->questions().size(), 1); // no name was asked for
    // Only the credit check reached the service.
    QCOMPARE(api_->requestCount(), 1);
}

// Cancelling the key prompt, or answering with blanks only, ends create() with no message. Each of
// the two runs still makes its credit check, giving two requests.
void TestGitRepos::managerKeyQueryCancelled()
{
    api_->setDefault(QStringLiteral("checkCredits/createRepo"), FakeReply::text(QStringLiteral("ok")));
    for (const std::optional<QString>& answer : {std::optional<QString>(), std::optional<QString>(QStringLiteral("  "))}) {
        if (answer)
            dialogs_->expectInput(TextMatch::exact(msg("msg136a")), *answer);
        else
            dialogs_->expectInputCancel(TextMatch::exact(msg("msg136a")));
        GitHostRepos(*context_).create();
        VERIFY_DIALOGS_DONE(*dialogs_);
    }
    QVERIFY(dialogs_->messages().isEmpty());
    QCOMPARE(api_->requestCount(), 2);
}

// The credits reply must be exactly ok. Here the box msg148c with Yes and Cancel is answered with
// Cancel, and nothing is opened on the desktop.
void TestGitRepos::creditsRefused()
{
    api_->setDefault(QStringLiteral("checkCredits/createRepo"), FakeReply::text(QStringLiteral("OK")));
    context_->token = QStringLiteral("tok");
    dialogs_->expectBox(TextMatch::exact(msg("msg148c", {msg("msg501")})), DlgButton::Cancel)
        .caption(TextMatch::exact(msg("msg148b")))
        .buttons({DlgButton::Yes, DlgButton::Cancel});
    GitHostRepos(*context_).create();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(api_->requestCount(), 1); // "OK" is not the "ok" that allows it
    QVERIFY(desktop_->opened.isEmpty());
}

// With no organisation set, create() shows msg148 after the credit check and asks no question.
void TestGitRepos::noOrganisation()
{
    api_->setDefault(QStringLiteral("checkCredits/createRepo"), FakeReply::text(QStringLiteral("ok")));
    context_->sessionValues.orgName.clear();
    context_->token = QStringLiteral("tok");
    dialogs_->expectMsg(TextMatch::exact(msg("msg148")));
    GitHostRepos(*context_).create();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(dialogs_->questions().isEmpty());
}

// My-Shop is refused with msg081b and then msg122, and no name check reaches the service.
void TestGitRepos::refusedName()
{
    api_->setDefault(QStringLiteral("checkCredits/createRepo"), FakeReply::text(QStringLiteral("ok")));
    context_->token = QStringLiteral("tok");
    dialogs_->expectInput(TextMatch::exact(msg("msg137a")), QStringLiteral("My-Shop"));
    dialogs_->expectMsg(TextMatch::exact(msg("msg081b")));
    dialogs_->expectMsg(TextMatch::exact(msg("msg122")));
    GitHostRepos(*context_).create();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(api_->requestCount(), 1);
}

// A creation record whose id is no number makes create() throw AppError after logging the script
// output. No secret is requested and no webhook is run.
void TestGitRepos::idThatIsNoNumber()
{
    answerCreationServices(QStringLiteral("OK"), QStringLiteral("s3cr3t"));
    QVERIFY(scripts_->install(QStringLiteral("create_repos.bat"), "shop,4x2,git@h:ns/shop.git,w,ns\n"));
    QVERIFY(scripts_->install(QStringLiteral("add_webhook.bat"), "{\"id\":9}\n"));
    context_->token = QStringLiteral("tok");
    dialogs_->expectInput(TextMatch::exact(msg("msg137a")), QStringLiteral("shop"));
    // The error is thrown out of create() instead of being shown in a message box.
    QVERIFY_THROWS_EXCEPTION(AppError, GitHostRepos(*context_).create());
    // The repository may exist: what the script printed is in the log.
    QVERIFY(context_->logLines.join(QLatin1Char('\n')).contains(QLatin1String("shop,4x2,git@h:ns/shop.git,w,ns")));
    QCOMPARE(scripts_->runs(QStringLiteral("add_webhook.bat")).size(), 0);
    QCOMPARE(api_->requestCount(QStringLiteral("createRepoSecret")), 0);
}

// ---- the scripts' secrets ------------------------------------------------------------------------

void TestGitRepos::secretsReachTheScriptInItsEnvironment_data()
{
    // Token and secret values that shells, quoting or line handling could change; each must reach
    // the script byte for byte.
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("secret");
    QTest::newRow("plain") << QStringLiteral("glpat-AbCdEf1234567890") << QStringLiteral("hook-s3cr3t");
    QTest::newRow("quotes and blanks") << QStringLiteral("to\"k 'en") << QStringLiteral(" s \"e\" 'c' ");
    QTest::newRow("backslashes, also last") << QStringLiteral("t\\ok\\\\") << QStringLiteral("se\\\"cret\\");
    QTest::newRow("line breaks") << QStringLiteral("tok\nen") << QStringLiteral("sec\r\nret\n");
    QTest::newRow("non-ASCII") << QStringLiteral("t\u00f6k\u00e9n-\u20ac") << QStringLiteral("\u79d8\u5bc6-\U0001F511");
    // Command substitution, backquotes, ; and $HOME* must arrive as literal text and must not be
    // run.
    QTest::newRow("shell words") << QStringLiteral("$(touch pwned)") << QStringLiteral("`id`;$HOME*");
    // The secret is a substring of the token, yet the printed token must still be masked whole, as
    // eight stars.
    QTest::newRow("the secret inside the token") << QStringLiteral("abc-hidden-xyz") << QStringLiteral("hidden");
    // An empty secret means the variable is not set at all, so the script prints its unset
    // default.
    QTest::newRow("no webhook secret") << QStringLiteral("tok-only") << QString();
}

// Runs the webhook script directly through runGitHostScript and checks its arguments, its secret
// environment entries, its exact command line and its masked output.
void TestGitRepos::secretsReachTheScriptInItsEnvironment()
{
    QFETCH(QString, token);
    QFETCH(QString, secret);
    // Values the client itself was started with never reach a script in place of the ones given.
    ScopedEnvironment outer;
    outer.set("DUV_GITHOST_TOKEN", QByteArray("outer-token"));
    outer.set("DUV_WEBHOOK_SECRET", QByteArray("outer-secret"));
    // The script prints both back, as one dumping a failed request with its headers would.
    QVERIFY(scripts_->install(QStringLiteral("add_webhook.bat"), "done\n",
                              "printf 'token=%s secret=%s\\n' \"$DUV_GITHOST_TOKEN\" \"${DUV_WEBHOOK_SECRET-unset}\"\n"));
    // Plain arguments with no secret among them; the command-line check below requires nothing
    // else to be added.
    const QStringList args{kind, QStringLiteral("42"), QStringLiteral("http://h/GigPostPush")};

    const CapturedRun run = runGitHostScript(githostscripts::addWebhook, args, {token, secret});

    QVERIFY(run.ran);
    QCOMPARE(scripts_->runs(QStringLiteral("add_webhook.bat")), QList<QStringList>{args});
    QStringList expected{QStringLiteral("DUV_GITHOST_TOKEN=") + token};
    if (!secret.isEmpty())
        expected.append(QStringLiteral("DUV_WEBHOOK_SECRET=") + secret);
    QCOMPARE(scripts_->secrets(QStringLiteral("add_webhook.bat")), QList<QStringList>{expected});
    // The script is started as /bin/sh with its path and the arguments only, so neither secret can
    // appear on the command line.
    const QStringList commandLine{QStringLiteral("/bin/sh"), install_->exeDir() + QStringLiteral("add_webhook.sh")};
    QCOMPARE(scripts_->commandLines(QStringLiteral("add_webhook.bat")), QList<QStringList>{commandLine + args});
    // What it printed comes back with both masked, a line break in one as the output writes it.
    const QString secretShown = secret.isEmpty() ? QStringLiteral("unset") : QStringLiteral("********");
    QCOMPARE(run.output, QStringLiteral("token=******** secret=") + secretShown + QStringLiteral("\r\ndone\r\n"));
}

QTEST_MAIN(TestGitRepos)
#include "tst_gitrepos.moc"

