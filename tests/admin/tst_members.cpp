// The members of a repository: key pairs in the members folder, deploy keys through the fake
// Git-host scripts, and the member records of the fake service; checking the requests, the
// scripts' arguments and the messages.
#include "admin/ManagerKey.h"
#include "admin/MemberCommands.h"
#include "tests/admin/AdminFixture.h"
#include "tests/support/OwnTranslations.h"
#include "tests/support/TestFiles.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

// Names under which the fake script runner keeps each Git-host script; when a script is missing,
// the expected message names the .sh file in the install folder instead.
const QString genkey = QStringLiteral("genkey.bat");
const QString createKey = QStringLiteral("create-deploy-key.bat");
const QString deleteKey = QStringLiteral("delete-deploy-key.bat");
// The member's name in the form the commands store it, with the blank of "Ann Lee" turned into an
// underscore.
const QString ann = QStringLiteral("Ann_Lee");
const QString shop = QStringLiteral("shop");

// What the real key generator does: both files of the key pair in the folder given.
const QByteArray writeKeyFiles = "printf 'pub' >\"$1$2.pub\"\nprintf 'priv' >\"$1$2.priv\"\n";

} // namespace

// Runs every slot against a fresh world from AdminLogicTest, with fake service replies, scripted
// dialogs and fake scripts whose arguments and secrets the fixture records.
class TestMembers : public QObject, public AdminLogicTest {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void keyPair_data();
    void keyPair();
    void keyPairReplacesOldFilesOnlyWhenAsked_data();
    void keyPairReplacesOldFilesOnlyWhenAsked();
    void oldKeyFileThatCannotGo();
    void keysOnlyInAFolderOfTheMembersOwn_data();
    void keysOnlyInAFolderOfTheMembersOwn();
    void noKeysInAFolderThatCannotBeMadePrivate();

    void addMember_data();
    void addMember();
    void addMemberRefused_data();
    void addMemberRefused();
    void addMemberWithManagerKey();
    void namesWithQuotesStayInTheirFields();

    void deleteDeployKey_data();
    void deleteDeployKey();
    void deleteDeployKeyTokens();
    void removeMember_data();
    void removeMember();

    void activeMembers();
    void doubleClickAsksOnlyOnAnEmptyList();
    void cloneUrl_data();
    void cloneUrl();

private:
    // Ends with a slash and is passed as is as the generator's first argument, so "$1$2.pub" names
    // a file inside it.
    [[nodiscard]] QString members() const { return install_->exeDir() + QStringLiteral("members/"); }
    // The content "key" lets a test tell an old file that survived from one the generator wrote.
    [[nodiscard]] bool writeMemberFile(const QString& name) const
    {
        return TempInstall::writeFile(members() + name, "key");
    }
    // Project data for "shop" with namespace "ns", from which the member commands build the
    // project path when the repository is selected.
    void addShop() { context_->repos.append({shop, TProjectData{42, QStringLiteral("git@h:ns/shop.git"), QStringLiteral("ns")}}); }
};

void TestMembers::init()
{
    QVERIFY(makeWorld());
    // By default every refresh of the members list gets "Ann_Lee" back, so a command that
    // refreshes leaves memberList as {ann}.
    api_->setDefault(QStringLiteral("getRepoActiveUsers"), FakeReply::text(QStringLiteral("Ann_Lee\n")));
}

void TestMembers::cleanup()
{
    dropWorld();
}

// ---- key pairs -----------------------------------------------------------------------------------

void TestMembers::keyPair_data()
{
    const ShippedEnglish english;
    QTest::addColumn<bool>("shopSelected");
    QTest::addColumn<QString>("repoAnswer");   // null: not asked
    QTest::addColumn<QString>("memberAnswer"); // null: not asked
    QTest::addColumn<QByteArray>("output");    // null: no script
    QTest::addColumn<QStringList>("shown");    // "<out>" stands for the script's output
    QTest::addColumn<QString>("keyName");      // empty: the script does not run

    // " Ann Lee " is trimmed and its blank becomes an underscore, giving the key name
    // "shop_Ann_Lee".
    QTest::newRow("the selected repository, a member of two words")
        << true << QString() << QStringLiteral(" Ann Lee ") << QByteArray("Key pair made\n") << QStringList{QStringLiteral("<out>")}
        << QStringLiteral("shop_Ann_Lee");
    // A typed repository is trimmed too and takes the place of the selected one in the key name.
    QTest::newRow("a repository typed") << false << QStringLiteral(" docs ") << QStringLiteral("Bob") << QByteArray("made\n")
                                        << QStringList{QStringLiteral("<out>")} << QStringLiteral("docs_Bob");
    // Output with an error line turns into msg119 naming the key, even though the generator did
    // run.
    QTest::newRow("the generator fails") << true << QString() << ann << QByteArray("error: ssh-keygen not found\n")
                                         << QStringList{msg("msg119", {QStringLiteral("shop_Ann_Lee")})} << QStringLiteral("shop_Ann_Lee");
    // Without the generator only msg006 is shown, naming the .sh file in the install folder, and
    // nothing runs.
    QTest::newRow("no generator: nothing after its message")
        << true << QString() << ann << QByteArray() << QStringList{msg("msg006", {QStringLiteral("<exe>genkey.sh")})} << QString();
    // Names that could leave the members folder through "..", a slash or a backslash, in either
    // the member or the repository, are refused with msg118 before the generator runs.
    QTest::newRow("a member up a folder") << true << QString() << QStringLiteral("../x") << QByteArray("made\n")
                                          << QStringList{msg("msg118")} << QString();
    QTest::newRow("a member with a slash") << true << QString() << QStringLiteral("a/b") << QByteArray("made\n")
                                           << QStringList{msg("msg118")} << QString();
    QTest::newRow("a member with a backslash") << true << QString() << QStringLiteral("a\\b") << QByteArray("made\n")
                                               << QStringList{msg("msg118")} << QString();
    QTest::newRow("a repository up a folder") << false << QStringLiteral("../../etc") << ann << QByteArray("made\n")
                                              << QStringList{msg("msg118")} << QString();
    // A blank member name ends the command with no message and no run.
    QTest::newRow("no member") << true << QString() << QStringLiteral("  ") << QByteArray("made\n") << QStringList{} << QString();
}

void TestMembers::keyPair()
{
    QFETCH(bool, shopSelected);
    QFETCH(QString, repoAnswer);
    QFETCH(QString, memberAnswer);
    QFETCH(QByteArray, output);
    QFETCH(QStringList, shown);
    QFETCH(QString, keyName);
    if (!output.isNull())
        QVERIFY(scripts_->install(genkey, output));
    addShop();
    if (shopSelected)
        selectRepo(shop);
    // A clone URL from before, expected as the initial text of the repository prompt.
    context_->sessionValues.lastRepoText = QStringLiteral("git@h:ns/old.git");
    if (!repoAnswer.isNull())
        dialogs_->expectInput(TextMatch::exact(msg("msg134a")), repoAnswer)
            .caption(TextMatch::exact(msg("msg134")))
            .initial(TextMatch::exact(QStringLiteral("git@h:ns/old.git")));
    // The member prompt is shown in every row and starts with "Ann_Lee".
    dialogs_->expectInput(TextMatch::exact(msg("msg135a")), memberAnswer)
        .caption(TextMatch::exact(msg("msg135")))
        .initial(TextMatch::exact(ann));

    MemberCommands(*context_).makeKeyPair();

    VERIFY_DIALOGS_DONE(*dialogs_);
    shown.replaceInStrings(QStringLiteral("<exe>"), install_->exeDir());
    // The runner hands output over with CRLF line ends, so the expected msg120 text gets "\r\n"
    // for each "\n".
    shown.replaceInStrings(QStringLiteral("<out>"), msg("msg120", {QString::fromUtf8(output).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))}));
    QCOMPARE(dialogs_->messages(), shown);
    // lastRepoText ends up as the repository used, either the selected one or the trimmed typed
    // one, even on rows refused later such as "../../etc".
    const QString repo = shopSelected ? shop : repoAnswer.trimmed();
    QCOMPARE(context_->sessionValues.lastRepoText, repo);
    if (!output.isNull())
        QCOMPARE(scripts_->runs(genkey), (keyName.isEmpty() ? QList<QStringList>{} : QList<QStringList>{{members(), keyName}}));
    if (!keyName.isEmpty())
        QVERIFY(context_->logLines.join(QLatin1Char('\n')).contains(QString::fromUtf8(output).trimmed()));
}

void TestMembers::keyPairReplacesOldFilesOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("oldFile");
    QTest::addColumn<DlgButton>("answer");
    QTest::newRow("old private key, Yes") << QStringLiteral("shop_Ann_Lee.priv") << DlgButton::Yes;
    QTest::newRow("old public key, Yes") << QStringLiteral("shop_Ann_Lee.pub") << DlgButton::Yes;
    QTest::newRow("old private key, Cancel") << QStringLiteral("shop_Ann_Lee.priv") << DlgButton::Cancel;
}

void TestMembers::keyPairReplacesOldFilesOnlyWhenAsked()
{
    QFETCH(QString, oldFile);
    QFETCH(DlgButton, answer);
    // A generator that finds an old file says so instead of making the pair.
    QVERIFY(scripts_->install(genkey, "made\n",
                              "if [ -e \"$1$2.pub\" ] || [ -e \"$1$2.priv\" ]; then echo 'Error: old key there'; exit 1; fi\n"
                                  + writeKeyFiles));
    // Either file of the pair on its own is enough to bring up the question.
    QVERIFY(writeMemberFile(oldFile));
    addShop();
    selectRepo(shop);
    dialogs_->expectInput(TextMatch::exact(msg("msg135a")), ann);
    dialogs_->expectBox(TextMatch::exact(msg("msg029a")), answer)
        .caption(TextMatch::exact(msg("msg029")))
        .buttons({DlgButton::Yes, DlgButton::Cancel});

    MemberCommands(*context_).makeKeyPair();

    VERIFY_DIALOGS_DONE(*dialogs_);
    // On Yes both old files are gone before the generator starts, so it passes its own check and
    // writes the new pair; on Cancel it never runs, the old file keeps its content and no message
    // is shown.
    if (answer == DlgButton::Yes) {
        QCOMPARE(scripts_->runs(genkey).size(), 1);
        QCOMPARE(dialogs_->messages(), QStringList{msg("msg120", {QStringLiteral("made\r\n")})});
        QCOMPARE(readAll(members() + QStringLiteral("shop_Ann_Lee.pub")), QByteArray("pub"));
    } else {
        QCOMPARE(scripts_->runs(genkey).size(), 0);
        QCOMPARE(readAll(members() + oldFile), QByteArray("key"));
        QVERIFY(dialogs_->messages().isEmpty());
    }
}

void TestMembers::oldKeyFileThatCannotGo()
{
    QVERIFY(scripts_->install(genkey, "made\n", writeKeyFiles));
    // A folder in the place of the public key: no file removal takes it away.
    QVERIFY(writeMemberFile(QStringLiteral("shop_Ann_Lee.pub/inside")));
    addShop();
    selectRepo(shop);
    dialogs_->expectInput(TextMatch::exact(msg("msg135a")), ann);
    dialogs_->expectBox(TextMatch::exact(msg("msg029a")), DlgButton::Yes);
    // When the old public key cannot be removed, msg630 names its path and the generator is not
    // started.
    dialogs_->expectMsg(TextMatch::exact(msg("msg630", {members() + QStringLiteral("shop_Ann_Lee.pub")})));
    MemberCommands(*context_).makeKeyPair();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(scripts_->runs(genkey).size(), 0);
}

void TestMembers::keysOnlyInAFolderOfTheMembersOwn_data()
{
    QTest::addColumn<int>("before"); // the mode of a members folder there before; -1: none
    QTest::newRow("a new folder") << -1;
    QTest::newRow("one an earlier version left readable by all") << 0755;
    QTest::newRow("one writable by all") << 0777;
}

void TestMembers::keysOnlyInAFolderOfTheMembersOwn()
{
    QFETCH(int, before);
    // The private keys of a repository's members lie in it: another user must not list or read them.
    if (before >= 0) {
        // A key file already inside, so the mode must be tightened on a folder that holds keys and
        // not only on a new one.
        QVERIFY(writeMemberFile(QStringLiteral("docs_Bob.priv")));
        // Leaves the folder in the looser mode of the row; chmod returns 0 on success.
        QCOMPARE(::chmod(QFile::encodeName(members()).constData(), mode_t(before)), 0);
    }
    QVERIFY(scripts_->install(genkey, "made\n", writeKeyFiles));
    addShop();
    selectRepo(shop);
    dialogs_->expectInput(TextMatch::exact(msg("msg135a")), ann);
    // A zero umask keeps the process mask from clearing bits by itself, so the 0700 checked later
    // must come from the command; the old mask is restored right after the call.
    const mode_t umaskBefore = ::umask(0);
    MemberCommands(*context_).makeKeyPair();
    ::umask(umaskBefore);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages(), QStringList{msg("msg120", {QStringLiteral("made\r\n")})});
    // 0700 in every row: a new folder and older ones that others could read or write all end up
    // for the owner alone.
    QCOMPARE(modeOf(members()), 0700);
    QCOMPARE(readAll(members() + QStringLiteral("shop_Ann_Lee.priv")), QByteArray("priv"));
}

void TestMembers::noKeysInAFolderThatCannotBeMadePrivate()
{
    // A file in the folder's place: no folder to make private, and the generator is not run.
    QVERIFY(TempInstall::writeFile(install_->exeDir() + QStringLiteral("members"), "not a folder"));
    QVERIFY(scripts_->install(genkey, "made\n", writeKeyFiles));
    addShop();
    selectRepo(shop);
    dialogs_->expectInput(TextMatch::exact(msg("msg135a")), ann);
    MemberCommands(*context_).makeKeyPair();
    VERIFY_DIALOGS_DONE(*dialogs_);
    // msg631 names the folder and the system's text for ENOTDIR, the error of using a file where a
    // folder is needed.
    QCOMPARE(dialogs_->messages(), QStringList{msg("msg631", {members(), QString::fromLocal8Bit(std::strerror(ENOTDIR))})});
    QCOMPARE(scripts_->runs(genkey).size(), 0);
}

// ---- adding a member -----------------------------------------------------------------------------

void TestMembers::addMember_data()
{
    QTest::addColumn<QString>("gitSys");
    QTest::addColumn<bool>("shopSelected");
    QTest::addColumn<QString>("projectPath");
    QTest::addColumn<int>("memberListings"); // requests for the active members
    // GitLab gets the path with its slash encoded as %2F, other hosts a plain slash; a typed
    // repository uses the owner confirmed at the prompt, blank included, and a selected one uses
    // the namespace from its project data.
    QTest::newRow("GitLab, repository typed: the confirmed owner") << QStringLiteral("Gitlab") << false
                                                                  << QStringLiteral("own er%2Fshop") << 1;
    QTest::newRow("another host, repository typed") << QStringLiteral("Gitea") << false << QStringLiteral("own er/shop") << 1;
    // With the repository selected the members list is requested three times, with a typed one
    // only once.
    QTest::newRow("GitLab, repository selected: its namespace") << QStringLiteral("Gitlab") << true
                                                               << QStringLiteral("ns%2Fshop") << 3;
    QTest::newRow("another host, repository selected") << QStringLiteral("Gitea") << true << QStringLiteral("ns/shop") << 3;
}

void TestMembers::addMember()
{
    QFETCH(QString, gitSys);
    QFETCH(bool, shopSelected);
    QFETCH(QString, projectPath);
    QFETCH(int, memberListings);
    context_->settingsValues.gitSys = gitSys;
    // Latitude and longitude go into the member record as they are.
    context_->sessionValues.latitude = QStringLiteral("47.5");
    context_->sessionValues.longitude = QStringLiteral("-8.25");
    QVERIFY(scripts_->install(createKey, "{\"id\":12,\"title\":\"Ann_Lee\"}\n"));
    QVERIFY(writeMemberFile(QStringLiteral("shop_Ann_Lee.pub")));
    // The owner the service returns becomes the initial text of the owner prompt, and the answer
    // given there is what the path uses.
    api_->setDefault(QStringLiteral("checkIfMemberExistsAndReturnOwner"), FakeReply::text(QStringLiteral("owner")));
    api_->setDefault(QStringLiteral("setRepoUser"), FakeReply::text(QStringLiteral("Saved")));
    addShop();
    if (shopSelected)
        selectRepo(shop);
    else
        dialogs_->expectInput(TextMatch::exact(msg("msg081a")), shop).caption(TextMatch::exact(msg("msg081")));
    // The push right "true" in small letters is accepted and passed to the script as its last
    // argument.
    dialogs_->expectInput(TextMatch::exact(msg("msg108a")), QStringLiteral("true")).caption(TextMatch::exact(msg("msg108")));
    dialogs_->expectInput(TextMatch::exact(msg("msg116a")), QStringLiteral(" Ann Lee ")).caption(TextMatch::exact(msg("msg116")));
    dialogs_->expectInput(TextMatch::exact(msg("msg125a")), QStringLiteral("own er"))
        .caption(TextMatch::exact(msg("msg125", {gitSys})))
        .initial(TextMatch::exact(QStringLiteral("owner")));
    // Blanks around the token are trimmed before it reaches the script.
    context_->token = QStringLiteral(" tok ");

    MemberCommands(*context_).add();

    VERIFY_DIALOGS_DONE(*dialogs_);
    const QString pub = members() + QStringLiteral("shop_Ann_Lee.pub");
    // The script gets the host, the member, the public key's full path, the project path and the
    // push right, in that order.
    QCOMPARE(scripts_->runs(createKey), (QList<QStringList>{{gitSys, ann, pub, projectPath, QStringLiteral("true")}}));
    // The token travels as a secret environment entry and never among the arguments.
    QCOMPARE(scripts_->secrets(createKey), (QList<QStringList>{{QStringLiteral("DUV_GITHOST_TOKEN=tok")}}));
    // First the deploy key message, then the record message; both name the member in its
    // underscore form.
    QCOMPARE(dialogs_->messages(), (QStringList{msg("msg106", {ann, shop, gitSys, ann, QStringLiteral("shop_Ann_Lee")}),
                                                msg("msg109", {ann, shop})}));
    const RecordedRequest lookup = api_->lastRequest(QStringLiteral("checkIfMemberExistsAndReturnOwner"));
    QCOMPARE(lookup.method, QByteArray("GET"));
    // The lookup is a GET with organisation, repository and member as its parameters.
    QCOMPARE(lookup.params, (QStringList{QStringLiteral("acme"), shop, ann}));
    QCOMPARE(api_->lastRequest(QStringLiteral("setRepoUser")).body,
             QByteArray(R"({"orgname":"acme","reposname":"shop","member":"Ann_Lee","sessionid":"S1","lat":"47.5","long":"-8.25"})"));
    QCOMPARE(api_->requestCount(QStringLiteral("getRepoActiveUsers")), memberListings);
    QCOMPARE(context_->memberList, QStringList{ann});
    // The token never appears in the log.
    QVERIFY(!context_->logLines.join(QLatin1Char('\n')).contains(QLatin1String("tok")));
}

void TestMembers::addMemberRefused_data()
{
    const ShippedEnglish english;
    QTest::addColumn<QString>("pushRight");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("lookupReply");
    QTest::addColumn<bool>("ownerConfirmed");
    QTest::addColumn<bool>("pubFile");
    QTest::addColumn<QByteArray>("scriptOutput"); // null: no script
    QTest::addColumn<QString>("recordReply");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("scriptRuns");
    QTest::addColumn<int>("records"); // setRepoUser requests
    QTest::addColumn<QString>("logged");

    const QByteArray created("{\"id\":12}\n");
    const QString added = msg("msg106", {ann, shop, QStringLiteral("Gitlab"), ann, QStringLiteral("shop_Ann_Lee")});
    // Only "true" or "false" in small letters is accepted; "True" is refused with msg100 before
    // the member is asked.
    QTest::newRow("push right in capitals") << QStringLiteral("True") << ann << QString() << true << true << created << QString()
                                            << QStringList{msg("msg100")} << 0 << 0 << QString();
    QTest::newRow("a member up a folder") << QStringLiteral("false") << QStringLiteral("../x") << QString() << true << true
                                          << created << QString() << QStringList{msg("msg118")} << 0 << 0 << QString();
    // A lookup reply with "Error:" is shown and logged with its "/smsg/3/" cut off, and the owner
    // is never asked.
    QTest::newRow("the owner lookup fails") << QStringLiteral("false") << ann << QStringLiteral("Error: unknown /smsg/3/")
                                            << true << true << created << QString() << QStringList{QStringLiteral("Error: unknown ")}
                                            << 0 << 0 << QStringLiteral("Error: unknown ");
    // Cancelling the owner prompt gives msg102 and stops before the script.
    QTest::newRow("the owner not confirmed") << QStringLiteral("false") << ann << QStringLiteral("owner") << false << true
                                             << created << QString() << QStringList{msg("msg102", {QStringLiteral("Gitlab")})}
                                             << 0 << 0 << QString();
    // Without the member's public key file, msg103 names the file and the host.
    QTest::newRow("no public key") << QStringLiteral("false") << ann << QStringLiteral("owner") << true << false << created
                                   << QString()
                                   << QStringList{msg("msg103", {QStringLiteral("shop_Ann_Lee.pub"), QStringLiteral("Gitlab")})}
                                   << 0 << 0 << QString();
    // A reply with a message field instead of an id counts as refused: msg107 is shown, no record
    // is made and the output is logged.
    QTest::newRow("the host refuses the key") << QStringLiteral("false") << ann << QStringLiteral("owner") << true << true
                                              << QByteArray("{\"message\":\"404 Project Not Found\"}\n") << QString()
                                              << QStringList{msg("msg107")} << 1 << 0
                                              << QStringLiteral("{\"message\":\"404 Project Not Found\"}");
    QTest::newRow("no script: nothing after its message")
        << QStringLiteral("false") << ann << QStringLiteral("owner") << true << true << QByteArray() << QString()
        << QStringList{msg("msg006", {QStringLiteral("<exe>create-deploy-key.sh")})} << 0 << 0 << QString();
    // When the host takes the key but the service's record fails, both messages are shown, the
    // record was tried once and its reply is logged.
    QTest::newRow("the service does not record the member")
        << QStringLiteral("false") << ann << QStringLiteral("owner") << true << true << created << QStringLiteral("Error: db")
        << QStringList{added, msg("msg110")} << 1 << 1 << QStringLiteral("Error: db");
}

void TestMembers::addMemberRefused()
{
    QFETCH(QString, pushRight);
    QFETCH(QString, member);
    QFETCH(QString, lookupReply);
    QFETCH(bool, ownerConfirmed);
    QFETCH(bool, pubFile);
    QFETCH(QByteArray, scriptOutput);
    QFETCH(QString, recordReply);
    QFETCH(QStringList, shown);
    QFETCH(int, scriptRuns);
    QFETCH(int, records);
    QFETCH(QString, logged);
    if (!scriptOutput.isNull())
        QVERIFY(scripts_->install(createKey, scriptOutput));
    if (pubFile)
        QVERIFY(writeMemberFile(QStringLiteral("shop_Ann_Lee.pub")));
    api_->setDefault(QStringLiteral("checkIfMemberExistsAndReturnOwner"), FakeReply::text(lookupReply));
    api_->setDefault(QStringLiteral("setRepoUser"), FakeReply::text(recordReply));
    context_->token = QStringLiteral("tok");
    dialogs_->expectInput(TextMatch::exact(msg("msg081a")), shop);
    dialogs_->expectInput(TextMatch::exact(msg("msg108a")), pushRight);
    // The member is asked only after an accepted push right, so the row with "True" stops there.
    if (pushRight == QLatin1String("false"))
        dialogs_->expectInput(TextMatch::exact(msg("msg116a")), member);
    // The owner prompt follows only a lookup reply that is neither empty nor an error; "rror:"
    // matches both "Error:" and "error:".
    if (!lookupReply.isEmpty() && !lookupReply.contains(QLatin1String("rror:"))) {
        if (ownerConfirmed)
            dialogs_->expectInput(TextMatch::exact(msg("msg125a")), lookupReply);
        else
            dialogs_->expectInputCancel(TextMatch::exact(msg("msg125a")));
    }

    MemberCommands(*context_).add();

    VERIFY_DIALOGS_DONE(*dialogs_);
    shown.replaceInStrings(QStringLiteral("<exe>"), install_->exeDir());
    QCOMPARE(dialogs_->messages(), shown);
    if (!scriptOutput.isNull())
        QCOMPARE(scripts_->runs(createKey).size(), scriptRuns);
    QCOMPARE(api_->requestCount(QStringLiteral("setRepoUser")), records);
    if (!logged.isEmpty())
        QVERIFY2(context_->logLines.join(QLatin1Char('\n')).contains(logged), qPrintable(context_->logLines.join('|')));
}

// No token is set in this test, so add asks for a manager key after the owner.
void TestMembers::addMemberWithManagerKey()
{
    QVERIFY(scripts_->install(createKey, "{\"id\":12}\n"));
    QVERIFY(writeMemberFile(QStringLiteral("shop_Ann_Lee.pub")));
    api_->setDefault(QStringLiteral("checkIfMemberExistsAndReturnOwner"), FakeReply::text(QStringLiteral("ns")));
    api_->setDefault(QStringLiteral("setRepoUser"), FakeReply::text(QStringLiteral("Saved")));
    // One key made for the member's full name and one made for another name, each pasted into a
    // separate add.
    for (const QString& keyFor : {QStringLiteral("Ann Lee"), QStringLiteral("Bob Smith")}) {
        dialogs_->expectInput(TextMatch::exact(msg("msg081a")), shop);
        dialogs_->expectInput(TextMatch::exact(msg("msg108a")), QStringLiteral("false"));
        dialogs_->expectInput(TextMatch::exact(msg("msg116a")), ann);
        dialogs_->expectInput(TextMatch::exact(msg("msg125a")), QStringLiteral("ns"));
        // Pasted with its label and a line break, as it comes off a message.
        dialogs_->expectInput(TextMatch::exact(msg("msg127a")),
                              makeManagerKey(QStringLiteral("tok-owner "), keyFor) + QStringLiteral("\n"))
            .caption(TextMatch::exact(msg("msg127", {QStringLiteral("Gitlab")})));
        MemberCommands(*context_).add();
        VERIFY_DIALOGS_DONE(*dialogs_);
    }
    // The key made for this member's full name opens; the other one stops before the script.
    QCOMPARE(scripts_->runs(createKey),
             (QList<QStringList>{{QStringLiteral("Gitlab"), ann, members() + QStringLiteral("shop_Ann_Lee.pub"),
                                  QStringLiteral("ns%2Fshop"), QStringLiteral("false")}}));
    // The trailing blank of the token inside the key is trimmed before it goes into the secret.
    QCOMPARE(scripts_->secrets(createKey), (QList<QStringList>{{QStringLiteral("DUV_GITHOST_TOKEN=tok-owner")}}));
    // The key made for "Bob Smith" ends with msg121 naming the host.
    QCOMPARE(dialogs_->messages().constLast(), msg("msg121", {QStringLiteral("Gitlab")}));
    QVERIFY(!context_->logLines.join(QLatin1Char('\n')).contains(QLatin1String("tok-owner")));
}

void TestMembers::namesWithQuotesStayInTheirFields()
{
    // A name that would close the member field and open a second orgname field if it were pasted
    // into the JSON unescaped.
    const QString member = QStringLiteral("x\",\"orgname\":\"other");
    QVERIFY(scripts_->install(createKey, "{\"id\":12}\n"));
    QVERIFY(writeMemberFile(QStringLiteral("shop_") + member + QStringLiteral(".pub")));
    api_->setDefault(QStringLiteral("checkIfMemberExistsAndReturnOwner"), FakeReply::text(QStringLiteral("ns")));
    api_->setDefault(QStringLiteral("setRepoUser"), FakeReply::text(QStringLiteral("Saved")));
    context_->token = QStringLiteral("tok");
    dialogs_->expectInput(TextMatch::exact(msg("msg081a")), shop);
    dialogs_->expectInput(TextMatch::exact(msg("msg108a")), QStringLiteral("false"));
    dialogs_->expectInput(TextMatch::exact(msg("msg116a")), member);
    dialogs_->expectInput(TextMatch::exact(msg("msg125a")), QStringLiteral("ns"));
    MemberCommands(*context_).add();
    VERIFY_DIALOGS_DONE(*dialogs_);
    // The lookup receives the name unchanged as a parameter.
    QCOMPARE(api_->lastRequest(QStringLiteral("checkIfMemberExistsAndReturnOwner")).params,
             (QStringList{QStringLiteral("acme"), shop, member}));
    // In the body the quotes are escaped, so the name stays inside the member field and orgname
    // keeps "acme"; latitude and longitude are empty because none were set.
    QCOMPARE(api_->lastRequest(QStringLiteral("setRepoUser")).bodyText(),
             QStringLiteral("{\"orgname\":\"acme\",\"reposname\":\"shop\",\"member\":\"x\\\",\\\"orgname\\\":\\\"other\","
                            "\"sessionid\":\"S1\",\"lat\":\"\",\"long\":\"\"}"));
    // The script's second argument is the raw name.
    QCOMPARE(scripts_->runs(createKey).value(0).value(1), member);
}

// ---- removing a member ---------------------------------------------------------------------------

void TestMembers::deleteDeployKey_data()
{
    const ShippedEnglish english;
    QTest::addColumn<QString>("gitSys");
    QTest::addColumn<QByteArray>("output"); // null: no script
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("deleted");
    // Output with a "Done." line means the key was deleted, and no message is shown then.
    QTest::newRow("done") << QStringLiteral("Gitlab") << QByteArray("Deleted\nDone.\n") << QStringList{} << true;
    // An error line still brings msg131, yet the "Done." line makes the result true.
    QTest::newRow("an error, and done: still deleted")
        << QStringLiteral("Gitlab") << QByteArray("Error: x\nDone.\n") << QStringList{msg("msg131", {QStringLiteral("Gitlab")})} << true;
    // jq's error without any "Done." gives msg131 and false.
    QTest::newRow("jq finds no key") << QStringLiteral("Gitea") << QByteArray("jq: error (at <stdin>:1): Cannot iterate over null\n")
                                     << QStringList{msg("msg131", {QStringLiteral("Gitea")})} << false;
    // Empty output is no success, but it shows no message either.
    QTest::newRow("nothing printed") << QStringLiteral("Gitlab") << QByteArray("") << QStringList{} << false;
    QTest::newRow("no script") << QStringLiteral("Gitlab") << QByteArray()
                               << QStringList{msg("msg006", {QStringLiteral("<exe>delete-deploy-key.sh")})} << false;
}

void TestMembers::deleteDeployKey()
{
    QFETCH(QString, gitSys);
    QFETCH(QByteArray, output);
    QFETCH(QStringList, shown);
    QFETCH(bool, deleted);
    context_->settingsValues.gitSys = gitSys;
    if (!output.isNull())
        QVERIFY(scripts_->install(deleteKey, output));
    // Blanks around the token and the owner are trimmed before they reach the script.
    context_->token = QStringLiteral(" tok ");
    dialogs_->expectInput(TextMatch::exact(msg("msg138a")), QStringLiteral(" ns ")).caption(TextMatch::exact(msg("msg138", {gitSys})));
    QCOMPARE(MemberCommands(*context_).deleteDeployKey(shop, ann), deleted);
    VERIFY_DIALOGS_DONE(*dialogs_);
    shown.replaceInStrings(QStringLiteral("<exe>"), install_->exeDir());
    QCOMPARE(dialogs_->messages(), shown);
    // The project path is owner and repository, with the slash encoded only for GitLab.
    const QString path = gitSys == QLatin1String("Gitlab") ? QStringLiteral("ns%2Fshop") : QStringLiteral("ns/shop");
    if (!output.isNull()) {
        QCOMPARE(scripts_->runs(deleteKey), (QList<QStringList>{{gitSys, ann, path}}));
        QCOMPARE(scripts_->secrets(deleteKey), (QList<QStringList>{{QStringLiteral("DUV_GITHOST_TOKEN=tok")}}));
        // The whole output, as the runner hands it over.
        QVERIFY(context_->logLines.contains(QString::fromUtf8(output).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))));
    }
}

void TestMembers::deleteDeployKeyTokens()
{
    QVERIFY(scripts_->install(deleteKey, "Done.\n"));
    // Cancel on the owner, Cancel on the key, a key for another name, a key for this member.
    dialogs_->expectInputCancel(TextMatch::exact(msg("msg138a")));
    QVERIFY(!MemberCommands(*context_).deleteDeployKey(shop, ann));
    dialogs_->expectInput(TextMatch::exact(msg("msg138a")), QStringLiteral("ns"));
    dialogs_->expectInputCancel(TextMatch::exact(msg("msg139a"))).caption(TextMatch::exact(msg("msg139", {QStringLiteral("Gitlab")})));
    QVERIFY(!MemberCommands(*context_).deleteDeployKey(shop, ann));
    dialogs_->expectInput(TextMatch::exact(msg("msg138a")), QStringLiteral("ns"));
    // A key made for another name shows msg130, and the script is not started.
    dialogs_->expectInput(TextMatch::exact(msg("msg139a")), makeManagerKey(QStringLiteral("tok-owner"), QStringLiteral("Bob Smith")));
    dialogs_->expectMsg(TextMatch::exact(msg("msg130")));
    QVERIFY(!MemberCommands(*context_).deleteDeployKey(shop, ann));
    QCOMPARE(scripts_->runs(deleteKey).size(), 0);
    dialogs_->expectInput(TextMatch::exact(msg("msg138a")), QStringLiteral("ns"));
    // With a key for "Ann Lee" the deletion runs under the owner token from the key, using the
    // fixture's Gitlab setting and the owner typed.
    dialogs_->expectInput(TextMatch::exact(msg("msg139a")), makeManagerKey(QStringLiteral("tok-owner"), QStringLiteral("Ann Lee")));
    QVERIFY(MemberCommands(*context_).deleteDeployKey(shop, ann));
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(scripts_->runs(deleteKey), (QList<QStringList>{{QStringLiteral("Gitlab"), ann, QStringLiteral("ns%2Fshop")}}));
    QCOMPARE(scripts_->secrets(deleteKey), (QList<QStringList>{{QStringLiteral("DUV_GITHOST_TOKEN=tok-owner")}}));
}

void TestMembers::removeMember_data()
{
    const ShippedEnglish english;
    QTest::addColumn<bool>("selected"); // the member and the repository chosen in the lists
    QTest::addColumn<DlgButton>("answer");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("removals");
    // A removal request is sent only when the deploy key was deleted; when it was not, msg131 is
    // followed by msg133.
    QTest::newRow("selected, Yes, deleted") << true << DlgButton::Yes << QByteArray("Done.\n")
                                            << QStringList{QStringLiteral("Removed Ann_Lee ")} << 1;
    QTest::newRow("typed, Yes, deleted") << false << DlgButton::Yes << QByteArray("Done.\n")
                                         << QStringList{QStringLiteral("Removed Ann_Lee ")} << 1;
    QTest::newRow("Yes, not deleted") << true << DlgButton::Yes << QByteArray("jq: error\n")
                                      << QStringList{msg("msg131", {QStringLiteral("Gitlab")}), msg("msg133")} << 0;
    // Cancel on the box ends the command before the owner prompt and the script.
    QTest::newRow("Cancel") << true << DlgButton::Cancel << QByteArray("Done.\n") << QStringList{} << 0;
}

void TestMembers::removeMember()
{
    QFETCH(bool, selected);
    QFETCH(DlgButton, answer);
    QFETCH(QByteArray, output);
    QFETCH(QStringList, shown);
    QFETCH(int, removals);
    QVERIFY(scripts_->install(deleteKey, output));
    // The removal reply is shown with its "/smsg/9/" cut off.
    api_->setDefault(QStringLiteral("removeRepoUser"), FakeReply::text(QStringLiteral("Removed Ann_Lee /smsg/9/")));
    // A list reply unlike the default shows that the list is fetched again after the command.
    api_->setDefault(QStringLiteral("getRepoActiveUsers"), FakeReply::text(QStringLiteral("Bob\n")));
    addShop();
    context_->token = QStringLiteral("tok");
    if (selected) {
        selectRepo(shop);
        // Selected row 0 picks ann out of the list, so nothing has to be typed.
        context_->memberList.append(ann);
        context_->selectedMemberRow = 0;
    } else {
        // A typed member name is trimmed.
        dialogs_->expectInput(TextMatch::exact(msg("msg140a")), QStringLiteral(" Ann_Lee ")).caption(TextMatch::exact(msg("msg140")));
        dialogs_->expectInput(TextMatch::exact(msg("msg141a")), shop).caption(TextMatch::exact(msg("msg141")));
    }
    dialogs_->expectBox(TextMatch::exact(msg("msg141c", {ann, shop})), answer)
        .caption(TextMatch::exact(msg("msg141b", {ann, shop})))
        .buttons({DlgButton::Yes, DlgButton::Cancel});
    // The owner prompt belongs to the deploy key deletion, which only Yes starts.
    if (answer == DlgButton::Yes)
        dialogs_->expectInput(TextMatch::exact(msg("msg138a")), QStringLiteral("ns"));

    MemberCommands(*context_).remove();

    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages(), shown);
    QCOMPARE(scripts_->runs(deleteKey).size(), answer == DlgButton::Yes ? 1 : 0);
    QCOMPARE(api_->requestCount(QStringLiteral("removeRepoUser")), removals);
    if (removals)
        QCOMPARE(api_->lastRequest(QStringLiteral("removeRepoUser")).body,
                 QByteArray(R"({"orgname":"acme","reposname":"shop","member":"Ann_Lee"})"));
    // The members list is filled again whatever happened.
    QCOMPARE(context_->memberList, QStringList{QStringLiteral("Bob")});
    QCOMPARE(api_->lastRequest(QStringLiteral("getRepoActiveUsers")).body, QByteArray(R"({"orgname":"acme","reposname":"shop"})"));
}

// ---- the members list and the clone URL ------------------------------------------------------------

void TestMembers::activeMembers()
{
    // A reply queued for one request: CRLF and LF both end lines, and the blank line is dropped.
    api_->enqueue(QStringLiteral("getRepoActiveUsers"), FakeReply::text(QStringLiteral("zed\r\nann\n\n")));
    MemberCommands(*context_).listActive(shop);
    // In the service's order: the members list sorts what it shows.
    QCOMPARE(context_->memberList, (QStringList{QStringLiteral("zed"), QStringLiteral("ann")}));
    QVERIFY(dialogs_->messages().isEmpty());

    // A translation for marker 3: an error reply carrying "/smsg/3/" is then shown and logged as
    // the translation alone, without the rest of the reply.
    OwnTranslations table("smsg3=You are not the owner of this repository.\n");
    api_->enqueue(QStringLiteral("getRepoActiveUsers"), FakeReply::text(QStringLiteral("Error: no /smsg/3/")));
    dialogs_->expectMsg(TextMatch::exact(QStringLiteral("You are not the owner of this repository.")));
    MemberCommands(*context_).listActive(shop);
    VERIFY_DIALOGS_DONE(*dialogs_);
    // After an error the list is left empty.
    QVERIFY(context_->memberList.isEmpty());
    QCOMPARE(context_->logLines, QStringList{QStringLiteral("You are not the owner of this repository.")});

    // A blank organisation name shows msg148 and sends nothing, so the count stays at the two
    // listings made before.
    context_->sessionValues.orgName = QStringLiteral("  ");
    dialogs_->expectMsg(TextMatch::exact(::tr(QStringLiteral("msg148"))));
    MemberCommands(*context_).listActive(shop);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(api_->requestCount(), 2);
}

void TestMembers::doubleClickAsksOnlyOnAnEmptyList()
{
    // While the list has an entry, listAskedRepo asks nothing and sends nothing.
    context_->memberList.append(QStringLiteral("someone"));
    MemberCommands(*context_).listAskedRepo();
    QVERIFY(dialogs_->calls().isEmpty());
    QCOMPARE(api_->requestCount(), 0);

    // Once the list is cleared, it asks for a repository and lists the members of the name typed.
    MemberCommands(*context_).clearList();
    dialogs_->expectInput(TextMatch::exact(msg("msg032a")), QStringLiteral("docs")).caption(TextMatch::exact(msg("msg032")));
    MemberCommands(*context_).listAskedRepo();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(api_->lastRequest(QStringLiteral("getRepoActiveUsers")).body, QByteArray(R"({"orgname":"acme","reposname":"docs"})"));
    QCOMPARE(context_->memberList, QStringList{ann});
}

void TestMembers::cloneUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("copied");
    QTest::newRow("a clone URL") << QStringLiteral("git@h:ns/shop.git") << true;
    QTest::newRow("empty") << QString() << false;
    // The placeholder text counts as no URL, just like the empty one.
    QTest::newRow("a placeholder") << QStringLiteral("<choose a repository>") << false;
}

void TestMembers::cloneUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, copied);
    // Known clipboard and lastRepoText values show what a refused copy leaves alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    context_->sessionValues.lastRepoText = QStringLiteral("earlier");
    context_->cloneUrlText = url;
    dialogs_->expectMsg(TextMatch::exact(msg(copied ? "msg082" : "msg083")));
    MemberCommands(*context_).copyCloneUrl();
    VERIFY_DIALOGS_DONE(*dialogs_);
    // A copied URL also becomes lastRepoText and sets cloneUrlCopied, while msg083 leaves both
    // unchanged.
    QCOMPARE(QGuiApplication::clipboard()->text(), copied ? url : QStringLiteral("before"));
    QCOMPARE(context_->sessionValues.lastRepoText, copied ? url : QStringLiteral("earlier"));
    QCOMPARE(context_->cloneUrlCopied, copied);
}

QTEST_MAIN(TestMembers)
#include "tst_members.moc"
