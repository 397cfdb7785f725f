// Managers and the manager key: an owner's token encrypted for a registered manager and put on the
// clipboard, and the designation that proves with that key whom it was made for.
#include "admin/ManagerCommands.h"
#include "admin/ManagerKey.h"
#include "core/SecretCipher.h"
#include "tests/admin/AdminFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace {

// Owner token typed into the token field by the tests that need the clipboard to hold exactly
// v3Key; keyRefused also uses it as a field that is not blank.
const QString v3Token = QStringLiteral("glpat-AbCdEf1234567890xyz");
// The known answer of the cipher for that token under "Bob Smith".
const QString v3Key = QStringLiteral("Encrypted Manager Key:tr6YCd+aD3ENszu22a7wdTTEg+4oYyvV7B4G00tCgQU=");
// The manager's name as typed: the registration check receives it as "Bob_Smith", with the blank
// turned into an underscore, while the designation body keeps the blank.
const QString bob = QStringLiteral("Bob Smith");

// Dereferences the application's clipboard without a check, so it works only while the application
// object made by QTEST_MAIN is alive.
QClipboard& clipboard()
{
    return *QGuiApplication::clipboard();
}

} // namespace

// QObject supplies the slot machinery QTest drives, and AdminLogicTest supplies the fake service
// (api_), the scripted dialogs (dialogs_), the context and the world set up and torn down around
// every slot.
class TestManagerKey : public QObject, public AdminLogicTest {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void keyForARegisteredManagerThenDesignation();
    void keyRefused_data();
    void keyRefused();
    void keyKeepsTheTokenAsTyped();
    void keyOfferDeclined();

    void designation_data();
    void designation();
    void designationNeedsCredits();
    void designationWithoutAKeyOnTheClipboard();
    void tokenMaskToggles();

private:
    // The credit check answers "ok" so a designation goes on to ask for the name;
    // designationNeedsCredits shows that a reply of "no" stops it at a box instead.
    void allowDesignation() { api_->setDefault(QStringLiteral("checkCredits/createRepo"), FakeReply::text(QStringLiteral("ok"))); }
};

// A fresh world for every test, and known clipboard text so a test can tell whether a command
// wrote the clipboard or left it alone.
void TestManagerKey::init()
{
    QVERIFY(makeWorld());
    clipboard().setText(QStringLiteral("clipboard before"));
}

void TestManagerKey::cleanup()
{
    dropWorld();
}

// Follows the whole path: the trimmed name is checked with the service, the key goes to the
// clipboard, Yes on the offer runs the designation within the same call, and the remembered
// manager name becomes the name checked.
void TestManagerKey::keyForARegisteredManagerThenDesignation()
{
    api_->setDefault(QStringLiteral("checkIfRegisteredUser"), FakeReply::text(QStringLiteral("OK")));
    allowDesignation();
    api_->setDefault(QStringLiteral("setunsetmanager"), FakeReply::text(QStringLiteral("Manager set /smsg/5/")));
    context_->repos.append({QStringLiteral("shop"), {}});
    selectRepo(QStringLiteral("shop"));
    context_->token = v3Token;
    // Blanks around the typed name must not reach the check, the offer message or the body.
    dialogs_->expectInput(TextMatch::exact(msg("msg078a")), QStringLiteral(" Bob Smith ")).caption(TextMatch::exact(msg("msg078")));
    dialogs_->expectBox(TextMatch::exact(msg("msg091", {bob, bob})), DlgButton::Yes)
        .caption(TextMatch::exact(msg("msg091a")))
        .buttons({DlgButton::Yes, DlgButton::Cancel});
    // The name prompt starts with the name just checked, and its caption carries the repository
    // name.
    dialogs_->expectInput(TextMatch::exact(msg("msg148a")), bob)
        .caption(TextMatch::exact(msg("msg048", {QStringLiteral("shop")})))
        .initial(TextMatch::exact(bob));
    // The reply "Manager set /smsg/5/" is shown with its trailing "/smsg/5/" cut off and the blank
    // before it kept.
    dialogs_->expectMsg(TextMatch::exact(QStringLiteral("Manager set ")));

    ManagerCommands(*context_).makeKey();

    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(clipboard().text(), v3Key);
    QCOMPARE(api_->lastRequest(QStringLiteral("checkIfRegisteredUser")).params, QStringList{QStringLiteral("Bob_Smith")});
    QCOMPARE(context_->sessionValues.managerName, bob);
    const RecordedRequest designation = api_->lastRequest(QStringLiteral("setunsetmanager"));
    QCOMPARE(designation.method, QByteArray("POST"));
    QCOMPARE(designation.body, QByteArray(R"({"manager":"Bob Smith","reposname":"shop","orgname":"acme"})"));
    // The request is authorised with the fixture's session token, not with the owner token that
    // went into the key.
    QCOMPARE(designation.authorization(), QStringLiteral("tok-1"));
    QVERIFY(context_->logLines.isEmpty());
}

void TestManagerKey::keyRefused_data()
{
    const ShippedEnglish english;
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");   // null: not asked
    QTest::addColumn<QString>("reply");  // null: not asked
    QTest::addColumn<QStringList>("shown");
    // A field of blanks counts as empty: it is refused before the name is asked, so there is no
    // name, no reply and no check.
    QTest::newRow("an empty token field") << QStringLiteral("  ") << QString() << QString() << QStringList{msg("msg156")};
    // The owner's own name is refused before any request is sent.
    QTest::newRow("the member's own name") << v3Token << QStringLiteral("Ann Lee") << QString() << QStringList{msg("msg078b")};
    QTest::newRow("not a registered user") << v3Token << bob << QStringLiteral("NO") << QStringList{msg("msg078c", {bob})};
    // The reply must be "OK" exactly; "ok" is refused just like "NO".
    QTest::newRow("a reply in other capitals") << v3Token << bob << QStringLiteral("ok") << QStringList{msg("msg078c", {bob})};
    // A blank name ends the command silently, with no message and no request.
    QTest::newRow("no name") << v3Token << QStringLiteral("  ") << QString() << QStringList{};
}

void TestManagerKey::keyRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, name);
    QFETCH(QString, reply);
    QFETCH(QStringList, shown);
    // A reply is set only for rows that reach the service; the last check then expects exactly one
    // request for those rows and none for the others.
    if (!reply.isNull())
        api_->setDefault(QStringLiteral("checkIfRegisteredUser"), FakeReply::text(reply));
    context_->token = field;
    if (!name.isNull())
        dialogs_->expectInput(TextMatch::exact(msg("msg078a")), name);
    ManagerCommands(*context_).makeKey();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages(), shown);
    // Every refusal leaves the clipboard as init set it.
    QCOMPARE(clipboard().text(), QStringLiteral("clipboard before"));
    QCOMPARE(api_->requestCount(QStringLiteral("checkIfRegisteredUser")), reply.isNull() ? 0 : 1);
}

void TestManagerKey::keyKeepsTheTokenAsTyped()
{
    // Both names pass the registration check, and Cancel on the offer keeps each run to making the
    // key.
    api_->setDefault(QStringLiteral("checkIfRegisteredUser"), FakeReply::text(QStringLiteral("OK")));
    // The owner's own name in other capitals is another name.
    for (const QString& manager : {bob, QStringLiteral("ann lee")}) {
        // The trailing blank is part of the token the key carries.
        context_->token = QStringLiteral("tok ");
        dialogs_->expectInput(TextMatch::exact(msg("msg078a")), manager);
        dialogs_->expectBox(TextMatch::exact(msg("msg091", {manager, manager})), DlgButton::Cancel);
        ManagerCommands(*context_).makeKey();
        VERIFY_DIALOGS_DONE(*dialogs_);
        const QString key = clipboard().text();
        QVERIFY(key.startsWith(kManagerKeyLabel));
        // Opening with the same name gives back the token with its blank, and the key differs from
        // one made of the trimmed token, so nothing trimmed it on the way.
        QCOMPARE(openManagerKey(key, manager), QStringLiteral("tok "));
        QVERIFY(key != makeManagerKey(QStringLiteral("tok"), manager));
    }
}

void TestManagerKey::keyOfferDeclined()
{
    api_->setDefault(QStringLiteral("checkIfRegisteredUser"), FakeReply::text(QStringLiteral("OK")));
    context_->token = v3Token;
    dialogs_->expectInput(TextMatch::exact(msg("msg078a")), bob);
    dialogs_->expectBox(TextMatch::exact(msg("msg091", {bob, bob})), DlgButton::Cancel);
    ManagerCommands(*context_).makeKey();
    VERIFY_DIALOGS_DONE(*dialogs_);
    // The key stays for a designation later; nothing was designated.
    QCOMPARE(clipboard().text(), v3Key);
    QCOMPARE(context_->sessionValues.managerName, QString());
    // Only the registration check was sent; neither a credit check nor a designation followed the
    // Cancel.
    QCOMPARE(api_->requestCount(), 1);
}

void TestManagerKey::designation_data()
{
    const ShippedEnglish english;
    QTest::addColumn<QString>("clipboardText");
    QTest::addColumn<QString>("repo");    // null: the selected entry "shop"
    QTest::addColumn<QString>("manager"); // null: not asked
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QByteArray>("body"); // empty: no designation sent
    QTest::addColumn<QString>("managerAfter");

    // The body that every row designating "shop" for Bob expects; its orgname comes from the
    // fixture.
    const QByteArray shopForBob(R"({"manager":"Bob Smith","reposname":"shop","orgname":"acme"})");
    // After a designation succeeds, the remembered manager name is not replaced by the name that
    // was sent.
    QTest::newRow("the key of the manager named") << v3Key << QString() << bob << QStringList{QStringLiteral("Done")}
                                                  << shopForBob << QStringLiteral("remembered");
    QTest::newRow("a name with blanks around is sent trimmed")
        << v3Key << QString() << QStringLiteral("  Bob Smith ") << QStringList{QStringLiteral("Done")} << shopForBob
        << QStringLiteral("remembered");
    QTest::newRow("a repository typed") << v3Key << QStringLiteral("docs") << bob << QStringList{QStringLiteral("Done")}
                                        << QByteArray(R"({"manager":"Bob Smith","reposname":"docs","orgname":"acme"})")
                                        << QStringLiteral("remembered");
    // "Bob" is only part of the name the key was made for, and the key does not open for it; the
    // remembered name is then cleared.
    QTest::newRow("a key made for another name") << v3Key << QString() << QStringLiteral("Bob")
                                                 << QStringList{msg("msg149c")} << QByteArray() << QString();
    // The label followed by a cut-off cipher text fails just like a key made for another name.
    QTest::newRow("the key with garbage after the label")
        << QStringLiteral("Encrypted Manager Key:tr6YCd+aD3ENszu22a7w") << QString() << bob << QStringList{msg("msg149c")}
        << QByteArray() << QString();
    // A typed repository name with a hyphen is refused before the manager name is asked, and the
    // remembered name stays.
    QTest::newRow("a repository name that is no identifier") << v3Key << QStringLiteral("My-Repo") << QString()
                                                             << QStringList{msg("msg122")} << QByteArray()
                                                             << QStringLiteral("remembered");
    QTest::newRow("no manager named") << v3Key << QString() << QStringLiteral(" ") << QStringList{} << QByteArray()
                                      << QStringLiteral("remembered");
}

void TestManagerKey::designation()
{
    QFETCH(QString, clipboardText);
    QFETCH(QString, repo);
    QFETCH(QString, manager);
    QFETCH(QStringList, shown);
    QFETCH(QByteArray, body);
    QFETCH(QString, managerAfter);
    allowDesignation();
    api_->setDefault(QStringLiteral("setunsetmanager"), FakeReply::text(QStringLiteral("Done")));
    // A name remembered from earlier, expected as the initial text of the name prompt.
    context_->sessionValues.managerName = QStringLiteral("remembered");
    clipboard().setText(clipboardText);
    context_->repos.append({QStringLiteral("shop"), {}});
    // With no typed repository the row uses the selected "shop"; otherwise nothing is selected and
    // the repository prompt's caption gets an empty argument.
    if (repo.isNull())
        selectRepo(QStringLiteral("shop"));
    else
        dialogs_->expectInput(TextMatch::exact(msg("msg149b")), repo).caption(TextMatch::exact(msg("msg149", {QString()})));
    if (!manager.isNull())
        dialogs_->expectInput(TextMatch::exact(msg("msg148a")), manager).initial(TextMatch::exact(QStringLiteral("remembered")));

    ManagerCommands(*context_).designate();

    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages(), shown);
    QCOMPARE(api_->requestCount(QStringLiteral("setunsetmanager")), body.isEmpty() ? 0 : 1);
    if (!body.isEmpty())
        QCOMPARE(api_->lastRequest(QStringLiteral("setunsetmanager")).body, body);
    QCOMPARE(context_->sessionValues.managerName, managerAfter);
    // Unlike a clipboard without a key, none of these rows asks for the focus.
    QCOMPARE(context_->focusRequests, 0);
    QVERIFY(context_->logLines.isEmpty());
}

void TestManagerKey::designationNeedsCredits()
{
    // The box shows msg501, a blank line and the reply text, and Cancel ends the command after
    // that single request.
    api_->setDefault(QStringLiteral("checkCredits/createRepo"), FakeReply::text(QStringLiteral("no")));
    clipboard().setText(v3Key);
    dialogs_->expectBox(TextMatch::exact(msg("msg148c", {msg("msg501") + QStringLiteral("\n\nno")})), DlgButton::Cancel)
        .caption(TextMatch::exact(msg("msg148b")));
    ManagerCommands(*context_).designate();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(api_->requestCount(), 1);

    // With no organisation name the command stops at msg148 before the credit check, so the
    // request count does not grow.
    context_->sessionValues.orgName.clear();
    dialogs_->expectMsg(TextMatch::exact(msg("msg148")));
    ManagerCommands(*context_).designate();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(api_->requestCount(), 1);
}

void TestManagerKey::designationWithoutAKeyOnTheClipboard()
{
    allowDesignation();
    // Plain text, the label in small letters and an empty clipboard all count as no key, so the
    // label is matched with its capitals.
    for (const QString& text : {QStringLiteral("hello"), QStringLiteral("encrypted manager key:x"), QString()}) {
        clipboard().setText(text);
        dialogs_->expectMsg(TextMatch::exact(msg("msg149a")));
        ManagerCommands(*context_).designate();
        VERIFY_DIALOGS_DONE(*dialogs_);
    }
    // Each of the three refusals asked for the focus once.
    QCOMPARE(context_->focusRequests, 3);
    QVERIFY(dialogs_->questions().isEmpty());
    QCOMPARE(api_->requestCount(QStringLiteral("setunsetmanager")), 0);
}

void TestManagerKey::tokenMaskToggles()
{
    // The token starts masked in a fresh world, and each call flips the flag.
    QVERIFY(context_->tokenMasked);
    ManagerCommands(*context_).toggleTokenMask();
    QVERIFY(!context_->tokenMasked);
    ManagerCommands(*context_).toggleTokenMask();
    QVERIFY(context_->tokenMasked);
}

// QTEST_MAIN makes the application object before the tests run, and the clipboard helper depends
// on it.
QTEST_MAIN(TestManagerKey)
#include "tst_managerkey.moc"
