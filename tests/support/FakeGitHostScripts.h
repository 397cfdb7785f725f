#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Stand-ins for the Git-host scripts in an install folder ("listRepos.bat" and the others): each
// prints the output the test gives it, byte for byte (so CR LF and garbage can be tested), and
// records the arguments of every run, so a test checks the exact argument vector and that a script
// did not run at all.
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

    // Shell for `before` that waits until `file` exists: a script still running when the test acts.
    [[nodiscard]] static QByteArray waitFor(const QString& file);

private:
    [[nodiscard]] QString file(const QString& batName, const char* suffix) const;
    QString dir_;
};
