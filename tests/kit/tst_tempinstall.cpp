/*
 * Tests the TempInstall fixture and ScopedEnvironment. Each case builds a throwaway install from
 * options, then checks several things: which resource files were copied, how the ini placeholders
 * were filled, which directories exist, and that paths, environment, network and desktop settings
 * come back once the install goes out of scope. SampleResources gives a fixed resource tree, so
 * layout rules are checked apart from the real tree, while copiesWhatTheSourceTreeShips compares
 * with the real one. Restoration is expected in the install's destructor, so checks of restored
 * state sit after the closing brace of each block.
 */
#include "tests/support/FakeService.h"
#include "tests/support/RecordingDesktop.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempInstall.h"

#include "platform/Desktop.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

namespace {

// Returns the file's bytes, or the marker "<missing>" when it cannot be opened. A missing file
// then fails a QCOMPARE with a readable value instead of matching an expected empty content.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A resources folder with known content, so the layout can be checked whatever the real one holds.
struct SampleResources {
    // Deleted with everything in it when the sample goes out of scope at the end of each test.
    QTemporaryDir dir;
    // Stays true only while every write succeeds; the && skips further writes after the first
    // failure, and tests check it before using dir.
    bool ok = true;

    SampleResources()
    {
        // Mixes files the layout rules should ship with ones they should drop. Shipped are
        // top-level .html and .txt files and the translations of chosen languages. Dropped are a
        // .md in translations, a file in a subfolder, a top-level .md and the sample ini.
        const QMap<QString, QByteArray> files{
            {"translations/en.translations.txt", "msg001=Error: %s\n"},
            {"translations/en.hints.txt", "ButtonStartStop=Log in\n"},
            {"translations/de.translations.txt", "msg001=Fehler: %s\n"},
            {"translations/readme.md", "not a translation"},
            {"duvarezi.html", "<html>start</html>"},
            {"defaultGitIgnore.txt", "*.tmp\n"},
            {"duvarezi.ini", "[System]\nsample=1\n"}, // a sample: tests write their own
            {"templates/letter.txt", "only top-level files are shipped"},
            {"notes.md", "not shipped"},
        };
        // Relies on writeFile creating missing parent folders such as translations/ and
        // templates/.
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            ok = ok && TempInstall::writeFile(dir.filePath(it.key()), it.value());
    }
};

} // namespace

// QTest runs each private slot as a test function; a slot ending in _data fills the row table for
// the slot of the same name without that suffix.
class TestTempInstall : public QObject {
    Q_OBJECT

private slots:
    void laysOutInstall();
    void choosesLanguages_data();
    void choosesLanguages();
    void copiesWhatTheSourceTreeShips();
    void writesFilesAfterwards();
    void restoresEnvironmentAndExeDir();
    void scopedEnvironmentRestoresEachState();
    void keepsRequestsOnThisMachine();
};

// Sets every option and checks the result. ${DATA}, ${PROFILE} and ${EXE} in the ini are replaced
// by the directory paths with their trailing slash, so "${PROFILE}x" becomes profileDir() followed
// by "x". The omitted hints file is skipped even though its language was chosen, and extra files
// may sit in subfolders.
void TestTempInstall::laysOutInstall()
{
    SampleResources sample;
    QVERIFY(sample.ok);
    TempInstallOptions options;
    options.resourcesDir = sample.dir.path();
    options.languages = QStringList{QStringLiteral("en")};
    options.omit = QStringList{QStringLiteral("translations/en.hints.txt")};
    options.ini = QStringLiteral("[Work]\nWorkFolderRoot=${DATA}\n[Browser]\nProfile=${PROFILE}x\nExe=${EXE}\n");
    options.extraFiles.insert(QStringLiteral("config.txt"), "gitlab=https://githost.example\n");
    options.extraFiles.insert(QStringLiteral("members/shop_Ann.priv"), "key");

    TempInstall install(options);
    QVERIFY2(install.isValid(), qPrintable(install.errorString()));

    // Each directory ends in '/', so relative names are joined by plain concatenation, as in the
    // ini expectation below.
    for (const QString& dir : {install.exeDir(), install.dataDir(), install.profileDir()}) {
        QVERIFY2(dir.endsWith(QLatin1Char('/')), qPrintable(dir));
        QVERIFY2(QFileInfo(dir).isDir(), qPrintable(dir));
        QVERIFY(dir.startsWith(install.root()));
    }
    // copiedFiles holds relative paths sorted by name; of the nine sample files only these three
    // remain.
    QCOMPARE(install.copiedFiles(),
             (QStringList{"defaultGitIgnore.txt", "duvarezi.html", "translations/en.translations.txt"}));
    QCOMPARE(contentOf(install.exeFile(QStringLiteral("translations/en.translations.txt"))), QByteArray("msg001=Error: %s\n"));
    QCOMPARE(contentOf(install.exeFile(QStringLiteral("duvarezi.html"))), QByteArray("<html>start</html>"));
    // Each is excluded by a different rule: omitted, language not chosen, not a .txt translation,
    // inside a subfolder, and not a shipped type.
    for (const char* absent : {"translations/en.hints.txt", "translations/de.translations.txt", "translations/readme.md",
                               "templates/letter.txt", "notes.md"})
        QVERIFY2(!QFile::exists(install.exeFile(QString::fromLatin1(absent))), absent);

    // The expected ini is the option text with each placeholder swapped for the matching
    // directory, encoded as UTF-8.
    QCOMPARE(contentOf(install.exeFile(QStringLiteral("duvarezi.ini"))),
             ("[Work]\nWorkFolderRoot=" + install.dataDir() + "\n[Browser]\nProfile=" + install.profileDir() + "x\nExe="
              + install.exeDir() + "\n").toUtf8());
    QCOMPARE(contentOf(install.exeFile(QStringLiteral("config.txt"))), QByteArray("gitlab=https://githost.example\n"));
    QCOMPARE(contentOf(install.exeFile(QStringLiteral("members/shop_Ann.priv"))), QByteArray("key"));

    // While it lives, the install redirects platform::Paths, so code under test finds its files in
    // the temporary tree.
    QCOMPARE(platform::Paths::exeDir(), install.exeDir());
    QCOMPARE(platform::Paths::profileDir(), install.profileDir());
}

// Leaving languages unset copies every translation of every language, an empty list copies none,
// and the code "e" matches none of the en files.
void TestTempInstall::choosesLanguages_data()
{
    QTest::addColumn<bool>("allLanguages");
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("all") << true << QStringList()
                         << QStringList{"translations/de.translations.txt", "translations/en.hints.txt",
                                        "translations/en.translations.txt"};
    QTest::newRow("none") << false << QStringList() << QStringList();
    QTest::newRow("one") << false << QStringList{"de"} << QStringList{"translations/de.translations.txt"};
    QTest::newRow("code is a whole prefix") << false << QStringList{"e"} << QStringList();
}

void TestTempInstall::choosesLanguages()
{
    QFETCH(bool, allLanguages);
    QFETCH(QStringList, languages);
    QFETCH(QStringList, expected);

    SampleResources sample;
    QVERIFY(sample.ok);
    TempInstallOptions options;
    options.resourcesDir = sample.dir.path();
    // Not assigning languages is how the "all" row asks for every language, as opposed to the
    // empty list of the "none" row.
    if (!allLanguages)
        options.languages = languages;
    TempInstall install(options);
    QVERIFY2(install.isValid(), qPrintable(install.errorString()));

    QStringList translations;
    for (const QString& f : install.copiedFiles())
        if (f.startsWith(QLatin1String("translations/")))
            translations.append(f);
    QCOMPARE(translations, expected);
    // Also counts the files actually on disk, so a translation copied without being listed, or
    // listed without being copied, fails the test.
    QDir dir(install.exeDir() + QStringLiteral("translations"));
    QCOMPARE(dir.entryList(QDir::Files).size(), expected.size());
}

// Builds the expected list here from the real resources folder: the .txt files of translations/
// plus the top-level .html and .txt files.
void TestTempInstall::copiesWhatTheSourceTreeShips()
{
    // The shipped set grows while the client is written: compare with whatever is there now.
    const QString source = TempInstall::resourcesSourceDir();
    QStringList shipped;
    for (const QString& name : QDir(source + QStringLiteral("translations")).entryList({"*.txt"}, QDir::Files))
        shipped.append(QStringLiteral("translations/") + name);
    // Top-level names have no prefix; sort() merges them with the translations/ entries so the
    // order matches copiedFiles.
    shipped += QDir(source).entryList({"*.html", "*.txt"}, QDir::Files);
    shipped.sort();

    TempInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.errorString()));
    QCOMPARE(install.copiedFiles(), shipped);
    for (const QString& relative : shipped)
        QCOMPARE(contentOf(install.exeFile(relative)), contentOf(source + relative));
    // Without an ini option, no duvarezi.ini is expected in the install.
    QVERIFY(!QFile::exists(install.exeFile(QStringLiteral("duvarezi.ini"))));
}

// Checks the writers used after construction. Each places a file relative to its own directory and
// creates missing subfolders, and writeIni fills placeholders just as the ini option does.
void TestTempInstall::writesFilesAfterwards()
{
    TempInstallOptions options;
    options.languages = QStringList();
    TempInstall install(options);
    QVERIFY(install.writeDataFile(QStringLiteral("shop/docs/a.txt"), "a"));
    QVERIFY(install.writeProfileFile(QStringLiteral(".zav-git-token"), "acme,s1,1.2.3.4"));
    QVERIFY(install.writeExeFile(QStringLiteral("captures.txt"), "c"));
    QVERIFY(install.writeIni(QStringLiteral("[Work]\nWorkFolderRoot=${DATA}\n")));
    QCOMPARE(contentOf(install.dataDir() + QStringLiteral("shop/docs/a.txt")), QByteArray("a"));
    QCOMPARE(contentOf(install.profileDir() + QStringLiteral(".zav-git-token")), QByteArray("acme,s1,1.2.3.4"));
    QCOMPARE(contentOf(install.exeFile(QStringLiteral("captures.txt"))), QByteArray("c"));
    QCOMPARE(contentOf(install.exeFile(QStringLiteral("duvarezi.ini"))), ("[Work]\nWorkFolderRoot=" + install.dataDir() + "\n").toUtf8());
    // A path below a file cannot be made: the helper says so instead of failing silently.
    QVERIFY(!install.writeDataFile(QStringLiteral("shop/docs/a.txt/b.txt"), "b"));
}

// Three scenarios run in sequence under one outer ScopedEnvironment, which puts USERPROFILE back
// as it was before the test when this method returns.
void TestTempInstall::restoresEnvironmentAndExeDir()
{
    ScopedEnvironment outer;
    // The exe dir with neither an install nor an override, used to prove each restoration.
    const QString natural = platform::Paths::exeDir();

    // USERPROFILE set before: its value comes back.
    outer.set("USERPROFILE", QByteArray("/profiles/original"));
    QString root;
    {
        TempInstall install;
        root = install.root();
        // profileDir is USERPROFILE plus a trailing slash, so while the install lives USERPROFILE
        // points at its own profile folder.
        QCOMPARE(qEnvironmentVariable("USERPROFILE") + QLatin1Char('/'), install.profileDir());
        QCOMPARE(platform::Paths::exeDir(), install.exeDir());
    }
    QCOMPARE(qgetenv("USERPROFILE"), QByteArray("/profiles/original"));
    QCOMPARE(platform::Paths::exeDir(), natural);
    // root was copied out of the block so its removal can be checked after the destructor has run.
    QVERIFY2(!QFileInfo::exists(root), "the temporary install is removed");

    // USERPROFILE unset before: unset again afterwards.
    outer.unset("USERPROFILE");
    {
        TempInstall install;
        // The install sets USERPROFILE even when it was unset, and must unset it again rather than
        // leave it set.
        QVERIFY(qEnvironmentVariableIsSet("USERPROFILE"));
    }
    QVERIFY(!qEnvironmentVariableIsSet("USERPROFILE"));

    // An override made by someone else survives a nested install.
    platform::Paths::setExeDirOverride(QStringLiteral("/opt/duvarezi"));
    {
        TempInstall install;
        QCOMPARE(platform::Paths::exeDir(), install.exeDir());
    }
    QCOMPARE(platform::Paths::exeDir(), QStringLiteral("/opt/duvarezi/"));
    // An empty override returns to the natural exe dir, and the last check confirms nothing from
    // this test is left in place.
    platform::Paths::setExeDirOverride(QString());
    QCOMPARE(platform::Paths::exeDir(), natural);
}

// Covers the three states a variable can be in before ScopedEnvironment touches it: set, set to
// empty, and unset. Setting one name twice must still restore the first original value, not
// "changed". The empty variable must come back as set but empty rather than unset.
void TestTempInstall::scopedEnvironmentRestoresEachState()
{
    const QByteArray setName = "KIT_TEST_SET";
    const QByteArray emptyName = "KIT_TEST_EMPTY";
    const QByteArray unsetName = "KIT_TEST_UNSET";
    qputenv(setName, "original");
    qputenv(emptyName, "");
    qunsetenv(unsetName);
    {
        ScopedEnvironment env;
        env.set(setName, QByteArray("changed"));
        env.set(setName, QByteArray("changed twice"));
        env.unset(emptyName);
        // The QString overload with a non-ASCII character checks that the value round-trips
        // through qEnvironmentVariable.
        env.set(unsetName, QStringLiteral("new \u00e9"));
        QCOMPARE(qgetenv(setName), QByteArray("changed twice"));
        QVERIFY(!qEnvironmentVariableIsSet(emptyName));
        QCOMPARE(qEnvironmentVariable(unsetName), QStringLiteral("new \u00e9"));
    }
    QCOMPARE(qgetenv(setName), QByteArray("original"));
    QVERIFY(qEnvironmentVariableIsSet(emptyName));
    QVERIFY(qEnvironmentVariableIsEmpty(emptyName));
    QVERIFY(!qEnvironmentVariableIsSet(unsetName));
    // These were set by the test itself outside any ScopedEnvironment, so it removes them by hand.
    qunsetenv(setName);
    qunsetenv(emptyName);
}

// Checks the network and desktop guards of an install. A request to an outside host fails and its
// host is recorded in heldBack, while the local FakeService is reached. Desktop opens are refused
// and recorded, except while a RecordingDesktop sits on top: one fetch, plus openUrl, plus the
// openFile of /tmp/y gives 3.
void TestTempInstall::keepsRequestsOnThisMachine()
{
    FakeService service;
    service.setDefault(QStringLiteral("ping"), FakeReply::text(QStringLiteral("pong")));
    // Each fetch uses its own manager and waits up to 10 s. The wait is skipped if the reply
    // already finished, because the spy would not see a signal emitted before it was connected.
    // reply, declared after manager, is destroyed first.
    auto fetch = [](const QString& url) {
        QNetworkAccessManager manager;
        std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(url))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!reply->isFinished())
            (void)finished.wait(10000);
        return std::make_pair(reply->error(), reply->readAll());
    };
    {
        TempInstall install;
        const auto outside = fetch(QStringLiteral("http://example.invalid/anything"));
        QVERIFY(outside.first != QNetworkReply::NoError);
        QCOMPARE(install.heldBack(), QStringList{QStringLiteral("example.invalid")});
        // The loopback address is reached as ever.
        const auto local = fetch(service.url(QStringLiteral("ping")));
        QCOMPARE(local.first, QNetworkReply::NoError);
        QCOMPARE(local.second, QByteArray("pong"));
        // The desktop opens nothing; a test's own recording desktop goes on top and comes off again.
        QVERIFY(!platform::desktop().openUrl(QUrl(QStringLiteral("https://example.invalid/"))));
        {
            RecordingDesktop recording;
            QVERIFY(platform::desktop().openFile(QStringLiteral("/tmp/x")));
            QCOMPARE(recording.opened, QStringList{QStringLiteral("file /tmp/x")});
        }
        QVERIFY(!platform::desktop().openFile(QStringLiteral("/tmp/y")));
        QCOMPARE(install.heldBack().size(), 3);
    }
    // Once the install is gone, the proxy query for the outside host returns NoProxy, so nothing
    // the install put in place for requests is left behind.
    QCOMPARE(QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(QUrl(QStringLiteral("http://example.invalid/")))).first().type(),
             QNetworkProxy::NoProxy);
}

// Creates a QCoreApplication and runs every private slot of TestTempInstall.
QTEST_GUILESS_MAIN(TestTempInstall)
#include "tst_tempinstall.moc"
