#include "tests/support/FakeService.h"
#include "tests/support/GitFixture.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// The Git host's token as the client hands it to the Git-host scripts: in their environment.
QList<QPair<QString, QString>> token(const QString& value)
{
    return {{QStringLiteral("DUV_GITHOST_TOKEN"), value}};
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Each runs its script once and shows the output when the check fails.
#define VERIFY_RUN(expr) \
    do { \
        const ScriptRun run_ = (expr); \
        QVERIFY2(run_.ok(), qPrintable(QStringLiteral("exit %1: %2").arg(run_.exitCode).arg(run_.output))); \
    } while (false)
#define VERIFY_OUTPUT(expr, part) \
    do { \
        const ScriptRun run_ = (expr); \
        QVERIFY2(run_.output.contains(part), qPrintable(run_.output)); \
    } while (false)

} // namespace

class TestGitFixture : public QObject {
    Q_OBJECT

private slots:
    void init();
    void laysOutWorld();
    void restoresEnvironment();
    void clonesCommitsAndPushes();
    void addAndSendCommitsPathspecsUnglobbed();
    void commitWithNothingToCommit();
    void pullsWhatOthersPushed();
    void pushIsRejectedWhenRemoteMovedOn();
    void sshRefusesLikeTheRealOne_data();
    void sshRefusesLikeTheRealOne();
    void setKnownHostsAddsHostOffline_data();
    void setKnownHostsAddsHostOffline();
    void restoresFilesToCommit();
    void extraScriptsShowTheirArguments();
    void gitHostListsAndCreatesRepositories();
    void gitHostManagesWebhooksAndDeployKeys();
    void genkeyMakesKeyPair();
    void shippedHookReportsPushToFakeService();

private:
    // Clones the fixture's repository into the data folder through the reference script.
    [[nodiscard]] QString cloneShop(GitFixture& fixture);
};

void TestGitFixture::init()
{
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
        QSKIP("git is not installed");
}

QString TestGitFixture::cloneShop(GitFixture& fixture)
{
    if (!fixture.writeSessionKey())
        return QString();
    const ScriptRun run = fixture.runScript(QStringLiteral("gClone.sh"), {fixture.dataDir(), GitFixture::cloneUrl()});
    if (!run.ok() || !QFileInfo(fixture.dataDir() + QStringLiteral("shop/.git")).isDir()) {
        qWarning("clone failed: %s", qPrintable(run.output));
        return QString();
    }
    return fixture.dataDir() + QStringLiteral("shop/");
}

void TestGitFixture::laysOutWorld()
{
    GitFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));

    QCOMPARE(qEnvironmentVariable("HOME") + QLatin1Char('/'), fixture.homeDir());
    QCOMPARE(platform::Paths::profileDir(), fixture.homeDir());
    QCOMPARE(platform::Paths::exeDir(), fixture.exeDir());
    QCOMPARE(qEnvironmentVariable("FAKE_REMOTE_ROOT") + QLatin1Char('/'), fixture.remoteRoot());
    QVERIFY(qEnvironmentVariable("GIT_SSH_COMMAND").contains(QStringLiteral("fakessh.sh")));
    QVERIFY(QFileInfo(fixture.root() + QStringLiteral("fakessh.sh")).isExecutable());
    for (const char* script : {"gClone.sh", "gAdd.sh", "gCommit.sh", "gAddnSend.sh", "gPush.sh", "gPull.sh",
                               "restoreToCommitID.sh", "restoreMultipleFilesToCommitID.sh", "gExtra1.sh", "gExtra2.sh",
                               "gExtra3.sh", "setKnownHosts.sh", "listRepos.sh", "create_repos.sh", "add_webhook.sh",
                               "genkey.sh", "create-deploy-key.sh", "delete-deploy-key.sh", "build.sh", "prepushscript.txt",
                               "config.txt", "members/shop_Ann_Lee.priv"})
        QVERIFY2(QFile::exists(fixture.exeDir() + QString::fromLatin1(script)), script);
    QVERIFY(contentOf(fixture.exeDir() + QStringLiteral("prepushscript.txt")).contains("<THEURL>"));
    QVERIFY(contentOf(fixture.homeDir() + QStringLiteral(".ssh/known_hosts")).startsWith("githost.example "));

    QCOMPARE(fixture.remoteLog(), QStringList{QStringLiteral("Initial commit")});
    QCOMPARE(fixture.remoteFile(QStringLiteral("README.md")), QStringLiteral("# shop\n"));
    QVERIFY(fixture.remoteFile(QStringLiteral("nothing.txt")).isNull());
    const ScriptRun name = fixture.git({QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("user.name")});
    QCOMPARE(name.output.trimmed(), QStringLiteral("Fixture User"));
}

void TestGitFixture::restoresEnvironment()
{
    const QList<QByteArray> names{"HOME", "USERPROFILE", "GIT_SSH_COMMAND", "FAKE_REMOTE_ROOT", "GIT_CONFIG_NOSYSTEM",
                                  "XDG_CONFIG_HOME", "HOOK_MARK", "FAKE_SSH_FAIL"};
    QList<std::optional<QByteArray>> before;
    for (const QByteArray& n : names)
        before.append(qEnvironmentVariableIsSet(n.constData()) ? std::optional(qgetenv(n.constData())) : std::nullopt);
    const QString exeDir = platform::Paths::exeDir();
    QString root;
    {
        GitFixture fixture;
        QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
        fixture.setEnv("FAKE_SSH_FAIL", QStringLiteral("1"));
        root = fixture.root();
    }
    for (int i = 0; i < names.size(); ++i) {
        const std::optional<QByteArray> now = qEnvironmentVariableIsSet(names.at(i).constData())
            ? std::optional(qgetenv(names.at(i).constData())) : std::nullopt;
        QVERIFY2(now == before.at(i), names.at(i).constData());
    }
    QCOMPARE(platform::Paths::exeDir(), exeDir);
    QVERIFY(!QFileInfo::exists(root));
}

void TestGitFixture::clonesCommitsAndPushes()
{
    GitFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    QVERIFY(fixture.writeSessionKey());
    const ScriptRun clone = fixture.runScript(QStringLiteral("gClone.sh"), {fixture.dataDir(), GitFixture::cloneUrl()});
    VERIFY_RUN(clone);
    VERIFY_OUTPUT(clone, QStringLiteral("Cloning into 'shop'"));
    const QString repo = fixture.dataDir() + QStringLiteral("shop/");
    QCOMPARE(contentOf(repo + QStringLiteral("README.md")), QByteArray("# shop\n"));
    // The clone went through the fake ssh, not the network.
    QCOMPARE(GitFixture::fileLines(fixture.sshLog()), QStringList{QStringLiteral("githost.example git-upload-pack 'group/shop.git'")});

    // The hook the client writes from prepushscript.txt; it must see the session files at push time.
    QByteArray hook = contentOf(fixture.exeDir() + QStringLiteral("prepushscript.txt"));
    hook.replace("<THEURL>", "http://127.0.0.1:1/v1/api/handlePrePush/acme/shop/ann");
    QVERIFY(TempInstall::writeFile(repo + QStringLiteral(".git/hooks/pre-push"), hook));
    QVERIFY(QFile::setPermissions(repo + QStringLiteral(".git/hooks/pre-push"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(fixture.install().writeProfileFile(QStringLiteral(".zav-pb-token"), "pb-token-1"));
    QVERIFY(fixture.install().writeProfileFile(QStringLiteral(".zav-git-token"), "acme,s1,10.0.0.1"));

    QVERIFY(TempInstall::writeFile(repo + QStringLiteral("notes.txt"), "first notes\n"));
    const ScriptRun add = fixture.runScript(QStringLiteral("gAdd.sh"), {repo, QStringLiteral("-A")});
    VERIFY_RUN(add);
    VERIFY_OUTPUT(add, QStringLiteral("A  notes.txt"));
    const QString message = QStringLiteral("{Ann Lee:0123456789abcdef0123456789abcdef:1700000000} Add notes \"quoted\"");
    VERIFY_RUN(fixture.runScript(QStringLiteral("gCommit.sh"), {repo, message}));
    const ScriptRun push = fixture.runScript(QStringLiteral("gPush.sh"), {repo});
    VERIFY_RUN(push);
    VERIFY_OUTPUT(push, QStringLiteral("main -> main"));
    QVERIFY2(!push.output.contains(QStringLiteral("rror:")) && !push.output.contains(QStringLiteral("atal:")), qPrintable(push.output));

    QCOMPARE(fixture.remoteLog(), (QStringList{message, QStringLiteral("Initial commit")}));
    QCOMPARE(fixture.remoteFile(QStringLiteral("notes.txt")), QStringLiteral("first notes\n"));
    QCOMPARE(GitFixture::fileLines(fixture.hookLog()),
             (QStringList{QStringLiteral("url=http://127.0.0.1:1/v1/api/handlePrePush/acme/shop/ann"),
                          QStringLiteral("args=origin ") + GitFixture::cloneUrl(), QStringLiteral("token=pb-token-1"),
                          QStringLiteral("session=acme,s1,10.0.0.1")}));
}

void TestGitFixture::addAndSendCommitsPathspecsUnglobbed()
{
    GitFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    const QString repo = cloneShop(fixture);
    QVERIFY(!repo.isEmpty());
    QVERIFY(TempInstall::writeFile(repo + QStringLiteral("top.txt"), "top\n"));
    QVERIFY(TempInstall::writeFile(repo + QStringLiteral("docs/deep.txt"), "deep\n"));
    QVERIFY(TempInstall::writeFile(repo + QStringLiteral("image.png"), "png\n"));

    // "*.txt" must reach git as a pathspec (matching docs/deep.txt too), not be expanded by the shell.
    const ScriptRun run = fixture.runScript(QStringLiteral("gAddnSend.sh"),
                                            {repo, QStringLiteral("*.txt README.md"), QStringLiteral("Add texts"),
                                             QStringLiteral("{Ann Lee:d:1} ADDED top.txt ADDED docs/deep.txt")});
    VERIFY_RUN(run);
    QCOMPARE(fixture.remoteLog(QStringLiteral("%s|%b")).first().trimmed(),
             QStringLiteral("Add texts|{Ann Lee:d:1} ADDED top.txt ADDED docs/deep.txt"));
    QCOMPARE(fixture.remoteFile(QStringLiteral("docs/deep.txt")), QStringLiteral("deep\n"));
    QCOMPARE(fixture.remoteFile(QStringLiteral("top.txt")), QStringLiteral("top\n"));
    QVERIFY(fixture.remoteFile(QStringLiteral("image.png")).isNull());

    // Nothing left to send: Git says so, and the push has nothing to do.
    QVERIFY(QFile::remove(repo + QStringLiteral("image.png")));
    const ScriptRun again = fixture.runScript(QStringLiteral("gAddnSend.sh"),
                                              {repo, QStringLiteral("*.txt"), QStringLiteral("t"), QStringLiteral("d")});
    VERIFY_OUTPUT(again, QStringLiteral("nothing to commit"));
    VERIFY_OUTPUT(again, QStringLiteral("Everything up-to-date"));
}

void TestGitFixture::commitWithNothingToCommit()
{
    GitFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    const QString repo = cloneShop(fixture);
    QVERIFY(!repo.isEmpty());
    const ScriptRun run = fixture.runScript(QStringLiteral("gCommit.sh"), {repo, QStringLiteral("{x:y:1} nothing")});
    VERIFY_OUTPUT(run, QStringLiteral("nothing to commit"));
    VERIFY_OUTPUT(run, QStringLiteral("working tree clean"));

    const ScriptRun nowhere = fixture.runScript(QStringLiteral("gCommit.sh"), {fixture.dataDir() + QStringLiteral("missing/"), QStringLiteral("m")});
    QVERIFY(!nowhere.ok());
    VERIFY_OUTPUT(nowhere, QStringLiteral("rror:"));
}

void TestGitFixture::pullsWhatOthersPushed()
{
    GitFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    const QString repo = cloneShop(fixture);
    QVERIFY(!repo.isEmpty());

    const ScriptRun upToDate = fixture.runScript(QStringLiteral("gPull.sh"), {repo});
    VERIFY_RUN(upToDate);
    VERIFY_OUTPUT(upToDate, QStringLiteral("ready up to date"));

    QVERIFY(fixture.advanceRemote(QStringLiteral("plan.txt"), QStringLiteral("from elsewhere\n"), QStringLiteral("Plan")));
    QCOMPARE(fixture.remoteLog().first(), QStringLiteral("Plan"));
    const ScriptRun pull = fixture.runScript(QStringLiteral("gPull.sh"), {repo});
    VERIFY_RUN(pull);
    QVERIFY2(!pull.output.contains(QStringLiteral("ready up to date")), qPrintable(pull.output));
    QCOMPARE(contentOf(repo + QStringLiteral("plan.txt")), QByteArray("from elsewhere\n"));
}

void TestGitFixture::pushIsRejectedWhenRemoteMovedOn()
{
    GitFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    const QString repo = cloneShop(fixture);
    QVERIFY(!repo.isEmpty());
    QVERIFY(fixture.advanceRemote(QStringLiteral("theirs.txt"), QStringLiteral("theirs\n"), QStringLiteral("Theirs")));

    QVERIFY(TempInstall::writeFile(repo + QStringLiteral("mine.txt"), "mine\n"));
    VERIFY_RUN(fixture.runScript(QStringLiteral("gAdd.sh"), {repo, QStringLiteral("mine.txt")}));
    VERIFY_RUN(fixture.runScript(QStringLiteral("gCommit.sh"), {repo, QStringLiteral("Mine")}));
    const ScriptRun push = fixture.runScript(QStringLiteral("gPush.sh"), {repo});
    QVERIFY(!push.ok());
    VERIFY_OUTPUT(push, QStringLiteral("[rejected]"));
    VERIFY_OUTPUT(push, QStringLiteral("rror:"));
    QCOMPARE(fixture.remoteLog().first(), QStringLiteral("Theirs"));
}

void TestGitFixture::sshRefusesLikeTheRealOne_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QStringList>("expected");

    const QString noHostKey = QStringLiteral("Host key verification failed.");
    const QString noRemote = QStringLiteral("fatal: Could not read from remote repository.");
    QTest::newRow("FAKE_SSH_FAIL") << "fail" << QStringList{noHostKey, noRemote};
    QTest::newRow("host not in known_hosts") << "unknown host" << QStringList{noHostKey, noRemote};
    QTest::newRow("no session key") << "no key" << QStringList{QStringLiteral("Permission denied (publickey)."), noRemote};
    QTest::newRow("session key readable by others")
        << "open key" << QStringList{QStringLiteral("bad permissions"), QStringLiteral("Permission denied (publickey)."), noRemote};
}

void TestGitFixture::sshRefusesLikeTheRealOne()
{
    QFETCH(QString, setUp);
    QFETCH(QStringList, expected);

    GitFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    if (setUp != QLatin1String("no key"))
        QVERIFY(fixture.writeSessionKey());
    if (setUp == QLatin1String("fail"))
        fixture.setEnv("FAKE_SSH_FAIL", QStringLiteral("1"));
    if (setUp == QLatin1String("unknown host"))
        QVERIFY(fixture.removeKnownHosts());
    if (setUp == QLatin1String("open key"))
        QVERIFY(QFile::setPermissions(fixture.homeDir() + QStringLiteral(".zav-sshpriv-key"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    const ScriptRun clone = fixture.runScript(QStringLiteral("gClone.sh"), {fixture.dataDir(), GitFixture::cloneUrl()});
    QVERIFY(!clone.ok());
    for (const QString& line : expected)
        VERIFY_OUTPUT(clone, line);
    QVERIFY(!QFileInfo::exists(fixture.dataDir() + QStringLiteral("shop")));
}

void TestGitFixture::setKnownHostsAddsHostOffline_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("unreachable");
    QTest::addColumn<QString>("said");   // a part of the output
    QTest::addColumn<QString>("scanned"); // the fake key scan's arguments; empty: not run
    QTest::addColumn<bool>("added");
    QTest::newRow("added") << GitFixture::host() << false << QStringLiteral("Added githost.example")
                           << QStringLiteral("-T 10 githost.example") << true;
    QTest::newRow("a port is left out") << QStringLiteral("githost.example:8443") << false
                                        << QStringLiteral("Added githost.example") << QStringLiteral("-T 10 githost.example")
                                        << true;
    QTest::newRow("unreachable") << GitFixture::host() << true << QStringLiteral("error: no SSH host key")
                                 << QStringLiteral("-T 10 githost.example") << false;
    QTest::newRow("no host") << QString() << false << QStringLiteral("error: no Git host given") << QString() << false;
    QTest::newRow("an option for a host") << QStringLiteral("-oProxyCommand=touch x") << false
                                          << QStringLiteral("unsupported Git host: -oProxyCommand=touch x") << QString() << false;
    QTest::newRow("a blank in the host") << QStringLiteral("git host") << false << QStringLiteral("unsupported Git host")
                                         << QString() << false;
}

void TestGitFixture::setKnownHostsAddsHostOffline()
{
    QFETCH(QString, host);
    QFETCH(bool, unreachable);
    QFETCH(QString, said);
    QFETCH(QString, scanned);
    QFETCH(bool, added);
    GitFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    QVERIFY(fixture.removeKnownHosts());
    const QString knownHosts = fixture.homeDir() + QStringLiteral(".ssh/known_hosts");
    const QString scans = fixture.root() + QStringLiteral("scans");
    fixture.setEnv("FAKE_KEYSCAN_LOG", scans);
    if (unreachable)
        fixture.setEnv("FAKE_KEYSCAN_FAIL", QStringLiteral("1"));

    // The shipped script, with the key scan the fixture puts first on the search path.
    const ScriptRun run = fixture.runScript(QStringLiteral("setKnownHosts.sh"), {host});
    VERIFY_OUTPUT(run, said);
    QCOMPARE(GitFixture::fileLines(scans), scanned.isEmpty() ? QStringList{} : QStringList{scanned});
    QCOMPARE(QFile::exists(knownHosts), added);
    if (!added)
        return;
    QVERIFY(run.ok());
    QVERIFY(contentOf(knownHosts).startsWith("githost.example ssh-ed25519 "));
    QCOMPARE(QFileInfo(fixture.homeDir() + QStringLiteral(".ssh")).permissions() & QFileDevice::ReadOther, QFileDevice::Permissions());
    QVERIFY(!cloneShop(fixture).isEmpty()); // the fake ssh now knows the host
}

void TestGitFixture::restoresFilesToCommit()
{
    GitFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    const QString repo = cloneShop(fixture);
    QVERIFY(!repo.isEmpty());
    const QString first = fixture.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, repo).output.trimmed();
    QVERIFY(TempInstall::writeFile(repo + QStringLiteral("a[1].txt"), "v1\n"));
    QVERIFY(TempInstall::writeFile(repo + QStringLiteral("docs/b.txt"), "v1\n"));
    VERIFY_RUN(fixture.runScript(QStringLiteral("gAdd.sh"), {repo, QStringLiteral("-A")}));
    VERIFY_RUN(fixture.runScript(QStringLiteral("gCommit.sh"), {repo, QStringLiteral("v1")}));
    const QString v1 = fixture.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, repo).output.trimmed();
    QVERIFY(TempInstall::writeFile(repo + QStringLiteral("a[1].txt"), "v2\n"));
    QVERIFY(TempInstall::writeFile(repo + QStringLiteral("a1.txt"), "other\n")); // "a[1].txt" as a glob would match it
    QVERIFY(TempInstall::writeFile(repo + QStringLiteral("docs/b.txt"), "v2\n"));
    QVERIFY(TempInstall::writeFile(repo + QStringLiteral("README.md"), "changed\n"));
    VERIFY_RUN(fixture.runScript(QStringLiteral("gAdd.sh"), {repo, QStringLiteral("-A")}));
    VERIFY_RUN(fixture.runScript(QStringLiteral("gCommit.sh"), {repo, QStringLiteral("v2")}));

    VERIFY_RUN(fixture.runScript(QStringLiteral("restoreMultipleFilesToCommitID.sh"),
                                 {repo, v1, QStringLiteral("a[1].txt"), QStringLiteral("docs/b.txt")}));
    QCOMPARE(contentOf(repo + QStringLiteral("a[1].txt")), QByteArray("v1\n"));
    QCOMPARE(contentOf(repo + QStringLiteral("docs/b.txt")), QByteArray("v1\n"));
    QCOMPARE(contentOf(repo + QStringLiteral("a1.txt")), QByteArray("other\n"));
    QCOMPARE(contentOf(repo + QStringLiteral("README.md")), QByteArray("changed\n"));

    // No file given: refused, HEAD stays where it was.
    const ScriptRun none = fixture.runScript(QStringLiteral("restoreMultipleFilesToCommitID.sh"), {repo, first});
    VERIFY_OUTPUT(none, QStringLiteral("rror:"));
    QVERIFY(fixture.git({QStringLiteral("symbolic-ref"), QStringLiteral("HEAD")}, repo).ok());

    VERIFY_RUN(fixture.runScript(QStringLiteral("restoreToCommitID.sh"), {repo, first}));
    QCOMPARE(contentOf(repo + QStringLiteral("README.md")), QByteArray("# shop\n"));
    QCOMPARE(contentOf(repo + QStringLiteral("docs/b.txt")), QByteArray("v1\n")); // not in that commit: left as it was
    QVERIFY(fixture.git({QStringLiteral("symbolic-ref"), QStringLiteral("HEAD")}, repo).ok());
}

void TestGitFixture::extraScriptsShowTheirArguments()
{
    GitFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    const QString folder = fixture.dataDir() + QStringLiteral("my shop/");
    for (const char* script : {"gExtra1.sh", "gExtra2.sh", "gExtra3.sh"}) {
        const ScriptRun run = fixture.runScript(QString::fromLatin1(script), {folder, folder, QString()});
        VERIFY_RUN(run);
        QCOMPARE(run.output, QString::fromLatin1(script) + QStringLiteral(" got 3 argument(s):\n[") + folder
                     + QStringLiteral("]\n[") + folder + QStringLiteral("]\n[]\n"));
    }
}

void TestGitFixture::gitHostListsAndCreatesRepositories()
{
    GitFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    const ScriptRun list = fixture.runScript(QStringLiteral("listRepos.sh"), {QStringLiteral("gitlab")}, token(QStringLiteral("pat")));
    VERIFY_RUN(list);
    const QRegularExpression shopLine(QStringLiteral("^\"shop\",(\\d+),\"git@githost\\.example:group/shop\\.git\",\"group/shop\",\"group\"$"));
    const QStringList lines = list.output.trimmed().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 1);
    const QRegularExpressionMatch m = shopLine.match(lines.first());
    QVERIFY2(m.hasMatch(), qPrintable(list.output));
    const QString shopId = m.captured(1);

    fixture.setEnv("FAKE_GITHOST_TOKEN", QStringLiteral("good"));
    const auto good = token(QStringLiteral("good"));
    VERIFY_OUTPUT(fixture.runScript(QStringLiteral("listRepos.sh"), {QStringLiteral("gitlab")}, token(QStringLiteral("bad"))), QStringLiteral("rror:"));
    VERIFY_OUTPUT(fixture.runScript(QStringLiteral("listRepos.sh"), {QStringLiteral("svn")}, good), QStringLiteral("rror:"));
    // A token on the command line, where the scripts never look, is no token.
    VERIFY_OUTPUT(fixture.runScript(QStringLiteral("listRepos.sh"), {QStringLiteral("gitlab"), QStringLiteral("good")}),
                  QStringLiteral("no token"));

    const ScriptRun created = fixture.runScript(QStringLiteral("create_repos.sh"), {QStringLiteral("GitLab"), QStringLiteral("shop2")}, good);
    VERIFY_RUN(created);
    const QStringList parts = created.output.trimmed().split(QLatin1Char(','));
    QCOMPARE(parts.size(), 5);
    QCOMPARE(parts.at(0), QStringLiteral("shop2"));
    bool numeric = false;
    QVERIFY(parts.at(1).toLongLong(&numeric) > 0 && numeric);
    QCOMPARE(parts.at(2), QStringLiteral("git@githost.example:group/shop2.git"));
    QCOMPARE(parts.at(4), QStringLiteral("group"));
    QVERIFY(QFileInfo(fixture.remoteRoot() + QStringLiteral("group/shop2.git/HEAD")).isFile());

    VERIFY_OUTPUT(fixture.runScript(QStringLiteral("create_repos.sh"), {QStringLiteral("gitlab"), QStringLiteral("shop2")}, good),
                  QStringLiteral("null"));
    VERIFY_OUTPUT(fixture.runScript(QStringLiteral("create_repos.sh"), {QStringLiteral("gitlab"), QStringLiteral("x")}, token(QStringLiteral("bad"))),
                  QStringLiteral("rror:"));

    const ScriptRun both = fixture.runScript(QStringLiteral("listRepos.sh"), {QStringLiteral("gitlab")}, good);
    VERIFY_RUN(both);
    QVERIFY2(both.output.contains(QStringLiteral("\"shop\",") + shopId + QLatin1Char(',')), qPrintable(both.output)); // ids are stable
    QVERIFY2(both.output.contains(QStringLiteral("\"shop2\",") + parts.at(1) + QLatin1Char(',')), qPrintable(both.output));

    // The new repository is reachable over the fake ssh like the seeded one.
    QVERIFY(fixture.writeSessionKey());
    const ScriptRun clone = fixture.runScript(QStringLiteral("gClone.sh"),
                                              {fixture.dataDir(), QStringLiteral("git@githost.example:group/shop2.git")});
    VERIFY_RUN(clone);
    QVERIFY(QFileInfo(fixture.dataDir() + QStringLiteral("shop2/.git")).isDir());
}

void TestGitFixture::gitHostManagesWebhooksAndDeployKeys()
{
    GitFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    const auto pat = token(QStringLiteral("pat"));
    const QString shopId = fixture.runScript(QStringLiteral("listRepos.sh"), {QStringLiteral("gitlab")}, pat).output.section(QLatin1Char(','), 1, 1);
    QVERIFY(!shopId.isEmpty());

    const auto withSecret = [&](const QString& secret) {
        return pat + QList<QPair<QString, QString>>{{QStringLiteral("DUV_WEBHOOK_SECRET"), secret}};
    };
    const ScriptRun hook = fixture.runScript(QStringLiteral("add_webhook.sh"),
                                             {QStringLiteral("gitlab"), shopId, QStringLiteral("http://127.0.0.1:1/v1/api/GigPostPush")},
                                             withSecret(QStringLiteral("s3cret")));
    VERIFY_RUN(hook);
    QVERIFY2(!hook.output.contains(QStringLiteral("rror:")), qPrintable(hook.output));
    QCOMPARE(GitFixture::fileLines(fixture.remoteRoot() + QStringLiteral(".webhooks")),
             QStringList{QStringLiteral("group/shop\thttp://127.0.0.1:1/v1/api/GigPostPush\ts3cret")});
    VERIFY_RUN(fixture.runScript(QStringLiteral("add_webhook.sh"),
                                 {QStringLiteral("github"), QStringLiteral("group/shop"), QStringLiteral("http://127.0.0.1:1/h")},
                                 withSecret(QStringLiteral("s"))));
    VERIFY_OUTPUT(fixture.runScript(QStringLiteral("add_webhook.sh"),
                                    {QStringLiteral("gitlab"), QStringLiteral("999"), QStringLiteral("http://127.0.0.1:1/h")},
                                    withSecret(QStringLiteral("s"))),
                  QStringLiteral("rror:"));
    VERIFY_OUTPUT(fixture.runScript(QStringLiteral("add_webhook.sh"),
                                    {QStringLiteral("gitlab"), QStringLiteral("group/shop"), QStringLiteral("http://127.0.0.1:1/h")}, pat),
                  QStringLiteral("secret is missing"));

    const QString pub = fixture.exeDir() + QStringLiteral("members/shop_Ann_Lee.pub");
    QVERIFY(TempInstall::writeFile(pub, "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIEZNr4Ao8DrJ4E9J7MBxAhag+NDKA/P1mmKwEk78Xccm shop_Ann_Lee\n"));
    const QStringList addArgs{QStringLiteral("gitlab"), QStringLiteral("Ann_Lee"), pub, QStringLiteral("group%2Fshop"), QStringLiteral("true")};
    const ScriptRun added = fixture.runScript(QStringLiteral("create-deploy-key.sh"), addArgs, pat);
    VERIFY_RUN(added);
    VERIFY_OUTPUT(added, QStringLiteral("\"id\":"));
    VERIFY_OUTPUT(added, QStringLiteral("\"can_push\":true"));
    const ScriptRun twice = fixture.runScript(QStringLiteral("create-deploy-key.sh"), addArgs, pat);
    QVERIFY2(!twice.output.contains(QStringLiteral("\"id\":")), qPrintable(twice.output));
    QStringList badRight = addArgs;
    badRight[4] = QStringLiteral("True");
    QVERIFY(!fixture.runScript(QStringLiteral("create-deploy-key.sh"), badRight, pat).output.contains(QStringLiteral("\"id\":")));
    QStringList missingPub = addArgs;
    missingPub[2] = fixture.exeDir() + QStringLiteral("members/nobody.pub");
    VERIFY_OUTPUT(fixture.runScript(QStringLiteral("create-deploy-key.sh"), missingPub, pat), QStringLiteral("rror:"));

    const QStringList deleteArgs{QStringLiteral("gitlab"), QStringLiteral("Ann_Lee"), QStringLiteral("group%2Fshop")};
    const ScriptRun deleted = fixture.runScript(QStringLiteral("delete-deploy-key.sh"), deleteArgs, pat);
    VERIFY_RUN(deleted);
    VERIFY_OUTPUT(deleted, QStringLiteral("Done."));
    const ScriptRun gone = fixture.runScript(QStringLiteral("delete-deploy-key.sh"), deleteArgs, pat);
    VERIFY_OUTPUT(gone, QStringLiteral("jq: error"));
    QVERIFY(!gone.output.contains(QStringLiteral("Done.")));

    VERIFY_RUN(fixture.runScript(QStringLiteral("build.sh"), {QStringLiteral("shop")}));
    QCOMPARE(GitFixture::fileLines(fixture.buildLog()), QStringList{QStringLiteral("shop")});
}

void TestGitFixture::genkeyMakesKeyPair()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ssh-keygen")).isEmpty())
        QSKIP("ssh-keygen is not installed (Debian package openssh-client)");
    GitFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    const QString members = fixture.exeDir() + QStringLiteral("members/");

    const ScriptRun run = fixture.runScript(QStringLiteral("genkey.sh"), {members, QStringLiteral("shop_Bo_Chen")});
    VERIFY_RUN(run);
    QVERIFY2(!run.output.contains(QStringLiteral("rror:")), qPrintable(run.output));
    QVERIFY(contentOf(members + QStringLiteral("shop_Bo_Chen.pub")).startsWith("ssh-ed25519 "));
    QVERIFY(contentOf(members + QStringLiteral("shop_Bo_Chen.priv")).startsWith("-----BEGIN OPENSSH PRIVATE KEY-----"));
    QVERIFY(!QFile::exists(members + QStringLiteral("shop_Bo_Chen")));
    const QStringList leftovers = QDir(members).entryList({QStringLiteral(".genkey*")}, QDir::Files | QDir::Hidden);
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(QLatin1Char(' '))));

    VERIFY_OUTPUT(fixture.runScript(QStringLiteral("genkey.sh"), {members, QStringLiteral("../escape")}), QStringLiteral("rror:"));
    VERIFY_OUTPUT(fixture.runScript(QStringLiteral("genkey.sh"), {members}), QStringLiteral("rror:"));
}

void TestGitFixture::shippedHookReportsPushToFakeService()
{
    // The kit's parts together: the hook shipped in resources/, as the client writes it after a
    // clone, reports the push to the fake service, which lets it pass or stops it.
    if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty())
        QSKIP("curl is not installed");
    QByteArray hook = contentOf(TempInstall::resourcesSourceDir() + QStringLiteral("prepushscript.txt"));
    if (!hook.contains("<THEURL>"))
        QSKIP("resources/prepushscript.txt is not there yet");

    FakeService service;
    service.enqueue(QStringLiteral("handlePrePush"), FakeReply::text(QStringLiteral("OK")));
    service.enqueue(QStringLiteral("handlePrePush"), FakeReply::text(QStringLiteral("Error: the repository is locked")));
    GitFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    const QString repo = cloneShop(fixture);
    QVERIFY(!repo.isEmpty());
    hook.replace("<THEURL>", (service.baseUrl() + QStringLiteral("handlePrePush/acme/shop/Ann Lee")).toUtf8());
    const QString hookPath = repo + QStringLiteral(".git/hooks/pre-push");
    QVERIFY(TempInstall::writeFile(hookPath, hook));
    QVERIFY(QFile::setPermissions(hookPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(fixture.install().writeProfileFile(QStringLiteral(".zav-pb-token"), "pb-token-2"));

    QVERIFY(TempInstall::writeFile(repo + QStringLiteral("a.txt"), "a\n"));
    VERIFY_RUN(fixture.runScript(QStringLiteral("gAdd.sh"), {repo, QStringLiteral("-A")}));
    VERIFY_RUN(fixture.runScript(QStringLiteral("gCommit.sh"), {repo, QStringLiteral("A")}));
    VERIFY_RUN(fixture.runScript(QStringLiteral("gPush.sh"), {repo}));
    QCOMPARE(fixture.remoteLog().first(), QStringLiteral("A"));

    const RecordedRequest report = service.lastRequest(QStringLiteral("handlePrePush"));
    QCOMPARE(report.method, QByteArray("POST"));
    QCOMPARE(report.params, (QStringList{QStringLiteral("acme"), QStringLiteral("shop"), QStringLiteral("Ann Lee")}));
    QCOMPARE(report.authorization(), QStringLiteral("pb-token-2"));
    QCOMPARE(report.contentType(), QStringLiteral("application/json"));
    QVERIFY2(report.bodyText().contains(QStringLiteral("refs/heads/main")), report.body.constData());

    QVERIFY(TempInstall::writeFile(repo + QStringLiteral("b.txt"), "b\n"));
    VERIFY_RUN(fixture.runScript(QStringLiteral("gAdd.sh"), {repo, QStringLiteral("-A")}));
    VERIFY_RUN(fixture.runScript(QStringLiteral("gCommit.sh"), {repo, QStringLiteral("B")}));
    const ScriptRun refused = fixture.runScript(QStringLiteral("gPush.sh"), {repo});
    QVERIFY(!refused.ok());
    QVERIFY2(refused.output.contains(QStringLiteral("rror:")), qPrintable(refused.output));
    QCOMPARE(fixture.remoteLog().first(), QStringLiteral("A"));
    QCOMPARE(service.requestCount(QStringLiteral("handlePrePush")), 2);
    VERIFY_NO_UNEXPECTED_REQUESTS(service);
}

QTEST_GUILESS_MAIN(TestGitFixture)
#include "tst_gitfixture.moc"
