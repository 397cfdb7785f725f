#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Stand-ins for the Git-host scripts in an install folder ("listRepos.bat" and the others): each
// prints the output the test gives it, byte for byte (so CR LF and garbage can be tested), and
// records every run: its arguments, its command line as every user of the machine reads it
// (/proc/<pid>/cmdline of the script's shell) and the secrets in its environment. A test checks
// the exact argument vector, that a script did not run at all, and that no secret was on its
// command line.
class FakeGitHostScripts {
public:
    // `exeDir` ends with "/".
    explicit FakeGitHostScripts(const QString& exeDir) : dir_(exeDir) {}

    // Installs the script the client calls `batName`. `before` is shell run first, with the
    // script's arguments as $1..., e.g. to make the key files a key generator writes.
    [[nodiscard]] bool install(const QString& batName, const QByteArray& output, const QByteArray& before = {}) const;
    // Changes what an installed script prints from its next run on.
    [[nodiscard]] bool setOutput(const QString& batName, const QByteArray& output) const;
    // The arguments of each run, oldest first; empty when it never ran.
    [[nodiscard]] QList<QStringList> runs(const QString& batName) const;
    // The command line of each run, every word of it ("/bin/sh", the script, its arguments).
    [[nodiscard]] QList<QStringList> commandLines(const QString& batName) const;
    // The secrets each run found in its environment, as "DUV_GITHOST_TOKEN=..." and
    // "DUV_WEBHOOK_SECRET=...", in that order, each only when it was set.
    [[nodiscard]] QList<QStringList> secrets(const QString& batName) const;

    // Shell for `before` that waits until `file` exists: a script still running when the test acts.
    [[nodiscard]] static QByteArray waitFor(const QString& file);

private:
    [[nodiscard]] QString file(const QString& batName, const char* suffix) const;
    // The runs recorded in a file of NUL-terminated words, each run closed by an RS byte.
    [[nodiscard]] QList<QStringList> records(const QString& batName, const char* suffix) const;
    QString dir_;
};
