// The repository lookup, the hook and folder checks, and the URL, host and folder helpers, on real
// temporary folders.
#include "core/AppErrors.h"
#include "core/Session.h"
#include "git/Regex.h"
#include "git/RepoModel.h"
#include "tests/git/RepoTree.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedDialogs.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

namespace {

// Texts for the hook messages: msg018b takes three arguments and msg018a one. An expected message
// such as "[b:ROOT|acme|[a:acme2]]" therefore shows the repository folder, the organisation
// sought, and msg018a's text naming the organisation the hook holds.
const QByteArray hookTexts = "msg018a=[a:%s]\n"
                             "msg018b=[b:%s|%s|%s]\n";

// A pre-push hook as the clone writes it, naming the organisation `org`.
QByteArray hookFor(const QByteArray& org)
{
    // The organisation code sits between "/handlePrePush/" and the next slash, which is where
    // regexCapture finds it.
    return "#!/bin/sh\ncurl -s \"https://api.example.com/v1/api/handlePrePush/" + org + "/shop/ann\"\n";
}

// A known-hosts line with the host name hashed the way ssh does it ("|1|salt|HMAC-SHA1").
QByteArray hashedKnownHost(const QByteArray& host)
{
    // A fresh random 20-byte salt on each call; the line matches the host only through the HMAC of
    // the name keyed with that salt.
    QByteArray salt(20, '\0');
    for (char& c : salt)
        c = char(QRandomGenerator::global()->bounded(256));
    // HMAC-SHA1 of the host name keyed by the salt; the salt and the MAC go base64-encoded between
    // the "|" separators.
    const QByteArray mac = QMessageAuthenticationCode::hash(host, salt, QCryptographicHash::Sha1);
    return "|1|" + salt.toBase64() + "|" + mac.toBase64() + " ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIJF+Okmu\n";
}

} // namespace

// Checks the repository lookup, the hook, config and known-hosts checks, and the text helpers,
// each against folders built in a fresh RepoTree.
class TestRepoModel : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void locateRepo_data();
    void locateRepo();
    void renamedFolder_data();
    void renamedFolder();
    void unreadableConfigPropagates();
    void prePushHook_data();
    void prePushHook();
    void prePushHookSavesTheOrganisationOnce();
    void unreadableHookPropagates();
    void modelChecksTheRepositoryLookedUpLast();
    void regexSemantics_data();
    void regexSemantics();
    void regexCapture_data();
    void regexCapture();
    void repoNameFromUrl_data();
    void repoNameFromUrl();
    void hostFromUrl_data();
    void hostFromUrl();
    void knownHosts_data();
    void knownHosts();
    void countSubfolders_data();
    void countSubfolders();
    void insideGitWorkingFolder_data();
    void insideGitWorkingFolder();
    void insideGitWorkingFolderEndsAtTheRoot();
    void startsWithIgnoreCase_data();
    void startsWithIgnoreCase();

private:
    std::unique_ptr<ScriptedDialogs> dialogs_;
};

// Each case gets a fresh dialog recorder, so messages() holds only the messages raised by that
// case.
void TestRepoModel::init()
{
    dialogs_ = std::make_unique<ScriptedDialogs>();
    installDialogs(dialogs_.get());
}

void TestRepoModel::cleanup()
{
    installDialogs(nullptr);
    dialogs_.reset();
}

void TestRepoModel::locateRepo_data()
{
    QTest::addColumn<QStringList>("layout"); // folders (and "file:" files) below the temporary folder
    QTest::addColumn<QString>("path");       // below the temporary folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("below");
    QTest::addColumn<QString>("folder"); // below the temporary folder; empty: nothing found

    // Most rows use one repository at data/myrepo. The expected folder ends with a separator, and
    // root is the same path without it.
    const QStringList repo{QStringLiteral("data/myrepo/.git")};
    QTest::newRow("file two levels down") << repo << "data/myrepo/a/b.txt" << "myrepo" << "a/b.txt" << "data/myrepo/";
    QTest::newRow("lookup from a folder") << repo << "data/myrepo/docs/dummy.txt" << "myrepo" << "docs/dummy.txt"
                                          << "data/myrepo/";
    QTest::newRow("repository folder itself") << repo << "data/myrepo" << "myrepo" << "" << "data/myrepo/";
    // Doubled, repeated and trailing separators collapse, so below comes back as "a/b.txt".
    QTest::newRow("doubled and trailing separators") << repo << "data//myrepo///a//b.txt/" << "myrepo" << "a/b.txt"
                                                     << "data/myrepo/";
    // With repositories nested, the lookup reports the outer one, and the inner folder stays in
    // below.
    QTest::newRow("nested: the outer one wins")
        << QStringList{"data/outer/.git", "data/outer/inner/.git"} << "data/outer/inner/x.txt" << "outer"
        << "inner/x.txt" << "data/outer/";
    // A folder holding .stfolder also counts as a repository root, and it wins over a .git folder
    // below it.
    QTest::newRow("synchronised folder") << QStringList{"data/sync/.stfolder"} << "data/sync/n.txt" << "sync"
                                         << "n.txt" << "data/sync/";
    QTest::newRow("synchronised folder above a repository")
        << QStringList{"data/sync/.stfolder", "data/sync/repo/.git"} << "data/sync/repo/n.txt" << "sync"
        << "repo/n.txt" << "data/sync/";
    QTest::newRow("no repository") << QStringList{"data/plain"} << "data/plain/x.txt" << "" << "" << "";
    // A .git that is a file rather than a folder marks nothing, so no repository is found.
    QTest::newRow(".git file is no repository") << QStringList{"file:data/wt/.git"} << "data/wt/x.txt" << "" << ""
                                                << "";
    QTest::newRow("blank and apostrophe") << QStringList{"data/my repo's/.git"} << "data/my repo's/a b/c.txt"
                                          << "my repo's" << "a b/c.txt" << "data/my repo's/";
    QTest::newRow("double quotes") << QStringList{"data/say \"hi\"/.git"} << "data/say \"hi\"/x.txt"
                                   << "say \"hi\"" << "x.txt" << "data/say \"hi\"/";
    // A backslash is not a separator here: it stays in the name and in below.
    QTest::newRow("backslash is a name character") << QStringList{"data/a\\b/.git"} << "data/a\\b/c\\d.txt"
                                                   << "a\\b" << "c\\d.txt" << "data/a\\b/";
}

void TestRepoModel::locateRepo()
{
    QFETCH(QStringList, layout);
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, below);
    QFETCH(QString, folder);

    RepoTree tree;
    QVERIFY(tree.isValid() && tree.make(layout));
    // The leading :: calls the free function, not the test slot of the same name.
    const RepoLocation hit = ::locateRepo(tree.path(path));
    QCOMPARE(hit.name, name);
    QCOMPARE(hit.below, below);
    // found() must agree with whether a folder was expected; when nothing is found, folder and
    // root are both empty.
    QCOMPARE(hit.found(), !folder.isEmpty());
    if (folder.isEmpty()) {
        QVERIFY(hit.folder.isEmpty() && hit.root.isEmpty());
    } else {
        QCOMPARE(hit.folder, tree.path(folder));
        // root is the folder without its final separator.
        QCOMPARE(hit.root + QLatin1Char('/'), tree.path(folder));
    }
}

void TestRepoModel::renamedFolder_data()
{
    QTest::addColumn<QByteArray>("config"); // null: no configuration file
    QTest::addColumn<bool>("renamed");

    QTest::newRow("no configuration") << QByteArray() << false;
    // Not renamed only when the origin URL names the folder exactly. A different name, other case,
    // a longer name ending in it, or a config with no remote all count as renamed.
    QTest::newRow("ssh address names the repository")
        << QByteArray("[remote \"origin\"]\n\turl = git@h:g/shop.git\n") << false;
    QTest::newRow("other repository") << QByteArray("[remote \"origin\"]\n\turl = git@h:g/store.git\n") << true;
    QTest::newRow("https address without .git")
        << QByteArray("[remote \"origin\"]\n\turl = https://h/g/shop\n\tfetch = +refs/heads/*\n") << false;
    // Spacing around "=" may vary, and a final slash on an https URL still counts as naming the
    // folder.
    QTest::newRow("https address with final slash") << QByteArray("[remote \"origin\"]\n  url=https://h/g/shop/\n")
                                                    << false;
    QTest::newRow("https address of a longer name") << QByteArray("[remote \"origin\"]\n\turl = https://h/g/workshop\n")
                                                    << true;
    QTest::newRow("name in other case") << QByteArray("[remote \"origin\"]\n\turl = git@h:g/Shop.git\n") << true;
    // A config with no url line counts as renamed, unlike a missing config file.
    QTest::newRow("no remote at all") << QByteArray("[core]\n\tbare = false\n") << true;
}

void TestRepoModel::renamedFolder()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, renamed);

    RepoTree tree;
    QVERIFY(tree.mkdir(QStringLiteral("shop/.git")));
    if (!config.isNull())
        QVERIFY(tree.write(QStringLiteral("shop/.git/config"), config));
    // Takes the .git folder and the name the repository is expected to have.
    QCOMPARE(repoFolderLooksRenamed(tree.path(QStringLiteral("shop/.git")), QStringLiteral("shop")), renamed);
}

void TestRepoModel::unreadableConfigPropagates()
{
    RepoTree tree;
    QVERIFY(tree.mkdir(QStringLiteral("shop/.git/config"))); // a folder where the file belongs
    // A config that cannot be read raises AppError rather than returning an answer.
    QVERIFY_THROWS_EXCEPTION(AppError, (void)repoFolderLooksRenamed(tree.path(QStringLiteral("shop/.git")),
                                                                    QStringLiteral("shop")));
}

void TestRepoModel::prePushHook_data()
{
    QTest::addColumn<QByteArray>("hook"); // null: no hook file
    QTest::addColumn<QString>("org");
    QTest::addColumn<bool>("tell");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("message"); // with ROOT for the repository folder; empty: none shown
    // saves: how many times the save callback runs during the check.
    QTest::addColumn<int>("saves");

    // With no hook file the check passes without saving anything or showing a message.
    QTest::newRow("no hook") << QByteArray() << "acme" << true << true << "" << 0;
    // A matching hook passes and saves once, because lastHookOrg starts out different from the
    // organisation.
    QTest::newRow("names the organisation") << hookFor("acme") << "acme" << true << true << "" << 1;
    QTest::newRow("other organisation, told")
        << hookFor("acme2") << "acme" << true << false << "[b:ROOT|acme|[a:acme2]]" << 0;
    // With tell false, a mismatch fails without any message.
    QTest::newRow("other organisation, silent") << hookFor("acme2") << "acme" << false << false << "" << 0;
    // The code must match whole: "acme" in the hook does not satisfy "acm".
    QTest::newRow("longer code does not match a shorter one") << hookFor("acme") << "acm" << true << false
                                                              << "[b:ROOT|acm|[a:acme]]" << 0;
    QTest::newRow("case matters") << hookFor("Acme") << "acme" << true << false << "[b:ROOT|acme|[a:Acme]]" << 0;
    // A hook without the service path fails, and the third argument of the message is empty.
    QTest::newRow("hook without the service path")
        << QByteArray("#!/bin/sh\nexit 0\n") << "acme" << true << false << "[b:ROOT|acme|]" << 0;
}

void TestRepoModel::prePushHook()
{
    QFETCH(QByteArray, hook);
    QFETCH(QString, org);
    QFETCH(bool, tell);
    QFETCH(bool, result);
    QFETCH(QString, message);
    QFETCH(int, saves);

    OwnTranslations texts(hookTexts);
    QVERIFY(texts.loaded());
    RepoTree tree;
    QVERIFY(tree.mkdir(QStringLiteral("shop/.git/hooks")));
    if (!hook.isNull())
        QVERIFY(tree.write(QStringLiteral("shop/.git/hooks/pre-push"), hook));
    const QString root = tree.path(QStringLiteral("shop"));

    // Starts unlike every organisation in the rows, so a save shows up as a change.
    QString lastHookOrg = QStringLiteral("before");
    int saved = 0;
    QString orgWhenSaved;
    const bool ok = checkPrePushHookAt(root, org, lastHookOrg, tell, [&] {
        ++saved;
        orgWhenSaved = lastHookOrg; // the list is written before the code is remembered
    });
    QCOMPARE(ok, result);
    QCOMPARE(saved, saves);
    // lastHookOrg takes the organisation only when a save happened; otherwise it keeps its old
    // value.
    QCOMPARE(lastHookOrg, saves ? org : QStringLiteral("before"));
    if (saves)
        QCOMPARE(orgWhenSaved, QStringLiteral("before"));
    // Copies message before calling replace, because replace changes the string it is called on.
    const QStringList expected = message.isEmpty() ? QStringList() : QStringList{QString(message).replace("ROOT", root)};
    QCOMPARE(dialogs_->messages(), expected);
}

void TestRepoModel::prePushHookSavesTheOrganisationOnce()
{
    RepoTree tree;
    QVERIFY(tree.write(QStringLiteral("shop/.git/hooks/pre-push"), hookFor("acme")));
    const QString root = tree.path(QStringLiteral("shop"));
    QString lastHookOrg = QStringLiteral("other");
    int saved = 0;
    const auto save = [&] { ++saved; };
    QVERIFY(checkPrePushHookAt(root, QStringLiteral("acme"), lastHookOrg, true, save));
    // The second check finds lastHookOrg already "acme" and skips the save, so saved stays at 1.
    QVERIFY(checkPrePushHookAt(root, QStringLiteral("acme"), lastHookOrg, true, save));
    QCOMPARE(saved, 1);
    QCOMPARE(lastHookOrg, QStringLiteral("acme"));
}

void TestRepoModel::unreadableHookPropagates()
{
    RepoTree tree;
    // A folder where the hook belongs makes the read fail; AppError propagates, and no message is
    // shown.
    QVERIFY(tree.mkdir(QStringLiteral("shop/.git/hooks/pre-push")));
    QString lastHookOrg;
    QVERIFY_THROWS_EXCEPTION(AppError, (void)checkPrePushHookAt(tree.path(QStringLiteral("shop")),
                                                                QStringLiteral("acme"), lastHookOrg, true, {}));
    QVERIFY(dialogs_->messages().isEmpty());
}

// RepoModel keeps the repository from its last successful lookup, and checkPrePushHook checks that
// one. A failed lookup leaves the last repository as it was.
void TestRepoModel::modelChecksTheRepositoryLookedUpLast()
{
    OwnTranslations texts(hookTexts);
    QVERIFY(texts.loaded());
    RepoTree tree;
    QVERIFY(tree.write(QStringLiteral("ours/.git/hooks/pre-push"), hookFor("acme")));
    QVERIFY(tree.write(QStringLiteral("theirs/.git/hooks/pre-push"), hookFor("acme2")));
    QVERIFY(tree.write(QStringLiteral("copy/.git/config"), "[remote \"origin\"]\n\turl = git@h:g/shop.git\n"));
    QVERIFY(tree.mkdir(QStringLiteral("plain")));
    Session session;
    session.orgName = QStringLiteral("acme");
    session.lastHookOrg = QStringLiteral("other");
    QStringList logged;
    QStringList remembered;
    // The first callback collects logged lines; the second collects the organisation codes the
    // model asks to remember.
    RepoModel model(session, [&](const QString& line) { logged.append(line); },
                    [&](const QString& code) { remembered.append(code); });
    // Before any lookup there is no last repository.
    QCOMPARE(model.lastRepoRoot(), QString());

    QCOMPARE(model.findRepoOfPath(tree.path(QStringLiteral("ours/docs/a.txt"))).below, QStringLiteral("docs/a.txt"));
    // This failed lookup does not replace ours as the last repository.
    QVERIFY(!model.findRepoOfPath(tree.path(QStringLiteral("plain/a.txt"))).found());
    QCOMPARE(model.lastRepoRoot(), tree.path(QStringLiteral("ours")));
    QVERIFY(model.checkPrePushHook(true));
    // The second check saves nothing more, since session.lastHookOrg already holds acme.
    QVERIFY(model.checkPrePushHook(true));
    QCOMPARE(remembered, QStringList{QStringLiteral("acme")});
    QCOMPARE(session.lastHookOrg, QStringLiteral("acme"));

    QVERIFY(model.findRepoOfPath(tree.path(QStringLiteral("theirs/dummy.txt"))).found());
    // The theirs hook names acme2 while the session's organisation is acme, so the check fails and
    // shows one message naming that folder.
    QVERIFY(!model.checkPrePushHook(true));
    QCOMPARE(dialogs_->messages(), QStringList{QStringLiteral("[b:%1|acme|[a:acme2]]").arg(tree.path(QStringLiteral("theirs")))});

    // No lookup so far has logged anything. Only copy, whose origin names shop, makes the model
    // log the renamed warning.
    QVERIFY(logged.isEmpty());
    QVERIFY(model.findRepoOfPath(tree.path(QStringLiteral("copy/a.txt"))).found());
    QCOMPARE(logged, QStringList{QStringLiteral("WARNING: The Repository working folder was renamed. This can cause errors!")});
    QCOMPARE(model.lastRepoRoot(), tree.path(QStringLiteral("copy")));
}

void TestRepoModel::regexSemantics_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<bool>("matches");

    // With compileRegex, $ means the very end of the text and ^ the very start, with no exception
    // at line breaks.
    QTest::newRow("$ is the end of the text") << "^abc$" << "abc" << true;
    QTest::newRow("$ not before a final line feed") << "^abc$" << "abc\n" << false;
    QTest::newRow("$ not before an inner line feed") << "x$" << "x\ny" << false;
    QTest::newRow("^ not after a line feed") << "^y" << "x\ny" << false;
    // A dot matches line breaks too.
    QTest::newRow(". matches a line break") << "^a.c$" << "a\nc" << true;
    QTest::newRow("case-sensitive") << "^ab$" << "AB" << false;
    // Alternation binds loosest: ^a|b$ is either ^a or b$, so "axx" matches and "xxb\n" does not.
    QTest::newRow("alternation keeps its anchors") << "^a|b$" << "axx" << true;
    QTest::newRow("alternation, end anchor") << "^a|b$" << "xxb\n" << false;
    QTest::newRow("escaped $ is literal") << "^a\\$$" << "a$" << true;
    QTest::newRow("$ in a class is literal") << "^[$]$" << "$" << true;
    // A ] right after the opening bracket is literal, so the class holds both ] and $.
    QTest::newRow("] first in a class") << "^[]$]+$" << "]$" << true;
    QTest::newRow("negated class") << "^[^$]$" << "$" << false;
}

void TestRepoModel::regexSemantics()
{
    QFETCH(QString, pattern);
    QFETCH(QString, subject);
    QFETCH(bool, matches);
    // Each pattern must compile; an invalid one fails the row and prints the error text.
    const QRegularExpression rx = compileRegex(pattern);
    QVERIFY2(rx.isValid(), qPrintable(rx.errorString()));
    QCOMPARE(rx.match(subject).hasMatch(), matches);
}

void TestRepoModel::regexCapture_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("captured");

    // Returns the text between the first prefix and the next slash. No closing slash, an empty
    // code or a prefix in other case all give an empty string.
    QTest::newRow("hook path") << "curl https://x/handlePrePush/acme/shop/ann" << "/handlePrePush/" << "acme";
    QTest::newRow("first of two") << "a/handlePrePush/one/x\nb/handlePrePush/two/y" << "/handlePrePush/" << "one";
    QTest::newRow("needs the closing slash") << "x/handlePrePush/acme" << "/handlePrePush/" << "";
    QTest::newRow("empty code gives nothing") << "x/handlePrePush//y/" << "/handlePrePush/" << "";
    QTest::newRow("server message marker") << "Failed /smsg/E12/ today" << "/smsg/" << "E12";
    QTest::newRow("case-sensitive") << "x/HandlePrePush/acme/" << "/handlePrePush/" << "";
    QTest::newRow("no match") << "nothing here" << "/smsg/" << "";
}

void TestRepoModel::regexCapture()
{
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QFETCH(QString, captured);
    QCOMPARE(::regexCapture(text, prefix), captured);
}

void TestRepoModel::repoNameFromUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");

    // Takes the part after the last slash and removes .git. A URL with no slash, or one ending in
    // a slash, gives nothing.
    QTest::newRow("ssh") << "git@h:g/shop.git" << "shop";
    QTest::newRow("https without .git") << "https://h/g/shop" << "shop";
    QTest::newRow("no slash") << "noslash.git" << "";
    QTest::newRow("final slash") << "https://h/g/shop/" << "";
    // Every ".git" is removed, even one inside the name, while ".GIT" in capitals stays.
    QTest::newRow("every .git goes") << "https://h/g/my.gitrepo.git" << "myrepo";
    QTest::newRow(".GIT stays") << "https://h/g/shop.GIT" << "shop.GIT";
}

void TestRepoModel::repoNameFromUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QCOMPARE(getRepoNameFromUrl(url), name);
}

void TestRepoModel::hostFromUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");

    // Only lower-case http or https at the very start counts. The host is everything up to the
    // next slash, user and port included.
    QTest::newRow("https") << "https://gitlab.example.com/g/shop.git" << "gitlab.example.com";
    QTest::newRow("http with user and port") << "http://user@h:8443/x" << "user@h:8443";
    QTest::newRow("host only") << "https://h" << "h";
    // The ssh form has no scheme, so it gives no host.
    QTest::newRow("ssh") << "git@h:g/shop.git" << "";
    QTest::newRow("scheme case matters") << "HTTPS://h/x" << "";
    QTest::newRow("anchored at the start") << "see https://h/x" << "";
    QTest::newRow("empty host") << "https:///x" << "";
}

void TestRepoModel::hostFromUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, host);
    QCOMPARE(getHostFromUrl(url), host);
}

void TestRepoModel::knownHosts_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no known_hosts file
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("needsKeygen");

    // A plain line matches the host without regard to case, and also when the name sought is only
    // part of the line's host, as "example.com" is.
    const QByteArray plain = "gitlab.example.com ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIJF+Okmu\n";
    const QByteArray hashed = hashedKnownHost("gitlab.example.com");
    QTest::newRow("plain") << plain << "gitlab.example.com" << true << false;
    QTest::newRow("plain, other case") << plain << "GitLab.Example.COM" << true << false;
    QTest::newRow("plain, part of a name") << plain << "example.com" << true << false;
    QTest::newRow("plain, other host") << plain << "github.example.org" << false << false;
    // A bracketed host with a port still counts as the bare host.
    QTest::newRow("with port") << QByteArray("[gitlab.example.com]:2222 ssh-rsa AAAA\n") << "gitlab.example.com"
                               << true << false;
    QTest::newRow("empty host") << plain << "" << false << false;
    QTest::newRow("no file") << QByteArray() << "gitlab.example.com" << false << false;
    QTest::newRow("empty file") << QByteArray("") << "gitlab.example.com" << false << false;
    // needsKeygen marks rows whose file holds hashed or malformed entries; knownHosts skips those
    // rows when ssh-keygen is missing.
    QTest::newRow("hashed") << hashed << "gitlab.example.com" << true << true;
    QTest::newRow("hashed, other case") << hashed << "GITLAB.example.com" << true << true;
    QTest::newRow("hashed, other host") << hashed << "github.example.org" << false << true;
    // Unreadable bytes and a malformed hashed entry give false, not an error.
    QTest::newRow("garbage") << QByteArray("\x01\x02 |1|x|y\n\xff\xfe") << "gitlab.example.com" << false << true;
}

void TestRepoModel::knownHosts()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, host);
    QFETCH(bool, known);
    QFETCH(bool, needsKeygen);

    // Rows that need ssh-keygen are skipped, not failed, on a machine without it.
    if (needsKeygen && QStandardPaths::findExecutable(QStringLiteral("ssh-keygen")).isEmpty())
        QSKIP("ssh-keygen is not installed (package openssh-client)");
    RepoTree profile;
    if (!content.isNull())
        QVERIFY(profile.write(QStringLiteral(".ssh/known_hosts"), content));
    ScopedEnvironment env;
    // isHostInKnownHosts looks for .ssh/known_hosts below USERPROFILE, which here points at the
    // temporary profile.
    env.set("USERPROFILE", profile.base());
    QCOMPARE(isHostInKnownHosts(host), known);
}

void TestRepoModel::countSubfolders_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("count");

    // Only visible folders count: names starting with a dot, and plain files, are left out.
    QTest::newRow("hidden folders and files do not count")
        << QStringList{"r/.git", "r/src", "r/docs", "r/.cache", "file:r/a.txt", "file:r/.hidden"} << "r" << 2;
    QTest::newRow("with final slash") << QStringList{"r/src"} << "r/" << 1;
    QTest::newRow("only files") << QStringList{"file:r/a.txt"} << "r" << 0;
    QTest::newRow("empty folder") << QStringList{"r"} << "r" << 0;
    // A missing folder counts as 0, not as an error.
    QTest::newRow("missing folder") << QStringList{} << "r" << 0;
}

void TestRepoModel::countSubfolders()
{
    QFETCH(QStringList, layout);
    QFETCH(QString, folder);
    QFETCH(int, count);
    RepoTree tree;
    QVERIFY(tree.make(layout));
    QCOMPARE(::countSubfolders(tree.path(folder)), count);
}

void TestRepoModel::insideGitWorkingFolder_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("inside");

    QTest::newRow("the repository folder") << QStringList{"a/.git"} << "a" << true;
    QTest::newRow("two levels down") << QStringList{"a/.git", "a/b/c"} << "a/b/c/" << true;
    QTest::newRow("nested repositories") << QStringList{"a/.git", "a/b/.git"} << "a/b" << true;
    QTest::newRow("beside the repository") << QStringList{"a/.git", "x/y"} << "x/y" << false;
    // Only .git marks a working folder; .stfolder does not.
    QTest::newRow("synchronised folders do not count") << QStringList{"a/.stfolder", "a/b"} << "a/b" << false;
    // The folder need not exist: the walk upward still reaches a/.git.
    QTest::newRow("folder that does not exist") << QStringList{"a/.git"} << "a/gone/deeper" << true;
}

void TestRepoModel::insideGitWorkingFolder()
{
    QFETCH(QStringList, layout);
    QFETCH(QString, folder);
    QFETCH(bool, inside);
    RepoTree tree;
    QVERIFY(tree.make(layout));
    QCOMPARE(isInsideGitWorkingFolder(tree.path(folder)), inside);
}

void TestRepoModel::insideGitWorkingFolderEndsAtTheRoot()
{
    // The walk asks "/" itself and then stops; a loop here would hang the test.
    const bool rootIsRepo = QFileInfo(QStringLiteral("/.git")).isDir();
    // Both answers must agree with whether /.git exists on this machine; a missing path below the
    // root also ends its walk at the root.
    QCOMPARE(isInsideGitWorkingFolder(QStringLiteral("/")), rootIsRepo);
    QCOMPARE(isInsideGitWorkingFolder(QStringLiteral("/no-such-folder-here/x")), rootIsRepo);
    // An empty path is never inside a working folder.
    QVERIFY(!isInsideGitWorkingFolder(QString()));
}

void TestRepoModel::startsWithIgnoreCase_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("starts");

    // The prefix comes first and the text second. An empty prefix matches, case is folded beyond
    // ASCII too, and a prefix longer than the text does not match.
    QTest::newRow("empty prefix") << "" << "abc" << true;
    QTest::newRow("other case") << "DoC" << "docs" << true;
    QTest::newRow("non-ASCII letters") << QString::fromUtf8("äp") << QString::fromUtf8("Äpfel") << true;
    QTest::newRow("longer than the text") << "abc" << "ab" << false;
    QTest::newRow("different") << "x" << "abc" << false;
    QTest::newRow("empty text") << "x" << "" << false;
}

void TestRepoModel::startsWithIgnoreCase()
{
    QFETCH(QString, prefix);
    QFETCH(QString, text);
    QFETCH(bool, starts);
    QCOMPARE(::startsWithIgnoreCase(prefix, text), starts);
}

QTEST_GUILESS_MAIN(TestRepoModel)
#include "tst_repomodel.moc"
