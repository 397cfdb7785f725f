#include "tests/support/GitFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Single-quoted for sh, which is how Git reads GIT_SSH_COMMAND.
QString shellQuoted(const QString& text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

constexpr QFileDevice::Permissions executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

const char* const memberKey = "-----BEGIN OPENSSH PRIVATE KEY-----\n"
                              "not a real key: the fake ssh only checks that it is there and private\n"
                              "-----END OPENSSH PRIVATE KEY-----\n";

} // namespace

GitFixture::GitFixture(const TempInstallOptions& installOptions)
    : temp_(std::make_unique<QTemporaryDir>())
{
    if (!temp_->isValid()) {
        error_ = QStringLiteral("cannot make a temporary folder: ") + temp_->errorString();
        return;
    }
    root_ = temp_->path() + QLatin1Char('/');
    TempInstallOptions options = installOptions;
    options.root = root_;
    options.exeName = QStringLiteral("app");
    options.dataName = QStringLiteral("data");
    options.profileName = QStringLiteral("home");
    install_ = std::make_unique<TempInstall>(options);
    if (!install_->isValid()) {
        error_ = install_->errorString();
        return;
    }
    if (!setUp() && error_.isEmpty())
        error_ = QStringLiteral("the Git fixture could not be set up");
}

GitFixture::~GitFixture() = default;

bool GitFixture::setUp()
{
    QString home = homeDir();
    home.chop(1);
    env_.set("HOME", home);
    env_.set("XDG_CONFIG_HOME", homeDir() + QStringLiteral(".config"));
    env_.set("GIT_CONFIG_NOSYSTEM", QByteArray("1"));
    env_.set("GIT_SSH_COMMAND", shellQuoted(root_ + QStringLiteral("fakessh.sh")));
    env_.set("FAKE_REMOTE_ROOT", remoteRoot().chopped(1));
    env_.set("HOOK_MARK", hookLog());
    env_.set("BUILD_MARK", buildLog());
    env_.set("FAKE_SSH_LOG", sshLog());
    // The fake key scan comes first on the search path: setKnownHosts.sh never reaches a network.
    env_.set("PATH", root_ + QStringLiteral("bin:") + qEnvironmentVariable("PATH"));
    // Nothing from the outer environment may steer Git or the fakes elsewhere.
    for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_OBJECT_DIRECTORY",
                             "GIT_ALTERNATE_OBJECT_DIRECTORIES", "GIT_CONFIG", "GIT_CONFIG_GLOBAL",
                             "GIT_CONFIG_SYSTEM", "GIT_CONFIG_PARAMETERS", "GIT_CONFIG_COUNT", "GIT_SSH",
                             "GIT_SSH_VARIANT", "GIT_ASKPASS", "SSH_ASKPASS", "GIT_PROXY_COMMAND",
                             "FAKE_SSH_FAIL", "FAKE_SSH_REQUIRE_KEY", "FAKE_KEYSCAN_FAIL", "FAKE_KEYSCAN_LOG", "FAKE_GITHOST",
                             "FAKE_GITHOST_TOKEN", "FAKE_GITHOST_NAMESPACE", "DUV_GITHOST_TOKEN", "DUV_WEBHOOK_SECRET",
                             // the hook's curl would send even 127.0.0.1 through a proxy
                             "http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        env_.unset(name);

    const QByteArray gitConfig = "[user]\n\tname = Fixture User\n\temail = fixture@example.com\n"
                                 "[init]\n\tdefaultBranch = main\n";
    const QByteArray knownHosts = host().toUtf8()
        + " ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIEZNr4Ao8DrJ4E9J7MBxAhag+NDKA/P1mmKwEk78Xccm\n";
    if (!install_->writeProfileFile(QStringLiteral(".gitconfig"), gitConfig)
        || !install_->writeProfileFile(QStringLiteral(".ssh/known_hosts"), knownHosts)
        || !QFile::setPermissions(homeDir() + QStringLiteral(".ssh"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        error_ = QStringLiteral("cannot write the home folder ") + homeDir();
        return false;
    }
    return copyFixtureFiles() && seedRemote();
}

bool GitFixture::copyFixtureFiles()
{
    const QString fixtures = TempInstall::fixturesDir();
    auto copy = [&](const QString& from, const QString& to) {
        QFile in(from);
        if (!in.open(QIODevice::ReadOnly) || !TempInstall::writeFile(to, in.readAll())
            || !QFile::setPermissions(to, executable)) {
            error_ = QStringLiteral("cannot copy ") + from + QStringLiteral(" to ") + to;
            return false;
        }
        return true;
    };
    // The scripts the install ships, then the fakes of the Git host's scripts beside them.
    for (const QString& folder : {TempInstall::resourcesSourceDir() + QStringLiteral("scripts"), fixtures + QStringLiteral("scripts")}) {
        const QDir scripts(folder);
        const QStringList names = scripts.entryList({QStringLiteral("*.sh"), QStringLiteral("*.inc")}, QDir::Files, QDir::Name);
        if (names.isEmpty()) {
            error_ = QStringLiteral("no scripts in ") + scripts.path();
            return false;
        }
        for (const QString& name : names)
            if (!copy(scripts.filePath(name), exeDir() + name))
                return false;
    }
    if (!copy(fixtures + QStringLiteral("fakessh.sh"), root_ + QStringLiteral("fakessh.sh"))
        || !copy(fixtures + QStringLiteral("fakekeyscan.sh"), root_ + QStringLiteral("bin/ssh-keyscan"))
        || !copy(fixtures + QStringLiteral("prepushscript.txt"), exeDir() + QStringLiteral("prepushscript.txt")))
        return false;
    if (!install_->writeExeFile(QStringLiteral("config.txt"), "gitlab=https://" + host().toUtf8() + "\n")
        || !install_->writeExeFile(QStringLiteral("members/shop_Ann_Lee.priv"), memberKey)) {
        error_ = QStringLiteral("cannot write the exe folder ") + exeDir();
        return false;
    }
    return true;
}

bool GitFixture::seedRemote()
{
    const QString seed = root_ + QStringLiteral("seed/");
    const QList<QStringList> steps = {
        {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), remoteRepo()},
        {QStringLiteral("init"), QStringLiteral("-q"), seed},
        {QStringLiteral("-C"), seed, QStringLiteral("add"), QStringLiteral("README.md")},
        {QStringLiteral("-C"), seed, QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("Initial commit")},
        {QStringLiteral("-C"), seed, QStringLiteral("push"), QStringLiteral("-q"), remoteRepo(), QStringLiteral("main")},
    };
    if (!TempInstall::writeFile(seed + QStringLiteral("README.md"), "# shop\n")) {
        error_ = QStringLiteral("cannot write the seed commit");
        return false;
    }
    for (const QStringList& step : steps) {
        const ScriptRun r = git(step);
        if (!r.ok()) {
            error_ = QStringLiteral("git ") + step.join(QLatin1Char(' ')) + QStringLiteral(" failed: ") + r.output;
            return false;
        }
    }
    QDir(seed).removeRecursively();
    return true;
}

QStringList GitFixture::fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool GitFixture::removeKnownHosts()
{
    return QFile::remove(homeDir() + QStringLiteral(".ssh/known_hosts"));
}

bool GitFixture::writeSessionKey()
{
    const QString path = homeDir() + QStringLiteral(".zav-sshpriv-key");
    return TempInstall::writeFile(path, memberKey)
        && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

ScriptRun GitFixture::run(const QString& program, const QStringList& args, const QString& workDir, int timeoutMs,
                          const QList<QPair<QString, QString>>& variables) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.remove(QStringLiteral("LANGUAGE"));
    env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    for (const auto& [name, value] : variables)
        env.insert(name, value);

    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(workDir.isEmpty() ? root_ : workDir);
    process.start(program, args);

    ScriptRun result;
    result.started = process.waitForStarted();
    if (!result.started) {
        result.output = process.errorString();
        return result;
    }
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.output = QString::fromUtf8(process.readAll());
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

ScriptRun GitFixture::runScript(const QString& script, const QStringList& args,
                                const QList<QPair<QString, QString>>& variables, int timeoutMs) const
{
    return run(QStringLiteral("/bin/sh"), QStringList{exeDir() + script} + args, QString(), timeoutMs, variables);
}

ScriptRun GitFixture::git(const QStringList& args, const QString& workDir) const
{
    return run(QStringLiteral("git"), args, workDir, 60000);
}

QStringList GitFixture::remoteLog(const QString& format) const
{
    const ScriptRun r = git({QStringLiteral("--git-dir=") + remoteRepo(), QStringLiteral("log"),
                             QStringLiteral("-z"), QStringLiteral("--format=") + format, QStringLiteral("main")});
    if (!r.ok())
        return {};
    QStringList entries = r.output.split(QChar(0));
    if (!entries.isEmpty() && entries.last().isEmpty())
        entries.removeLast();
    return entries;
}

QString GitFixture::remoteFile(const QString& path) const
{
    const ScriptRun r = git({QStringLiteral("--git-dir=") + remoteRepo(), QStringLiteral("show"), QStringLiteral("main:") + path});
    return r.ok() ? r.output : QString();
}

QString GitFixture::cloneElsewhere()
{
    if (!elsewhere_.isEmpty())
        return elsewhere_;
    const QString target = root_ + QStringLiteral("elsewhere/shop/");
    if (!QDir().mkpath(root_ + QStringLiteral("elsewhere")))
        return QString();
    const ScriptRun r = git({QStringLiteral("clone"), QStringLiteral("-q"), remoteRepo(), target});
    if (r.ok())
        elsewhere_ = target;
    else
        qWarning("GitFixture: clone elsewhere failed: %s", qPrintable(r.output));
    return elsewhere_;
}

bool GitFixture::advanceRemote(const QString& file, const QString& content, const QString& message)
{
    const QString work = cloneElsewhere();
    if (work.isEmpty() || !git({QStringLiteral("pull"), QStringLiteral("-q")}, work).ok()
        || !TempInstall::writeFile(work + file, content.toUtf8()))
        return false;
    for (const QStringList& step : {QStringList{QStringLiteral("add"), QStringLiteral("--"), file},
                                    QStringList{QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), message},
                                    QStringList{QStringLiteral("push"), QStringLiteral("-q")}}) {
        const ScriptRun r = git(step, work);
        if (!r.ok()) {
            qWarning("GitFixture: git %s failed: %s", qPrintable(step.join(QLatin1Char(' '))), qPrintable(r.output));
            return false;
        }
    }
    return true;
}
