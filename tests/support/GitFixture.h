#pragma once
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempInstall.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// What a script or git run printed and how it ended.
struct ScriptRun {
    bool started = false;
    bool finished = false;  // false: it did not end in time and was killed
    int exitCode = -1;
    QString output;         // standard output and error merged, decoded once as UTF-8

    [[nodiscard]] bool ok() const { return started && finished && exitCode == 0; }
};

// A Git world for one test case, with no network: a bare remote repository that the fake ssh
// serves, the client's install folder holding the reference scripts, and a home folder of its own.
//
//   <root>/home/          HOME and USERPROFILE: ~/.gitconfig, ~/.ssh/known_hosts ("githost.example"), session files
//   <root>/remote/        FAKE_REMOTE_ROOT, the fake Git host; group/shop.git is seeded with one commit on main
//   <root>/data/          the data folder
//   <root>/app/           the exe folder (Paths::exeDir()): shipped resources, the shipped scripts
//                         (resources/scripts/), fakes of the Git host's scripts (tests/fixtures/scripts/),
//                         the fixture's prepushscript.txt, config.txt ("gitlab=https://githost.example"),
//                         members/shop_Ann_Lee.priv
//   <root>/fakessh.sh     GIT_SSH_COMMAND
//   <root>/bin/           first on PATH: ssh-keyscan, a fake that prints a fixed key (FAKE_KEYSCAN_FAIL=1: none)
//
// Clone URL: git@githost.example:group/shop.git. Every environment variable changed here is put back
// when the fixture is destroyed.
class GitFixture {
public:
    explicit GitFixture(const TempInstallOptions& installOptions = {});
    ~GitFixture();
    GitFixture(const GitFixture&) = delete;
    GitFixture& operator=(const GitFixture&) = delete;

    [[nodiscard]] bool isValid() const { return error_.isEmpty(); }
    [[nodiscard]] QString errorString() const { return error_; }

    [[nodiscard]] static QString host() { return QStringLiteral("githost.example"); }
    [[nodiscard]] static QString cloneUrl() { return QStringLiteral("git@githost.example:group/shop.git"); }
    [[nodiscard]] static QString repoName() { return QStringLiteral("shop"); }
    [[nodiscard]] static QString memberFullName() { return QStringLiteral("Ann Lee"); } // owns members/shop_Ann_Lee.priv

    // Folders, each ending in "/".
    [[nodiscard]] QString root() const { return root_; }
    [[nodiscard]] QString homeDir() const { return install_->profileDir(); }
    [[nodiscard]] QString dataDir() const { return install_->dataDir(); }
    [[nodiscard]] QString exeDir() const { return install_->exeDir(); }
    [[nodiscard]] QString remoteRoot() const { return root_ + QStringLiteral("remote/"); }
    [[nodiscard]] QString remoteRepo() const { return remoteRoot() + QStringLiteral("group/shop.git/"); }
    [[nodiscard]] TempInstall& install() { return *install_; }

    // Files the fakes write to: the pre-push hook's record (HOOK_MARK), build.sh's (BUILD_MARK),
    // one line per fake ssh connection (FAKE_SSH_LOG).
    [[nodiscard]] QString hookLog() const { return root_ + QStringLiteral("hook.log"); }
    [[nodiscard]] QString buildLog() const { return root_ + QStringLiteral("build.log"); }
    [[nodiscard]] QString sshLog() const { return root_ + QStringLiteral("ssh.log"); }
    // The lines of one of those files (or of any file); empty when it does not exist.
    [[nodiscard]] static QStringList fileLines(const QString& path);

    // Sets or removes a variable for the rest of the fixture's life (FAKE_SSH_FAIL, FAKE_KEYSCAN_FAIL, ...).
    void setEnv(const QByteArray& name, const QString& value) { env_.set(name, value); }
    void unsetEnv(const QByteArray& name) { env_.unset(name); }
    // Removes ~/.ssh/known_hosts, so the fake ssh no longer knows the Git host.
    [[nodiscard]] bool removeKnownHosts();
    // Copies the member key to ~/.zav-sshpriv-key (mode 0600), as the client does before a Git run.
    [[nodiscard]] bool writeSessionKey();

    // Runs exeDir()/script with /bin/sh as the client does: arguments as given, standard input
    // from the null device, output merged, LC_ALL=C.UTF-8, LANGUAGE removed, GIT_TERMINAL_PROMPT=0,
    // and `variables` (name, value) set in its environment, as the client hands secrets over.
    // Starts in root().
    [[nodiscard]] ScriptRun runScript(const QString& script, const QStringList& args,
                                      const QList<QPair<QString, QString>>& variables = {}, int timeoutMs = 60000) const;
    // Runs git with the same environment, in `workDir` (root() when empty).
    [[nodiscard]] ScriptRun git(const QStringList& args, const QString& workDir = QString()) const;

    // The remote's main branch, newest first, one entry per commit in git's log --format.
    [[nodiscard]] QStringList remoteLog(const QString& format = QStringLiteral("%s")) const;
    // A file's content on the remote's main branch; a null QString when it is not there.
    [[nodiscard]] QString remoteFile(const QString& path) const;

    // A second working copy of the remote (cloned over the file path, not the fake ssh), made once:
    // <root>/elsewhere/shop/. Empty on failure.
    [[nodiscard]] QString cloneElsewhere();
    // Commits `content` as `file` in the second working copy and pushes it: the remote moves on.
    [[nodiscard]] bool advanceRemote(const QString& file, const QString& content, const QString& message);

private:
    bool setUp();
    bool copyFixtureFiles();
    bool seedRemote();
    [[nodiscard]] ScriptRun run(const QString& program, const QStringList& args, const QString& workDir, int timeoutMs,
                                const QList<QPair<QString, QString>>& variables = {}) const;

    std::unique_ptr<QTemporaryDir> temp_;
    QString root_;
    std::unique_ptr<TempInstall> install_;
    ScopedEnvironment env_; // after install_: restored first, so names both touched end up as before
    QString elsewhere_;
    QString error_;
};
