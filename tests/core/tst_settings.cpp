/*
 * Qt tests for how the client reads its INI settings file into a SettingsValues record. Each test
 * builds an IniFile from text with IniFile::fromText, or from disk with IniFile::load, and passes
 * it to readSettings together with the fixed program folder kExeDir. The tests cover the defaults
 * for an empty file, section scoping, the boolean rule, the reader's syntax rules, a leading byte
 * order mark, the final slash on URLs, and work-folder expansion. Tests that read or change the
 * process's current folder hold a CurrentFolderGuard, so later tests start from the same folder.
 */
#include "BuildInfo.h"
#include "core/IniFile.h"
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Program folder given to readSettings; defaults are built from it, so its final slash matters,
// e.g. "/opt/duv/" + "data/" gives the expected "/opt/duv/data/".
const QString kExeDir = QStringLiteral("/opt/duv/");

// Writes `bytes` as a settings file and reads it back the way the client does.
IniFile loadBytes(const QTemporaryDir& dir, const QByteArray& bytes)
{
    // The file is truncated before writing, so bytes from an earlier call never remain after the
    // new content.
    const QString path = dir.filePath(QStringLiteral("duvarezi.ini"));
    QFile file(path);
    // A failed open or a short write aborts the whole test run with qFatal, since every later
    // check would rest on a wrong file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    // Closing first makes sure every written byte is on disk before IniFile::load opens the same
    // path.
    file.close();
    return IniFile::load(path);
}

// Restores the current folder, which the data-folder expansion resolves against.
struct CurrentFolderGuard {
    // Captured when the guard is constructed, so the guard must be declared before
    // QDir::setCurrent is called; the destructor then restores the folder even when a QVERIFY
    // returns early.
    QString saved = QDir::currentPath();
    ~CurrentFolderGuard() { QDir::setCurrent(saved); }
};
} // namespace

// QtTest runs each private slot as a test, and a slot named X_data supplies the rows that X
// fetches with QFETCH.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void missingFileGivesEveryDefault();
    void keysInAnotherSectionAreNotRead();
    void everyKeyLandsInItsField();
    void booleanRule_data();
    void booleanRule();
    void reader_data();
    void reader();
    void byteOrderMarkIsIgnored();
    void apiUrlGetsFinalSlash_data();
    void apiUrlGetsFinalSlash();
    void workFolderIsExpanded_data();
    void workFolderIsExpanded();
    void sampleShowsTheDefaults();
};

void TestSettings::missingFileGivesEveryDefault()
{
    // The temporary folder is removed when dir goes out of scope, after the guard has restored the
    // previous current folder.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CurrentFolderGuard guard;
    // With the current folder moved into the temporary folder, the expected "/opt/duv/data/" can
    // only come from kExeDir, not from the folder the test was started in.
    QVERIFY(QDir::setCurrent(dir.path()));

    const IniFile ini = IniFile::load(dir.filePath(QStringLiteral("no-such.ini")));
    // readTrLanguage is checked on its own as well as through readSettings, and both must give the
    // same default.
    QCOMPARE(readTrLanguage(ini), QStringLiteral("ml"));
    const SettingsValues s = readSettings(ini, kExeDir);
    QCOMPARE(s.trLanguage, QStringLiteral("ml"));
    QCOMPARE(s.debugTransMsg, false);
    QCOMPARE(s.workFolderRoot, QStringLiteral("/opt/duv/data/"));
    QCOMPARE(s.workFolderWarn, true);
    // URL defaults are compared with the build-time constants instead of literals; the endsWith
    // checks fix only the shape of each URL.
    QCOMPARE(s.systemApiUrl, QString::fromUtf8(buildinfo::defaultSystemApiUrl));
    QVERIFY(s.systemApiUrl.endsWith(QStringLiteral("/v1/api/")));
    QCOMPARE(s.gitSys, QStringLiteral("Gitlab"));
    QCOMPARE(s.dashboardUrl, QString::fromUtf8(buildinfo::defaultDashboardUrl));
    QVERIFY(s.dashboardUrl.endsWith(QStringLiteral("/dashboard.html")));
    // An empty BrowserPath and GreetMessage are the expected defaults.
    QCOMPARE(s.browserPath, QString());
    QCOMPARE(s.infoHtml, QStringLiteral("/opt/duv/defaultOffice.html"));
    QCOMPARE(s.autoReadNotes, true);
    QCOMPARE(s.lockOnLaunch, false);
    QCOMPARE(s.greeting, true);
    QCOMPARE(s.greetMessage, QString());
    QCOMPARE(s.helpSite, QString::fromUtf8(buildinfo::defaultHelpSite));
    QCOMPARE(s.saasHelpSite, QString::fromUtf8(buildinfo::defaultSaasHelpSite));
    QVERIFY(s.helpSite.endsWith(QLatin1Char('/')) && s.saasHelpSite.endsWith(QLatin1Char('/')));
    QCOMPARE(s.launchOnlyExe, true);
    QCOMPARE(s.pauseCapture, false);
    QCOMPARE(s.countRepo, true);
    QCOMPARE(s.showHints, false);
    QCOMPARE(s.showStatusHints, false);
    QCOMPARE(s.showFloatingHints, false);
}

// Every key set to a non-default value, but under a section it does not belong to.
void TestSettings::keysInAnotherSectionAreNotRead()
{
    // Keys that belong to [System] are placed under [Work] and the reverse, and BrowserPath
    // appears in both, while it is read from [Browser].
    const IniFile ini = IniFile::fromText(QStringLiteral(
        "[Work]\nTrLanguage=en\nDebugTransMsg=1\nSystemAPIurl=http://x/\nGitSys=Gitea\nDashboardurl=d\n"
        "InfoHTML=i\nLockOnLaunch=1\nGreeting=0\nGreetMessage=g\nHelpSite=h/\nSaaSHelpSite=s/\n"
        "LaunchOnlyExe=0\npauseCapture=1\nCountRepo=0\nShowHints=1\nShowStatusHints=1\nShowFloatingHints=1\n"
        "BrowserPath=/usr/bin/b\n"
        "[System]\nWorkFolderRoot=/elsewhere\nWorkFolderWarn=0\nAutoReadNotes=0\nBrowserPath=/usr/bin/b\n"));
    const SettingsValues s = readSettings(ini, kExeDir);
    // A default-constructed IniFile holds no sections, so its result is the reference set of
    // defaults and this test never restates them.
    const SettingsValues d = readSettings(IniFile(), kExeDir);
    QCOMPARE(s.trLanguage, d.trLanguage);
    QCOMPARE(s.debugTransMsg, d.debugTransMsg);
    QCOMPARE(s.workFolderRoot, d.workFolderRoot);
    QCOMPARE(s.workFolderWarn, d.workFolderWarn);
    QCOMPARE(s.systemApiUrl, d.systemApiUrl);
    QCOMPARE(s.gitSys, d.gitSys);
    QCOMPARE(s.dashboardUrl, d.dashboardUrl);
    QCOMPARE(s.browserPath, d.browserPath);
    QCOMPARE(s.infoHtml, d.infoHtml);
    QCOMPARE(s.autoReadNotes, d.autoReadNotes);
    QCOMPARE(s.lockOnLaunch, d.lockOnLaunch);
    QCOMPARE(s.greeting, d.greeting);
    QCOMPARE(s.greetMessage, d.greetMessage);
    QCOMPARE(s.helpSite, d.helpSite);
    QCOMPARE(s.saasHelpSite, d.saasHelpSite);
    QCOMPARE(s.launchOnlyExe, d.launchOnlyExe);
    QCOMPARE(s.pauseCapture, d.pauseCapture);
    QCOMPARE(s.countRepo, d.countRepo);
    QCOMPARE(s.showHints, d.showHints);
    QCOMPARE(s.showStatusHints, d.showStatusHints);
    QCOMPARE(s.showFloatingHints, d.showFloatingHints);
}

void TestSettings::everyKeyLandsInItsField()
{
    // Each key sits in the section the reader uses: [System], [Work] or [Browser].
    const IniFile ini = IniFile::fromText(QStringLiteral(
        "[System]\nTrLanguage=en\nDebugTransMsg=1\nSystemAPIurl=http://127.0.0.1:9/v1/api\nGitSys=Gitea\n"
        "Dashboardurl=http://127.0.0.1:9/dashboard.html\nInfoHTML=/srv/info.html\nLockOnLaunch=1\nGreeting=0\n"
        "GreetMessage=Welcome back\nHelpSite=http://127.0.0.1:9/wiki/\nSaaSHelpSite=http://127.0.0.1:9/saas/\n"
        "LaunchOnlyExe=0\npauseCapture=1\nCountRepo=0\nShowHints=1\nShowStatusHints=1\nShowFloatingHints=1\n"
        "[Work]\nWorkFolderRoot=/srv/work\nWorkFolderWarn=0\nAutoReadNotes=0\n"
        "[Browser]\nBrowserPath=any\n"));
    const SettingsValues s = readSettings(ini, kExeDir);
    QCOMPARE(s.trLanguage, QStringLiteral("en"));
    QCOMPARE(s.debugTransMsg, true);
    // A final slash is added to the folder: "/srv/work" becomes "/srv/work/".
    QCOMPARE(s.workFolderRoot, QStringLiteral("/srv/work/"));
    QCOMPARE(s.workFolderWarn, false);
    QCOMPARE(s.systemApiUrl, QStringLiteral("http://127.0.0.1:9/v1/api/"));
    QCOMPARE(s.gitSys, QStringLiteral("Gitea"));
    // The dashboard URL is kept as written; only the API URL gets a final slash.
    QCOMPARE(s.dashboardUrl, QStringLiteral("http://127.0.0.1:9/dashboard.html"));
    QCOMPARE(s.browserPath, QStringLiteral("any"));
    QCOMPARE(s.infoHtml, QStringLiteral("/srv/info.html"));
    QCOMPARE(s.autoReadNotes, false);
    QCOMPARE(s.lockOnLaunch, true);
    QCOMPARE(s.greeting, false);
    QCOMPARE(s.greetMessage, QStringLiteral("Welcome back"));
    QCOMPARE(s.helpSite, QStringLiteral("http://127.0.0.1:9/wiki/"));
    QCOMPARE(s.saasHelpSite, QStringLiteral("http://127.0.0.1:9/saas/"));
    QCOMPARE(s.launchOnlyExe, false);
    QCOMPARE(s.pauseCapture, true);
    QCOMPARE(s.countRepo, false);
    QCOMPARE(s.showHints, true);
    QCOMPARE(s.showStatusHints, true);
    QCOMPARE(s.showFloatingHints, true);
}

// Greeting defaults to true, LockOnLaunch to false: each value is tried against both defaults.
void TestSettings::booleanRule_data()
{
    QTest::addColumn<QString>("line"); // empty: the key is missing
    QTest::addColumn<bool>("greeting");
    QTest::addColumn<bool>("lockOnLaunch");

    // A value counts as true when, after leading blanks, it starts with the digit 1, so "10" is
    // true while "true", "yes" and "-1" are false.
    QTest::newRow("1") << "=1" << true << true;
    QTest::newRow("10 begins with 1") << "=10" << true << true;
    QTest::newRow("1 after blanks") << "=   1" << true << true;
    QTest::newRow("0") << "=0" << false << false;
    QTest::newRow("true is false") << "=true" << false << false;
    QTest::newRow("yes is false") << "=yes" << false << false;
    QTest::newRow("-1 is false") << "=-1" << false << false;
    // An empty value is read like a missing key, so each key keeps its own default: true for
    // Greeting, false for LockOnLaunch.
    QTest::newRow("empty value: default") << "=" << true << false;
    QTest::newRow("missing key: default") << "" << true << false;
}

void TestSettings::booleanRule()
{
    QFETCH(QString, line);
    QFETCH(bool, greeting);
    QFETCH(bool, lockOnLaunch);
    // With an empty row value no key is written, leaving [System] empty.
    QString text = QStringLiteral("[System]\n");
    if (!line.isEmpty())
        text += QStringLiteral("Greeting") + line + QStringLiteral("\nLockOnLaunch") + line + QLatin1Char('\n');
    const SettingsValues s = readSettings(IniFile::fromText(text), kExeDir);
    QCOMPARE(s.greeting, greeting);
    QCOMPARE(s.lockOnLaunch, lockOnLaunch);
}

void TestSettings::reader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "<missing>" when the lookup finds nothing

    // value() returns an optional, and this sentinel keeps "not found" apart from a present empty
    // value, as the last row shows.
    const QString missing = QStringLiteral("<missing>");
    QTest::newRow("names without regard to case") << "[system]\ntrlanguage=en" << "System" << "TrLanguage" << "en";
    QTest::newRow("value keeps its case") << "[System]\nGitSys=GitEa" << "SYSTEM" << "gitsys" << "GitEa";
    QTest::newRow("blanks around names and =") << "  [ System ]  \n  GitSys  =  Gitea  " << "System" << "GitSys"
                                               << "Gitea";
    // Duplicate keys match without regard to case, and the earlier line is kept.
    QTest::newRow("first occurrence wins") << "[System]\nGitSys=first\nGITSYS=second" << "System" << "GitSys"
                                           << "first";
    // A section that is opened again adds its keys to the first one, even when the case of its
    // name differs.
    QTest::newRow("repeated section merges") << "[System]\nA=1\n[Work]\nB=2\n[system]\nC=3" << "System" << "C"
                                             << "3";
    QTest::newRow("repeated section keeps first value") << "[System]\nA=1\n[Work]\n[System]\nA=2" << "System"
                                                        << "A" << "1";
    // Values get no quoting, escaping or inline comments: commas, semicolons, "#", backslashes and
    // quotes are kept as they are.
    QTest::newRow("value verbatim") << "[System]\nGreetMessage=Hello, world; see C:\\new \"x\" #1"
                                    << "System" << "GreetMessage" << "Hello, world; see C:\\new \"x\" #1";
    QTest::newRow("second = belongs to the value") << "[System]\nA=b=c" << "System" << "A" << "b=c";
    // Comment lines are dropped, so even a lookup with the comment sign as part of the key finds
    // nothing.
    QTest::newRow("; comment line") << "[System]\n;GitSys=Gitea" << "System" << ";GitSys" << missing;
    QTest::newRow("# comment line") << "[System]\n#GitSys=Gitea" << "System" << "#GitSys" << missing;
    QTest::newRow("indented comment line") << "[System]\n  ; A=1" << "System" << "; A" << missing;
    QTest::newRow("key of another section") << "[Work]\nGitSys=Gitea" << "System" << "GitSys" << missing;
    // Keys before the first header belong to no section and are never found.
    QTest::newRow("key before any section") << "GitSys=Gitea\n[System]" << "System" << "GitSys" << missing;
    QTest::newRow("line without =") << "[System]\nGitSys" << "System" << "GitSys" << missing;
    // CRLF and bare CR are both line ends, so no value keeps a trailing CR.
    QTest::newRow("CRLF lines") << "[System]\r\nA=1\r\nB=2\r\n" << "System" << "A" << "1";
    QTest::newRow("CR lines") << "[System]\rA=1\rB=2\r" << "System" << "B" << "2";
    QTest::newRow("empty value is present") << "[System]\nGreetMessage=" << "System" << "GreetMessage" << "";
}

void TestSettings::reader()
{
    QFETCH(QString, text);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // value_or turns a failed lookup into the sentinel, so one QCOMPARE covers both found and
    // missing rows.
    const std::optional<QString> value = IniFile::fromText(text).value(section, key);
    QCOMPARE(value.value_or(QStringLiteral("<missing>")), expected);
}

// A settings file saved by Notepad starts with a BOM; its first section must still be found.
void TestSettings::byteOrderMarkIsIgnored()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file is written as raw bytes, so the non-ASCII greeting must come back unchanged through
    // load.
    const IniFile ini = loadBytes(dir, "\xEF\xBB\xBF[System]\r\nTrLanguage=en\r\nGreetMessage=Grüße\r\n");
    QCOMPARE(readTrLanguage(ini), QStringLiteral("en"));
    // An empty default is passed, so a match of "" would also mean the key was not found.
    QCOMPARE(ini.readString(QStringLiteral("System"), QStringLiteral("GreetMessage"), {}), QStringLiteral("Grüße"));
}

void TestSettings::apiUrlGetsFinalSlash_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ends in /api") << "http://127.0.0.1:8080/v1/api" << "http://127.0.0.1:8080/v1/api/";
    // A URL that already ends in "/" is left as it is, so at most one slash is added.
    QTest::newRow("ends in /") << "http://127.0.0.1:8080/v1/api/" << "http://127.0.0.1:8080/v1/api/";
}

void TestSettings::apiUrlGetsFinalSlash()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    const SettingsValues s =
        readSettings(IniFile::fromText(QStringLiteral("[System]\nSystemAPIurl=") + value + QLatin1Char('\n')), kExeDir);
    QCOMPARE(s.systemApiUrl, expected);
}

void TestSettings::workFolderIsExpanded_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected"); // "<cwd>" and "<parent>" stand for the current folder and its parent

    QTest::newRow("absolute") << "/srv/work" << "/srv/work/";
    QTest::newRow("absolute with final /") << "/srv/work/" << "/srv/work/";
    QTest::newRow("dot segments cleaned") << "/srv/./a/../work" << "/srv/work/";
    QTest::newRow("relative") << "data" << "<cwd>/data/";
    QTest::newRow("relative to the parent") << "../data" << "<parent>/data/";
    // "\" is a legal name character here: never read as a separator.
    QTest::newRow("backslash kept") << "..\\data" << "<cwd>/..\\data/";
    // An empty value falls back to kExeDir + "data/".
    QTest::newRow("empty value: default") << "" << "/opt/duv/data/";
}

void TestSettings::workFolderIsExpanded()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A subfolder is used as the current folder so that "<parent>" is the temporary folder.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("cwd")));
    CurrentFolderGuard guard;
    QVERIFY(QDir::setCurrent(dir.filePath(QStringLiteral("cwd"))));
    // The folder is read back from the process instead of reusing the path given to setCurrent,
    // because that is the form the expansion sees.
    const QString cwd = QDir::currentPath();
    // QFileInfo(cwd).path() gives the parent, e.g. cwd "/tmp/t/cwd" turns "<parent>/data/" into
    // "/tmp/t/data/".
    expected.replace(QStringLiteral("<cwd>"), cwd).replace(QStringLiteral("<parent>"), QFileInfo(cwd).path());

    const SettingsValues s =
        readSettings(IniFile::fromText(QStringLiteral("[Work]\nWorkFolderRoot=") + value + QLatin1Char('\n')), kExeDir);
    QCOMPARE(s.workFolderRoot, expected);
    // Expanding a result again must change nothing, so code that expands a folder twice still gets
    // the same path.
    QCOMPARE(expandWorkFolder(s.workFolderRoot), s.workFolderRoot); // a second expansion changes nothing
}

// The sample settings the install ships document each setting with its default in a commented
// line ("; Key=value"). Uncommenting one must change nothing, and the key must be one the client
// reads: another value for it changes the settings.
void TestSettings::sampleShowsTheDefaults()
{
    QFile sample(QStringLiteral(DUV_SAMPLE_INI));
    // Text mode turns CRLF into "\n", so the split below and the "$" anchors never see a CR.
    QVERIFY2(sample.open(QIODevice::ReadOnly | QIODevice::Text), DUV_SAMPLE_INI);
    const QString text = QString::fromUtf8(sample.readAll());
    const SettingsValues defaults = readSettings(IniFile(), kExeDir);
    // Only a bare word in brackets counts as a header; a commented entry must be exactly ";
    // Key=value".
    static const QRegularExpression section(QStringLiteral("^\\[(\\w+)\\]$"));
    static const QRegularExpression commented(QStringLiteral("^; (\\w+)=(.*)$"));
    QString current;
    QStringList documented;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // current holds the latest header, so each documented key is tried in the section it is
        // listed under.
        if (const QRegularExpressionMatch name = section.match(line); name.hasMatch()) {
            current = name.captured(1);
            continue;
        }
        const QRegularExpressionMatch entry = commented.match(line);
        if (!entry.hasMatch())
            continue;
        const QString key = entry.captured(1);
        QString value = entry.captured(2);
        // E.g. "<program folder>/defaultOffice.html" becomes "/opt/duv/defaultOffice.html", the
        // default built from kExeDir.
        value.replace(QStringLiteral("<program folder>/"), kExeDir);
        documented.append(key);
        // Each check reads a file holding only that one key, so any difference from the defaults
        // comes from it alone.
        const auto read = [&](const QString& v) {
            return readSettings(IniFile::fromText(QLatin1Char('[') + current + QStringLiteral("]\n") + key + QLatin1Char('=') + v),
                                kExeDir);
        };
        QVERIFY2(read(value) == defaults, qPrintable(QStringLiteral("[%1] %2=%3 is not the default").arg(current, key, value)));
        // 0 and 1 are swapped instead of appending "x", because under the boolean rule "1x" still
        // reads as true and would look unread.
        const QString other = value == QLatin1String("0") ? QStringLiteral("1")
            : value == QLatin1String("1")                 ? QStringLiteral("0")
                                                          : value + QStringLiteral("x");
        QVERIFY2(!(read(other) == defaults), qPrintable(QStringLiteral("[%1] %2 is not a setting the client reads").arg(current, key)));
    }
    // It speaks of this system's programs.
    for (const char* word : {".exe", "explorer", "cmd"})
        QVERIFY2(!text.contains(QLatin1String(word), Qt::CaseInsensitive), word);
    // The deployment's addresses are among them.
    for (const char* key : {"SystemAPIurl", "Dashboardurl", "HelpSite", "SaaSHelpSite"})
        QVERIFY2(documented.contains(QLatin1String(key)), key);
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application; the moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
