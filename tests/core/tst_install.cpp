// The install folder as scripts/run.sh lays it out (cmake --install of this build): the executable
// with the scripts it runs and the files it reads, a sample Git host list, and a member's own
// settings kept on a reinstall.
#include "git/CloneSteps.h"
#include "tests/support/TempInstall.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// cmake --install is run once into a temporary prefix, and every test reads the same tree. Test
// slots run in declaration order, so the reinstall test, which changes files there, comes last.
class TestInstall : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void holdsTheScriptsItRuns();
    void sampleGitHostList();
    void fakesOfTheTestsStayOut();
    void reinstallKeepsTheMembersFiles();

private:
    // Installs this build into prefix_. It returns false, and logs cmake's output, when cmake
    // cannot finish in time, crashes or exits with a nonzero code.
    [[nodiscard]] bool install();
    [[nodiscard]] QString installed(const QString& name) const { return prefix_.filePath(name); }

    // Removed with everything in it when the test object is destroyed.
    QTemporaryDir prefix_;
};

bool TestInstall::install()
{
    QProcess cmake;
    // stdout and stderr are merged, so the warning on failure shows everything cmake printed.
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(DUV_CMAKE_COMMAND),
                {QStringLiteral("--install"), QStringLiteral(DUV_BINARY_DIR), QStringLiteral("--prefix"), prefix_.path()});
    // Two minutes at most. A timeout, a crash and a nonzero exit code all count as failure.
    if (!cmake.waitForFinished(120000) || cmake.exitStatus() != QProcess::NormalExit || cmake.exitCode() != 0) {
        qWarning("cmake --install failed: %s", cmake.readAll().constData());
        return false;
    }
    return true;
}

void TestInstall::initTestCase()
{
    QVERIFY(prefix_.isValid());
    QVERIFY(install());
}

void TestInstall::holdsTheScriptsItRuns()
{
    // Every script the source tree ships, executable, byte for byte; among them those a clone needs.
    const QDir shipped(TempInstall::resourcesSourceDir() + QStringLiteral("scripts"));
    // Every *.sh file shipped in the source tree, sorted by name. The loop below checks each one
    // in the install.
    const QStringList scripts = shipped.entryList({QStringLiteral("*.sh")}, QDir::Files, QDir::Name);
    // These are the scripts the program itself runs; each must be among the shipped ones.
    for (const char* needed : {"gClone.sh", "setKnownHosts.sh", "gAdd.sh", "gCommit.sh", "gAddnSend.sh", "gPush.sh",
                               "gPull.sh", "restoreToCommitID.sh", "restoreMultipleFilesToCommitID.sh", "gExtra1.sh",
                               "gExtra2.sh", "gExtra3.sh"})
        QVERIFY2(scripts.contains(QString::fromLatin1(needed)), needed);
    for (const QString& name : scripts) {
        const QFileInfo file(installed(name));
        QVERIFY2(file.isFile() && file.isExecutable(), qPrintable(name));
        // Each installed script is compared byte for byte with its source.
        QCOMPARE(readAll(file.filePath()), readAll(shipped.filePath(name)));
    }
    for (const char* name : {"duvarezi", "duvarezi.ini", "prepushscript.txt", "defaultGitIgnore.txt",
                             "defaultGitAttributes.txt", "translations/en.translations.txt"})
        QVERIFY2(QFileInfo::exists(installed(QString::fromLatin1(name))), name);
    QVERIFY(QFileInfo(installed(QStringLiteral("data"))).isDir());
    QVERIFY(QFileInfo(installed(QStringLiteral("templates"))).isDir());
}

void TestInstall::sampleGitHostList()
{
    // The sample Git host list must be present and non-empty.
    const QString config = QString::fromUtf8(readAll(installed(QStringLiteral("config.txt"))));
    QVERIFY(!config.isEmpty());
    // The default Git host kind finds a host under example.com; the notes name no other.
    QCOMPARE(configValue(config, QStringLiteral("Gitlab")), QStringLiteral("https://gitlab.example.com"));
    QCOMPARE(configValue(config, QStringLiteral("GitHub")), QString());
    // The sample keeps its '#' notes.
    QVERIFY(config.contains(QLatin1String("#")));
}

void TestInstall::fakesOfTheTestsStayOut()
{
    // The fake scripts the tests use must not end up in a member's install.
    const QDir fakes(TempInstall::fixturesDir() + QStringLiteral("scripts"));
    for (const QString& name : fakes.entryList(QDir::Files))
        QVERIFY2(!QFileInfo::exists(installed(name)), qPrintable(name));
    QVERIFY(!QFileInfo::exists(installed(QStringLiteral("fakessh.sh"))));
    QVERIFY(!QFileInfo::exists(installed(QStringLiteral("fakekeyscan.sh"))));
}

void TestInstall::reinstallKeepsTheMembersFiles()
{
    // A member's own edits to config.txt and duvarezi.ini, and a removed script, set up the
    // reinstall.
    QVERIFY(TempInstall::writeFile(installed(QStringLiteral("config.txt")), "Gitlab=https://git.mine.example\n"));
    QVERIFY(TempInstall::writeFile(installed(QStringLiteral("duvarezi.ini")), "[System]\nTrLanguage=en\n"));
    QVERIFY(QFile::remove(installed(QStringLiteral("gPush.sh"))));
    QVERIFY(install());
    // A reinstall leaves both edited files as the member wrote them but brings back the removed
    // script, executable again.
    QCOMPARE(readAll(installed(QStringLiteral("config.txt"))), QByteArray("Gitlab=https://git.mine.example\n"));
    QCOMPARE(readAll(installed(QStringLiteral("duvarezi.ini"))), QByteArray("[System]\nTrLanguage=en\n"));
    QVERIFY(QFileInfo(installed(QStringLiteral("gPush.sh"))).isExecutable());
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
