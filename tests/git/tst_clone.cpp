// The Git guards and the clone command: the data-folder question, the member key, the remote check,
// every step of the clone in its order against the fake service, and one real clone over the fake ssh.
// They run on the Git area's context over a plain data folder.
#include "core/AppErrors.h"
#include "core/AppException.h"
#include "core/Translations.h"
#include "git/CloneCommand.h"
#include "git/CloneSteps.h"
#include "git/GitGuards.h"
#include "git/Scripts.h"
#include "tests/git/TestGitContext.h"
#include "platform/AppControl.h"
#include "tests/support/FakeService.h"
#include "tests/support/GitFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShippedEnglish.h"
#include "tests/support/TestFiles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Organisation code and token of the fixture's session; membershipMustBeExactlyOk expects them as
// the request's first parameter and its authorization.
const QString org = QStringLiteral("acme");
const QString token = QStringLiteral("tok-1");

// Records the clone script's arguments instead of cloning: $1 the folder, $2 the URL.
const QByteArray recordingClone = "for a; do printf '%s\\0' \"$a\"; done >\"$CLONE_ARGS\"\necho recorded\n";

} // namespace

// Registering both types lets them serve as QTest data columns and be read back with QFETCH in the
// data-driven tests below.
Q_DECLARE_METATYPE(DlgButton)
Q_DECLARE_METATYPE(FakeReply)

class TestClone : public QObject, public GitLogicTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // rules without a window
    void dataFolderTest_data();
    void dataFolderTest();
    void configValues_data();
    void configValues();
    void cloneUrlDefaults_data();
    void cloneUrlDefaults();
    void memberKeyNames();
    void placeholderEmails_data();
    void placeholderEmails();

    // guards
    void outsideDataFolderQuestion_data();
    void outsideDataFolderQuestion();
    void memberKeyCopiedOwnerOnly();
    void memberKeyPutInPlaceBeforeYes();
    void memberKeyStillMissingOrRefused_data();
    void memberKeyStillMissingOrRefused();
    void memberKeyWritesTheMembersIdentity_data();
    void memberKeyWritesTheMembersIdentity();
    void remoteNeedsTheKey_data();
    void remoteNeedsTheKey();

    // the clone command, step by step
    void organisationCodeFirst();
    void outsideTheDataFolderStops();
    void gitHostMissingFromConfig();
    void configFileMissingIsAnError();
    void knownHostsScriptRefuses_data();
    void knownHostsScriptRefuses();
    void knownHostAddedThenGoesOn();
    void gitHubApiHostStandsForTheWebHost();
    void clipboardOffersTheUrl_data();
    void clipboardOffersTheUrl();
    void cancelAndEmptyAnswer();
    void controlCharactersAroundTheTypedValues();
    void membershipMustBeExactlyOk_data();
    void membershipMustBeExactlyOk();
    void memberKeyMissingStopsTheClone();
    void httpsCloneRunsWithoutTheKey();
    void firstRepositoryAndScriptArguments();
    void refusedWhileAScriptRuns();
    void setUpOnlyForAFolderTheCloneMade_data();
    void setUpOnlyForAFolderTheCloneMade();

    // end to end
    void realCloneOverTheFakeSsh();

private:
    // Builds a new CloneCommand on each call, so any state the command keeps is reset between
    // runs; the context and its session values persist between runs.
    void runClone() { CloneCommand(*context_).run(); }
    // Queues the clone-URL input dialog, whose caption must be the msg033 text filled with the
    // currently selected folder, and answers it with url exactly as given, blanks and control
    // characters included.
    void answerClone(const QString& url);
    // True once the file at cloneArgs_ exists; the recording script writes that file.
    [[nodiscard]] bool cloneStarted() const { return QFileInfo::exists(cloneArgs_); }
    // Replaces the installed gClone.sh, so the clone command runs the recording script and only
    // the arguments it passed are checked.
    void useRecordingClone();

    // Path named by CLONE_ARGS in the scripts' environment, under the fixture root.
    QString cloneArgs_;
    // Where prepareMemberKey copies the member's private key in the fixture's home folder; tests
    // check its presence, content and mode.
    QString sessionKey_;
};

// Runs before every test: resets the application control state, builds a fresh fixture world, and
// makes the fake service answer the membership check with exactly "OK". Every test therefore
// passes that check unless it sets its own reply. The clipboard is cleared so that text left by an
// earlier test is never offered as the clone URL.
void TestClone::init()
{
    platform::AppControl::reset();
    QVERIFY(makeWorld());
    api_->setDefault(QStringLiteral("checkIfMemberOfRepo"), FakeReply::text(QStringLiteral("OK")));
    // Both paths are built from fixture folders that end in a separator, so plain concatenation
    // gives a full path.
    cloneArgs_ = git_->root() + QStringLiteral("clone-args");
    sessionKey_ = git_->homeDir() + QStringLiteral(".zav-sshpriv-key");
    git_->setEnv("CLONE_ARGS", cloneArgs_);
    QGuiApplication::clipboard()->clear();
}

void TestClone::cleanup()
{
    dropWorld();
    platform::AppControl::reset();
}

// The expected caption is formatted at queue time, so the folder must be selected before
// answerClone is called.
void TestClone::answerClone(const QString& url)
{
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg033a")), url)
        .caption(TextMatch::exact(trFmt(QStringLiteral("msg033"), {context_->selectedFolder()})));
}

void TestClone::useRecordingClone()
{
    QVERIFY(git_->install().writeExeFile(QStringLiteral("gClone.sh"), recordingClone));
}

// ---- rules without a window ------------------------------------------------------------------------

void TestClone::dataFolderTest_data()
{
    // folderLiesInDataFolder matches by containment and ignores case only for A to Z. Example:
    // "/HOME/Ann/DATA/repo/" lies inside, but "Ä" and "ä" do not match. The data folder may appear
    // anywhere in the path, not only at its start.
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("dataFolder");
    QTest::addColumn<bool>("inside");
    QTest::newRow("below") << QStringLiteral("/home/ann/data/repo/") << QStringLiteral("/home/ann/data/") << true;
    QTest::newRow("the folder itself") << QStringLiteral("/home/ann/data/") << QStringLiteral("/home/ann/data/") << true;
    QTest::newRow("letter case ignored") << QStringLiteral("/HOME/Ann/DATA/repo/") << QStringLiteral("/home/ann/data/") << true;
    QTest::newRow("anywhere in the path") << QStringLiteral("/mnt/backup/home/ann/data/x/") << QStringLiteral("/home/ann/data/") << true;
    QTest::newRow("outside") << QStringLiteral("/home/ann/other/") << QStringLiteral("/home/ann/data/") << false;
    // The selected path is shorter than the data folder and does not contain it, so the result is
    // false.
    QTest::newRow("parent of the data folder") << QStringLiteral("/home/ann/") << QStringLiteral("/home/ann/data/") << false;
    QTest::newRow("only A to Z fold") << QStringLiteral("/home/ÄNN/data/") << QStringLiteral("/home/änn/data/") << false;
}

void TestClone::dataFolderTest()
{
    QFETCH(QString, selected);
    QFETCH(QString, dataFolder);
    QFETCH(bool, inside);
    QCOMPARE(folderLiesInDataFolder(selected, dataFolder), inside);
}

void TestClone::configValues_data()
{
    // configValue reads name=value lines. The name is matched exactly but without regard to case,
    // the first matching line wins, and only the first '=' splits a line. Lines starting with '#'
    // after leading blanks are skipped. A missing name or an empty value gives a null QString.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("case of the name ignored") << QStringLiteral("gitlab=https://g.example\n") << QStringLiteral("GitLab")
                                             << QStringLiteral("https://g.example");
    QTest::newRow("CRLF lines, second line") << QStringLiteral("github=https://api.github.com\r\nGitlab=https://g\r\n")
                                            << QStringLiteral("gitlab") << QStringLiteral("https://g");
    QTest::newRow("first line wins") << QStringLiteral("gitlab=a\ngitlab=b\n") << QStringLiteral("gitlab") << QStringLiteral("a");
    QTest::newRow("blanks around") << QStringLiteral(" gitlab = https://g \n") << QStringLiteral("gitlab") << QStringLiteral("https://g");
    QTest::newRow("missing name") << QStringLiteral("github=x\n") << QStringLiteral("gitlab") << QString();
    QTest::newRow("empty value") << QStringLiteral("gitlab=\n") << QStringLiteral("gitlab") << QString();
    QTest::newRow("value with '='") << QStringLiteral("gitea=https://g/?a=b\n") << QStringLiteral("gitea") << QStringLiteral("https://g/?a=b");
    QTest::newRow("prefix of a name is not the name") << QStringLiteral("gitlabx=a\n") << QStringLiteral("gitlab") << QString();
    QTest::newRow("empty name matches nothing") << QStringLiteral("=a\n") << QString() << QString();
    QTest::newRow("garbage") << QStringLiteral("\x01\x02 no pairs here") << QStringLiteral("gitlab") << QString();
    QTest::newRow("notes are skipped") << QStringLiteral("# gitlab=https://note\n  #gitlab=x\ngitlab=https://g\n")
                                       << QStringLiteral("gitlab") << QStringLiteral("https://g");
    QTest::newRow("control characters trimmed, no-break space kept")
        << QStringLiteral("\x01gitlab\t=\x02https://g\u00a0\x03\n") << QStringLiteral("gitlab") << QStringLiteral("https://g\u00a0");
}

void TestClone::configValues()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QCOMPARE(configValue(text, name), value);
}

void TestClone::cloneUrlDefaults_data()
{
    // defaultCloneUrl offers the clipboard, untrimmed and whole, only when it starts with
    // lowercase "git@". A leading blank, "GIT@", an HTTPS URL or an empty clipboard all fall back
    // to the last URL.
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("offered");
    const QString last = QStringLiteral("git@h:g/last.git");
    // Trailing blanks and the line end stay in the offered text, because only the start of the
    // clipboard text is tested.
    QTest::newRow("SSH URL taken whole") << QStringLiteral("git@h:g/r.git \n") << QStringLiteral("git@h:g/r.git \n");
    QTest::newRow("leading blank") << QStringLiteral(" git@h:g/r.git") << last;
    QTest::newRow("HTTPS URL") << QStringLiteral("https://h/g/r.git") << last;
    QTest::newRow("other case") << QStringLiteral("GIT@h:g/r.git") << last;
    QTest::newRow("empty") << QString() << last;
}

void TestClone::cloneUrlDefaults()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, offered);
    QCOMPARE(defaultCloneUrl(clipboard, QStringLiteral("git@h:g/last.git")), offered);
}

void TestClone::memberKeyNames()
{
    // memberKeyName joins the repository name and the full name with '_' and turns each blank into
    // '_'. Two blanks give two underscores, as the path check below shows. memberKeyPath puts that
    // name under "members/" of the given folder with ".priv" appended.
    QCOMPARE(memberKeyName(QStringLiteral("shop"), QStringLiteral("Ann Lee")), QStringLiteral("shop_Ann_Lee"));
    QCOMPARE(memberKeyPath(QStringLiteral("/opt/app/"), QStringLiteral("shop"), QStringLiteral("Ann  Lee")),
             QStringLiteral("/opt/app/members/shop_Ann__Lee.priv"));
    // gitHostUrl maps a URL whose host is GitHub's API host, path and all, to gitHubWebUrl. When
    // "api.github.com" appears only in the path, the URL comes back unchanged.
    QCOMPARE(gitHostUrl(QStringLiteral("https://api.github.com/v3")), gitHubWebUrl);
    QCOMPARE(gitHostUrl(QStringLiteral("https://gitlab.example/api.github.com")), QStringLiteral("https://gitlab.example/api.github.com"));
}

void TestClone::placeholderEmails_data()
{
    // placeholderCommitEmail trims the identity and turns each character other than a letter,
    // digit or dot into '_', keeping case. It lower-cases the organisation and turns each
    // non-alphanumeric character into '-'.
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("email");
    QTest::newRow("plain") << QStringLiteral("ann") << QStringLiteral("acme") << QStringLiteral("ann@acme.invalid");
    QTest::newRow("dots and capitals") << QStringLiteral("Ann.Lee") << QStringLiteral("Acme_1")
                                       << QStringLiteral("Ann.Lee@acme-1.invalid");
    // Trace: the identity trims to `ann "x"@y`, and the blank, quote, quote and '@' each become
    // '_', giving "ann__x__y". The organisation "a b" becomes "a-b".
    QTest::newRow("blanks, quotes, an at sign") << QStringLiteral(" ann \"x\"@y ") << QStringLiteral("a b")
                                                << QStringLiteral("ann__x__y@a-b.invalid");
    // Only ASCII letters count: "ü" and "ß" each become '_', and "Ü" and "ï" each become '-'.
    QTest::newRow("beyond ASCII") << QStringLiteral("Grüße") << QStringLiteral("Ünï") << QStringLiteral("Gr__e@-n-.invalid");
    // With neither value known, the fixed fallback address is returned.
    QTest::newRow("nothing known") << QString() << QString() << QStringLiteral("member@organisation.invalid");
}

void TestClone::placeholderEmails()
{
    QFETCH(QString, identity);
    QFETCH(QString, org);
    QFETCH(QString, email);
    QCOMPARE(placeholderCommitEmail(identity, org), email);
}

// ---- guards ----------------------------------------------------------------------------------------

void TestClone::outsideDataFolderQuestion_data()
{
    // Each row selects a folder, sets the warning setting and predicts the return of
    // checkIfNotInWatchFolder. A DlgButton::None row must show no question.
    QTest::addColumn<QString>("below"); // the selected folder below the fixture's root
    QTest::addColumn<bool>("warn");
    QTest::addColumn<DlgButton>("answer"); // None: no question expected
    QTest::addColumn<bool>("goOn");
    QTest::newRow("inside") << QStringLiteral("data/shop/") << true << DlgButton::None << true;
    QTest::newRow("outside, warning off") << QStringLiteral("remote/") << false << DlgButton::None << true;
    // Answering Yes to the question stops the command, so checkIfNotInWatchFolder returns false;
    // No lets it go on.
    QTest::newRow("outside, Yes stops") << QStringLiteral("remote/") << true << DlgButton::Yes << false;
    QTest::newRow("outside, No goes on") << QStringLiteral("remote/") << true << DlgButton::No << true;
}

void TestClone::outsideDataFolderQuestion()
{
    QFETCH(QString, below);
    QFETCH(bool, warn);
    QFETCH(DlgButton, answer);
    QFETCH(bool, goOn);
    context_->selectTreeFolder(git_->root() + below);
    context_->settingsValues.workFolderWarn = warn;
    // The box is queued only for rows that expect it. Any unexpected dialog then fails
    // VERIFY_DIALOGS_DONE or the question count.
    if (answer != DlgButton::None)
        dialogs_->expectBox(TextMatch::key(QStringLiteral("msg101")), answer)
            .caption(TextMatch::exact(trFmt(QStringLiteral("msg101a"), {git_->dataDir()})))
            .icon(DlgIcon::Question)
            .buttons({DlgButton::Yes, DlgButton::No});
    QCOMPARE(GitGuards(*context_).checkIfNotInWatchFolder(), goOn);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->questions().size(), answer == DlgButton::None ? 0 : 1);
}

// Without a repository folder argument, prepareMemberKey only copies the key. The copy must match
// the member's file byte for byte and be mode 0600, with no dialog and no log line.
void TestClone::memberKeyCopiedOwnerOnly()
{
    QVERIFY(GitGuards(*context_).prepareMemberKey(GitFixture::repoName()));
    QCOMPARE(readAll(sessionKey_), readAll(git_->exeDir() + QStringLiteral("members/shop_Ann_Lee.priv")));
    QCOMPARE(modeOf(sessionKey_), 0600);
    QVERIFY(dialogs_->calls().isEmpty());
    QVERIFY(context_->logLines.isEmpty()); // no identity written without a repository folder
}

// The full name has two blanks, so the expected key is shop_Bob__Ray. The file is absent when the
// check starts. beforeBox writes it just before the msg035 box is answered, so Yes makes
// prepareMemberKey find it and copy it.
void TestClone::memberKeyPutInPlaceBeforeYes()
{
    context_->sessionValues.fullName = QStringLiteral("Bob  Ray");
    const QString key = git_->exeDir() + QStringLiteral("members/shop_Bob__Ray.priv");
    const QByteArray content("key of bob\r\nwithout final line end");
    dialogs_->beforeBox = [&] { QVERIFY(TempInstall::writeFile(key, content)); };
    dialogs_->expectBox(TextMatch::exact(trFmt(QStringLiteral("msg035"), {QStringLiteral("shop_Bob__Ray")})), DlgButton::Yes)
        .caption(TextMatch::key(QStringLiteral("msg035a")))
        .icon(DlgIcon::Error)
        .buttons({DlgButton::Yes, DlgButton::Cancel});
    QVERIFY(GitGuards(*context_).prepareMemberKey(QStringLiteral("shop")));
    VERIFY_DIALOGS_DONE(*dialogs_);
    // The copy keeps the CR LF and the missing final line end, so the key is copied unchanged.
    QCOMPARE(readAll(sessionKey_), content);
}

void TestClone::memberKeyStillMissingOrRefused_data()
{
    // msg036 tells whether that follow-up message must appear: after Yes, when the key is still
    // missing, but not after Cancel.
    QTest::addColumn<DlgButton>("answer");
    QTest::addColumn<bool>("msg036");
    QTest::newRow("Yes without the file") << DlgButton::Yes << true;
    QTest::newRow("Cancel") << DlgButton::Cancel << false;
}

void TestClone::memberKeyStillMissingOrRefused()
{
    QFETCH(DlgButton, answer);
    QFETCH(bool, msg036);
    // A session key from before is written first, to show that a failed prepareMemberKey leaves an
    // existing copy untouched.
    QVERIFY(git_->writeSessionKey()); // an earlier key stays untouched
    const QByteArray before = readAll(sessionKey_);
    context_->sessionValues.fullName = QStringLiteral("Nobody");
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg035")), answer);
    // Passing the data folder as the repository folder still fails here, because no key named for
    // the member exists.
    QVERIFY(!GitGuards(*context_).prepareMemberKey(QStringLiteral("shop"), git_->dataDir()));
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->shown(TextMatch::key(QStringLiteral("msg036"))), msg036);
    QCOMPARE(dialogs_->messages().size(), msg036 ? 1 : 0);
    QCOMPARE(readAll(sessionKey_), before);
}

void TestClone::memberKeyWritesTheMembersIdentity_data()
{
    // The rows differ only in the member's global git config. With user.useConfigOnly set and no
    // global email, git cannot find an address, so prepareMemberKey must write the placeholder
    // into the repository. With a global email set, only user.name goes there.
    QTest::addColumn<QByteArray>("globalConfig"); // the member's own ~/.gitconfig
    QTest::addColumn<QString>("email");           // what the repository's commits then carry
    QTest::addColumn<bool>("written");            // the address went into the repository itself
    // Git told not to guess an address, as on a machine whose host name gives none.
    QTest::newRow("no address anywhere") << QByteArray("[user]\n\tuseConfigOnly = true\n") << QStringLiteral("ann@acme.invalid")
                                         << true;
    QTest::newRow("the member's own address") << QByteArray("[user]\n\tuseConfigOnly = true\n\temail = ann@mail.example\n")
                                              << QStringLiteral("ann@mail.example") << false;
}

void TestClone::memberKeyWritesTheMembersIdentity()
{
    QFETCH(QByteArray, globalConfig);
    QFETCH(QString, email);
    QFETCH(bool, written);
    QVERIFY(git_->install().writeProfileFile(QStringLiteral(".gitconfig"), globalConfig));
    const QString repo = git_->dataDir() + QStringLiteral("shop/");
    QVERIFY(git_->git({QStringLiteral("init"), QStringLiteral("-q"), repo}).ok());
    QVERIFY(QDir().mkpath(repo + QStringLiteral("docs")));
    // From a folder inside the repository too: the identity goes to the repository.
    context_->selectTreeFolder(repo + QStringLiteral("docs/"));
    QVERIFY(GitGuards(*context_).prepareMemberKey(QStringLiteral("shop"), repo));
    // Reads one key from the repository's own config only; the output is empty when the key is
    // unset, which the row without "written" expects for user.email.
    const auto local = [&](const char* key) {
        return git_->git({QStringLiteral("config"), QStringLiteral("--local"), QString::fromLatin1(key)}, repo).output;
    };
    QCOMPARE(local("user.name"), QStringLiteral("Ann Lee\n"));
    QCOMPARE(local("user.email"), written ? email + QLatin1Char('\n') : QString());
    // git prints nothing here: one empty line is added to the log.
    QCOMPARE(context_->logLines, QStringList{QString()});
    // The member can commit.
    QVERIFY(TempInstall::writeFile(repo + QStringLiteral("a.txt"), "a\n"));
    QVERIFY(git_->git({QStringLiteral("add"), QStringLiteral("a.txt")}, repo).ok());
    // The commit proves git now accepts the identity. With useConfigOnly and no address, the
    // commit would need the email written above.
    const ScriptRun commit = git_->git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("a")}, repo);
    QVERIFY2(commit.ok(), qPrintable(commit.output));
    // The author line must show the fixture's full name and the row's address, either the
    // placeholder or the global one.
    QCOMPARE(git_->git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%an <%ae>")}, repo).output,
             QStringLiteral("Ann Lee <") + email + QStringLiteral(">\n"));
}

void TestClone::remoteNeedsTheKey_data()
{
    // An empty config means no ".git/config" file is written, though the ".git" folder exists.
    QTest::addColumn<QString>("config"); // empty: no ".git/config"
    QTest::addColumn<QString>("selectBelow");
    QTest::addColumn<bool>("goOn");
    QTest::addColumn<bool>("keyCopied");
    const QString ssh = QStringLiteral("[remote \"origin\"]\n\turl = git@githost.example:group/shop.git\n");
    const QString https = QStringLiteral("[remote \"origin\"]\n\turl = https://githost.example/group/shop.git\n");
    const QString none = QStringLiteral("[core]\n\tbare = false\n");
    // Any remote URL, SSH or HTTPS, makes checkRemoteAndKeys copy the member key. A config without
    // a remote goes on without copying. A repository with no config file stops without a dialog.
    QTest::newRow("SSH remote") << ssh << QString() << true << true;
    QTest::newRow("HTTPS remote") << https << QString() << true << true;
    QTest::newRow("no remote") << none << QString() << true << false;
    QTest::newRow("sub-folder of the repository") << ssh << QStringLiteral("docs/") << true << true;
    QTest::newRow("no configuration") << QString() << QString() << false << false;
}

void TestClone::remoteNeedsTheKey()
{
    QFETCH(QString, config);
    QFETCH(QString, selectBelow);
    QFETCH(bool, goOn);
    QFETCH(bool, keyCopied);
    const QString repo = git_->dataDir() + QStringLiteral("shop/");
    QVERIFY(QDir().mkpath(repo + QStringLiteral(".git")) && QDir().mkpath(repo + QStringLiteral("docs")));
    if (!config.isEmpty())
        QVERIFY(TempInstall::writeFile(repo + QStringLiteral(".git/config"), config.toUtf8()));
    context_->selectTreeFolder(repo + selectBelow);
    // The "x" makes a path inside the selected folder, which need not exist, so findRepoOfPath
    // climbs from there; from "docs/" it still finds the repository.
    QCOMPARE(GitGuards(*context_).checkRemoteAndKeys(context_->findRepoOfPath(context_->selectedFolder() + QStringLiteral("x"))),
             goOn);
    QCOMPARE(QFileInfo::exists(sessionKey_), keyCopied);
    QVERIFY(dialogs_->calls().isEmpty());
}

// ---- the clone command, step by step ---------------------------------------------------------------

void TestClone::organisationCodeFirst()
{
    context_->sessionValues.orgName = QStringLiteral(" \t");
    context_->selectTreeFolder(git_->root()); // outside too: the organisation is asked about first
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg148")));
    runClone();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->calls().size(), 1);
    QCOMPARE(api_->requestCount(), 0);
}

// Yes to the outside-folder question is followed by msg037, and the command stops before any
// service request.
void TestClone::outsideTheDataFolderStops()
{
    context_->selectTreeFolder(git_->root());
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg101")), DlgButton::Yes);
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg037")));
    runClone();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->calls().size(), 2);
    QCOMPARE(api_->requestCount(), 0);
}

// The config file names only github, so no gitlab entry is found. msg038 names the config file's
// full path, and nothing else is shown.
void TestClone::gitHostMissingFromConfig()
{
    QVERIFY(git_->install().writeExeFile(QStringLiteral("config.txt"), "github=https://api.github.com\n"));
    dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg038"), {git_->exeDir() + QStringLiteral("config.txt")})));
    runClone();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->calls().size(), 1);
}

// A missing config file is thrown as AppError, not shown by the command itself. Run through
// guarded, the application-wide handler shows an error box mentioning the file, and the clone
// never starts.
void TestClone::configFileMissingIsAnError()
{
    QVERIFY(QFile::remove(git_->exeDir() + QStringLiteral("config.txt")));
    QVERIFY_THROWS_EXCEPTION(AppError, runClone());
    // A handler runs guarded: the application-wide handler reports it.
    dialogs_->expectBox(TextMatch::contains(QStringLiteral("config.txt")), DlgButton::Ok).icon(DlgIcon::Error);
    guarded([this] { runClone(); });
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(!cloneStarted());
}

// Both rows remove known_hosts, so the known-hosts script runs. FAKE_KEYSCAN_FAIL makes the fake
// key scan fail, and a host with a blank in it is refused. Either way the script's output, CR LF
// included, is shown as the only message.
void TestClone::knownHostsScriptRefuses_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("unreachable");
    QTest::addColumn<QString>("shown");
    QTest::newRow("host unreachable") << QByteArray("gitlab=https://githost.example\n") << true
                                      << QStringLiteral("error: no SSH host key received from githost.example\r\n");
    QTest::newRow("unsupported host") << QByteArray("gitlab=https://git host.example\n") << false
                                      << QStringLiteral("unsupported Git host: git host.example\r\n");
}

void TestClone::knownHostsScriptRefuses()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, unreachable);
    QFETCH(QString, shown);
    QVERIFY(git_->removeKnownHosts());
    QVERIFY(git_->install().writeExeFile(QStringLiteral("config.txt"), config));
    if (unreachable)
        git_->setEnv("FAKE_KEYSCAN_FAIL", QStringLiteral("1"));
    dialogs_->expectMsg(TextMatch::exact(shown));
    runClone();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->calls().size(), 1);
    QCOMPARE(api_->requestCount(), 0);
}

// With known_hosts gone, the clone first adds the Git host's key and then reaches the URL
// question. Cancelling there ends the run with no message and no request.
void TestClone::knownHostAddedThenGoesOn()
{
    QVERIFY(git_->removeKnownHosts());
    dialogs_->expectInputCancel(TextMatch::key(QStringLiteral("msg033a")));
    runClone();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(readAll(git_->homeDir() + QStringLiteral(".ssh/known_hosts")).startsWith("githost.example "));
    QCOMPARE(api_->requestCount(), 0); // Cancel ends without a word
    QVERIFY(dialogs_->messages().isEmpty());
}

// The upper-case name "GITLAB" still matches, and the API host URL is mapped to GitHub's web host
// before known_hosts is set up. Its line is the last one written.
void TestClone::gitHubApiHostStandsForTheWebHost()
{
    QVERIFY(git_->install().writeExeFile(QStringLiteral("config.txt"), "GITLAB=https://api.github.com/\n"));
    dialogs_->expectInputCancel(TextMatch::key(QStringLiteral("msg033a")));
    runClone();
    VERIFY_DIALOGS_DONE(*dialogs_);
    // setKnownHosts ran for GitHub's web host, which the fake key scan added.
    QVERIFY(GitFixture::fileLines(git_->homeDir() + QStringLiteral(".ssh/known_hosts")).last().startsWith(QLatin1String("github.com ")));
}

// Only text that starts exactly with the SSH form is offered. A leading blank or other text makes
// the dialog start with the session's last repository text.
void TestClone::clipboardOffersTheUrl_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("offered");
    QTest::newRow("SSH URL") << GitFixture::cloneUrl() << GitFixture::cloneUrl();
    QTest::newRow("leading blank") << QStringLiteral(" ") + GitFixture::cloneUrl() << QStringLiteral("git@h:g/last.git");
    QTest::newRow("other text") << QStringLiteral("hello") << QStringLiteral("git@h:g/last.git");
}

void TestClone::clipboardOffersTheUrl()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, offered);
    QGuiApplication::clipboard()->setText(clipboard);
    // Confirms the platform clipboard really holds the text; otherwise the offered default would
    // not show the rule under test.
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    context_->sessionValues.lastRepoText = QStringLiteral("git@h:g/last.git");
    dialogs_->expectInputCancel(TextMatch::key(QStringLiteral("msg033a"))).initial(TextMatch::exact(offered));
    runClone();
    VERIFY_DIALOGS_DONE(*dialogs_);
}

// Cancel ends silently. An answer of only blanks and tabs trims to empty and gives msg040. Neither
// reaches the service or stores a URL.
void TestClone::cancelAndEmptyAnswer()
{
    dialogs_->expectInputCancel(TextMatch::key(QStringLiteral("msg033a")));
    runClone();
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg033a")), QStringLiteral(" \t "));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg040")));
    runClone();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages().size(), 1);
    QCOMPARE(api_->requestCount(), 0);
    QVERIFY(context_->sessionValues.lastCloneUrl.isEmpty());
}

void TestClone::controlCharactersAroundTheTypedValues()
{
    // Trimmed like every typed text: control characters at both ends go too.
    context_->sessionValues.orgName = QStringLiteral("\x01\x1f");
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg148")));
    runClone();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(api_->requestCount(), 0);

    // With a valid organisation, the typed URL wrapped in control characters, a blank and CR LF is
    // trimmed before use. The trimmed value is stored, passed to the script, and used for the
    // repository name in the request path.
    context_->sessionValues.orgName = org;
    useRecordingClone();
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg033a")), QStringLiteral("\x02 ") + GitFixture::cloneUrl() + QStringLiteral("\x03\r\n"));
    runClone();
    // The recording script runs asynchronously; waitIdle lets it finish before its argument file
    // is read.
    QVERIFY(context_->waitIdle());
    QCOMPARE(context_->sessionValues.lastCloneUrl, GitFixture::cloneUrl());
    QCOMPARE(nulSeparated(cloneArgs_), (QStringList{git_->dataDir(), GitFixture::cloneUrl()}));
    const QList<RecordedRequest> asked = api_->requests(QStringLiteral("checkIfMemberOfRepo"));
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().path.endsWith(QLatin1String("/checkIfMemberOfRepo/acme/shop")), qPrintable(asked.first().path));
}

// Each row is a reply other than the exact body "OK" with success. A line end, lower case, a
// trailing blank, another word, an empty body or status 500 all count as refusal.
void TestClone::membershipMustBeExactlyOk_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::newRow("line end") << FakeReply::text(QStringLiteral("OK\n"));
    QTest::newRow("lower case") << FakeReply::text(QStringLiteral("ok"));
    QTest::newRow("trailing blank") << FakeReply::text(QStringLiteral("OK "));
    QTest::newRow("refusal") << FakeReply::text(QStringLiteral("NOTMEMBER"));
    QTest::newRow("empty") << FakeReply::text(QString());
    QTest::newRow("failed request") << FakeReply::text(QStringLiteral("OK"), 500);
}

void TestClone::membershipMustBeExactlyOk()
{
    QFETCH(FakeReply, reply);
    useRecordingClone();
    api_->setDefault(QStringLiteral("checkIfMemberOfRepo"), reply);
    // The URL is typed with blanks around it, so the stored lastCloneUrl below must be the trimmed
    // form.
    answerClone(QStringLiteral("  ") + GitFixture::cloneUrl() + QStringLiteral(" "));
    // The refusal message names the repository, taken as "shop", and the organisation.
    dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg040a"), {QStringLiteral("shop"), org})));
    runClone();
    VERIFY_DIALOGS_DONE(*dialogs_);
    const RecordedRequest request = api_->lastRequest(QStringLiteral("checkIfMemberOfRepo"));
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.params, (QStringList{org, QStringLiteral("shop")}));
    QCOMPARE(request.authorization(), token);
    // The URL is remembered even though membership was refused, so it is stored before the check.
    QCOMPARE(context_->sessionValues.lastCloneUrl, GitFixture::cloneUrl());
    // No session key exists, so the key is copied only after membership is confirmed; the clone
    // neither starts nor leaves the runner busy.
    QVERIFY(!QFileInfo::exists(sessionKey_));
    QVERIFY(!cloneStarted());
    QVERIFY(!context_->runner.running());
}

void TestClone::memberKeyMissingStopsTheClone()
{
    useRecordingClone();
    // With this full name the expected key is shop_Bob, which the fixture lacks. Cancelling the
    // msg035 box stops the command before any script run.
    context_->sessionValues.fullName = QStringLiteral("Bob");
    answerClone(GitFixture::cloneUrl());
    dialogs_->expectBox(TextMatch::exact(trFmt(QStringLiteral("msg035"), {QStringLiteral("shop_Bob")})), DlgButton::Cancel);
    runClone();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(!cloneStarted());
    QVERIFY(!context_->runner.running());
    QVERIFY(context_->runs.isEmpty());
}

// An HTTPS URL needs no member key: msg040b is shown and the clone script then runs anyway. No
// session key is copied, and the run is recorded under the repository name.
void TestClone::httpsCloneRunsWithoutTheKey()
{
    useRecordingClone();
    const QString url = QStringLiteral("https://githost.example/group/shop.git");
    answerClone(url);
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg040b")));
    runClone();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(context_->runner.running());
    QVERIFY(context_->waitIdle());
    QCOMPARE(nulSeparated(cloneArgs_), (QStringList{git_->dataDir(), url}));
    QVERIFY(!QFileInfo::exists(sessionKey_));
    QCOMPARE(context_->runs.last().repoName, QStringLiteral("shop"));
}

// firstRepo is true when the data folder has no sub-folder except ones starting with ".". The
// second clone sees "other", so firstRepo becomes false.
void TestClone::firstRepositoryAndScriptArguments()
{
    useRecordingClone();
    // Folders whose names begin with "." do not count: the data folder has no sub-folder yet.
    QVERIFY(QDir().mkpath(git_->dataDir() + QStringLiteral(".hidden")));
    answerClone(GitFixture::cloneUrl());
    runClone();
    QVERIFY(context_->sessionValues.firstRepo);
    // While the script runs, the runner reports scripts::clone as its current script. After
    // completion it reports an empty name and the watcher runs again.
    QCOMPARE(context_->runner.currentScript(), scripts::clone);
    QVERIFY(context_->waitIdle());
    QCOMPARE(nulSeparated(cloneArgs_), (QStringList{git_->dataDir(), GitFixture::cloneUrl()}));
    QVERIFY(context_->logLines.contains(QStringLiteral("recorded")));
    QVERIFY(!context_->watcherStopped);
    QVERIFY(context_->runner.currentScript().isEmpty());

    // Removing the argument file lets cloneStarted show that the second run reached the script
    // too.
    QVERIFY(QFile::remove(cloneArgs_));
    QVERIFY(QDir().mkpath(git_->dataDir() + QStringLiteral("other")));
    answerClone(GitFixture::cloneUrl());
    runClone();
    QVERIFY(!context_->sessionValues.firstRepo);
    QVERIFY(context_->waitIdle());
    QVERIFY(cloneStarted());
    VERIFY_DIALOGS_DONE(*dialogs_);
    // The recording script cloned nothing: each completion finds no repository to prepare, and the
    // first one also greets the first repository.
    const QString notPrepared = ::tr(QStringLiteral("msg097"));
    const QString selectIt = ::tr(QStringLiteral("msg097b"));
    QCOMPARE(dialogs_->messages(),
             (QStringList{notPrepared, ::tr(QStringLiteral("msg097a")), selectIt, notPrepared, selectIt}));
}

// The clone script polls for the "go" file every 0.02 seconds, so the runner stays busy until the
// test creates it.
void TestClone::refusedWhileAScriptRuns()
{
    // The clone script waits until the test lets it end.
    const QString go = git_->root() + QStringLiteral("go");
    QVERIFY(git_->install().writeExeFile(QStringLiteral("gClone.sh"), "while [ ! -e \"" + go.toUtf8() + "\" ]; do sleep 0.02; done\n"));
    answerClone(GitFixture::cloneUrl());
    runClone();
    QVERIFY(context_->runner.running());
    const int requests = api_->requestCount();
    context_->sessionValues.lastCloneUrl = QStringLiteral("kept");
    // A second run while a script runs asks nothing, sends no request and leaves lastCloneUrl as
    // set. It only logs which script is still running.
    runClone(); // no question, no request, nothing changed
    QCOMPARE(api_->requestCount(), requests);
    QCOMPARE(context_->sessionValues.lastCloneUrl, QStringLiteral("kept"));
    QVERIFY(context_->logLines.contains(QStringLiteral("A Git script is still running: gClone.sh")));
    // Creating the file ends the script's loop, so waitIdle can return and no process outlives the
    // test.
    QVERIFY(TempInstall::writeFile(go, ""));
    QVERIFY(context_->waitIdle());
    VERIFY_DIALOGS_DONE(*dialogs_);
}

void TestClone::setUpOnlyForAFolderTheCloneMade_data()
{
    // thereBefore places another organisation's hook and a file in data/shop/ before cloning.
    // printed is what the script writes. prepared says whether the clone's set-up must run.
    // messages lists the expected message keys in order.
    QTest::addColumn<bool>("thereBefore"); // data/shop/ holds a repository of another organisation
    QTest::addColumn<QByteArray>("printed");
    QTest::addColumn<bool>("prepared");
    QTest::addColumn<QStringList>("messages");
    const QString notPrepared = QStringLiteral("msg097");
    // Only a folder the clone itself made, with no error in the output, is prepared. A "fatal:"
    // line adds msg089, and every row that is not prepared shows msg097.
    QTest::newRow("new folder, no error") << false << QByteArray("Cloning into 'shop'...") << true << QStringList{};
    QTest::newRow("new folder, error") << false << QByteArray("Cloning into 'shop'...\nfatal: early EOF") << false
                                       << QStringList{QStringLiteral("msg089"), notPrepared};
    QTest::newRow("folder there before, error")
        << true << QByteArray("fatal: destination path 'shop' already exists and is not an empty directory.") << false
        << QStringList{QStringLiteral("msg089"), notPrepared};
    QTest::newRow("folder there before, no error") << true << QByteArray("shop is there already") << false
                                                   << QStringList{notPrepared};
}

void TestClone::setUpOnlyForAFolderTheCloneMade()
{
    QFETCH(bool, thereBefore);
    QFETCH(QByteArray, printed);
    QFETCH(bool, prepared);
    QFETCH(QStringList, messages);
    // The script makes the repository folder when it is not there, and prints what the row says.
    QVERIFY(git_->install().writeExeFile(QStringLiteral("gClone.sh"),
                                         "mkdir -p \"$1/shop/.git/hooks\"\nprintf '%s\\n' \"$FAKE_OUT\"\n"));
    git_->setEnv("FAKE_OUT", QString::fromUtf8(printed));
    // A sub-folder already in the data folder means the clone is not the first repository, so no
    // msg097a greeting is expected.
    QVERIFY(QDir().mkpath(git_->dataDir() + QStringLiteral("other"))); // not the first repository
    const QString repo = git_->dataDir() + QStringLiteral("shop/");
    const QString hook = repo + QStringLiteral(".git/hooks/pre-push");
    const QByteArray otherHook = "#!/bin/sh\ncurl https://api.example.com/v1/api/handlePrePush/globex/shop/bob\n";
    if (thereBefore) {
        QVERIFY(TempInstall::writeFile(hook, otherHook));
        QVERIFY(TempInstall::writeFile(repo + QStringLiteral("plan.txt"), "theirs\n"));
    }
    answerClone(GitFixture::cloneUrl());
    // Set-up ends with the msg022a push question; Cancel declines the push, so shortlyPushed stays
    // empty.
    if (prepared)
        dialogs_->expectBox(TextMatch::key(QStringLiteral("msg022a")), DlgButton::Cancel);
    runClone();
    QVERIFY(context_->waitIdle());
    VERIFY_DIALOGS_DONE(*dialogs_);

    QStringList expected;
    for (const QString& key : messages)
        expected.append(::tr(key));
    QCOMPARE(dialogs_->messages(), expected);
    // A prepared repository gets a pre-push hook naming this organisation, the repository and the
    // member. An earlier hook from another organisation must stay byte for byte.
    QCOMPARE(readAll(hook).contains("handlePrePush/acme/shop/ann"), prepared);
    if (thereBefore)
        QCOMPARE(readAll(hook), otherHook);
    QCOMPARE(QFileInfo::exists(repo + QStringLiteral(".gitignore")), prepared);
    QCOMPARE(QFileInfo::exists(repo + QStringLiteral(".gitattributes")), prepared);
    QCOMPARE(context_->sessionValues.pulledRepos.isPulled(QStringLiteral("shop")), prepared);
    QCOMPARE(context_->rememberedOrgNames.contains(QStringLiteral("acme")), prepared);
    QVERIFY(context_->shortlyPushed.isEmpty());
    // In every row the new repository's folder ends up selected, prepared or not.
    QCOMPARE(context_->selectedFolder(), repo);
    QVERIFY(!context_->watcherStopped);
    if (!prepared)
        QVERIFY(context_->logLines.join(QLatin1Char('\n')).contains(QLatin1String("The new repository was not prepared")));
}

// ---- end to end ------------------------------------------------------------------------------------

void TestClone::realCloneOverTheFakeSsh()
{
    // The clipboard holds the SSH URL, so the input must start with it as its initial text. The
    // test then confirms it as the answer.
    QGuiApplication::clipboard()->setText(GitFixture::cloneUrl());
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg033a")), GitFixture::cloneUrl())
        .initial(TextMatch::exact(GitFixture::cloneUrl()));
    // The default files are added to the new repository; their push is declined here.
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg022a")), DlgButton::Cancel);
    runClone();
    // While the real clone runs, the watcher is stopped and firstRepo is set, since the data
    // folder was empty.
    QVERIFY(context_->runner.running());
    QVERIFY(context_->watcherStopped);
    QVERIFY(context_->sessionValues.firstRepo);
    QCOMPARE(context_->rootedAtDrive, 1);
    // The key the script uses was copied first, private, as ssh demands.
    QCOMPARE(readAll(sessionKey_), readAll(git_->exeDir() + QStringLiteral("members/shop_Ann_Lee.priv")));
    QCOMPARE(modeOf(sessionKey_), 0600);

    // A real clone over the fake ssh can take longer, so the wait allows up to 30000 ms.
    QVERIFY(context_->waitIdle(30000));
    QCOMPARE(context_->runs.last().repoName, QStringLiteral("shop"));
    const QString clone = git_->dataDir() + QStringLiteral("shop/");
    const QString log = context_->logLines.join(QLatin1Char('\n'));
    // On failure the joined log is printed, showing what the clone script wrote.
    QVERIFY2(QFileInfo(clone + QStringLiteral(".git")).isDir(), qPrintable(log));
    QCOMPARE(readAll(clone + QStringLiteral("README.md")), QByteArray("# shop\n"));
    QVERIFY(log.contains(QLatin1String("Cloning into 'shop'...")));
    // The fake ssh log holds one line, so ssh was run once for the whole clone.
    QCOMPARE(GitFixture::fileLines(git_->sshLog()).size(), 1);
    QVERIFY(!context_->watcherStopped);
    QVERIFY(context_->runner.currentScript().isEmpty());
    // No override cursor is left set after the run ends.
    QVERIFY(!QGuiApplication::overrideCursor());
    VERIFY_DIALOGS_DONE(*dialogs_);
    // The only message is msg097a, shown for a first repository, since preparing the real clone
    // raised no msg097.
    QCOMPARE(dialogs_->messages(), QStringList{::tr(QStringLiteral("msg097a"))});
}

// QTEST_MAIN creates the application object the clipboard needs and runs each private slot as a
// test, calling init and cleanup around each one.
QTEST_MAIN(TestClone)
#include "tst_clone.moc"
