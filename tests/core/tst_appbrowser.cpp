// The app-mode browser: the hand-off URL, finding a browser, starting it with its arguments (and
// never the password), ending it at exit, and one run with Debian's Chromium against a local
// stand-in for the dashboard.
#include "core/AppBrowserLauncher.h"
#include "core/AppErrors.h"
#include "core/BrowserLocator.h"
#include "core/BrowserProfile.h"
#include "core/HandoffUrl.h"
#include "core/LocalHttpServer.h"
#include "core/window/LocalServer.h"
#include "core/window/TForm1.h"
#include "core/Translations.h"
#include "platform/AppControl.h"
#include "platform/Clock.h"
#include "tests/support/FakeService.h"
#include "tests/support/RawHttp.h"
#include "tests/support/RecordingDesktop.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShippedEnglish.h"
#include "tests/support/TempInstall.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

// Writes its arguments one a line to "<script>.<pid>.args" (renamed into place, so a reader never
// sees it half written), notes a TERM in "<script>.<pid>.term", and otherwise waits. Once the
// arguments are written, a TERM is sure to be noted.
const QByteArray fakeBrowser = "#!/bin/sh\n"
                               "trap 'echo TERM > \"$0.$$.term\"; [ -n \"$child\" ] && kill $child; exit 0' TERM\n"
                               "printf '%s\\n' \"$@\" > \"$0.$$.part\" && mv \"$0.$$.part\" \"$0.$$.args\"\n"
                               "sleep 30 &\n"
                               "child=$!\n"
                               "wait\n";

// Makes the parent folders first, so a path deep below the test folder can be written in one call.
// Any short write counts as failure. Permissions are set after closing, giving 0600 for plain
// files and 0711 for executable ones; the execute bits are what let the shell scripts here be
// started directly as a browser.
bool writeFile(const QString& path, const QByteArray& content, bool executable)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable)
        mode |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    return file.setPermissions(mode);
}

// Gives an empty string both for an empty file and for one that cannot be opened. Callers here
// only look for text inside the result, so the two cases act alike.
QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The argument files the fake browser wrote beside `script`, by process id.
QMap<qint64, QStringList> recordedArguments(const QString& script)
{
    // Keyed by the pid taken from the second-to-last dot-separated part of each name:
    // "fakebrowser.4321.args" gives 4321. A QMap keeps its keys sorted, so keys() comes back in
    // ascending pid order.
    QMap<qint64, QStringList> result;
    const QFileInfo info(script);
    // Only finished ".args" files match, never the ".part" file the script writes first, so every
    // file read here is complete.
    const QStringList files = QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".*.args")});
    for (const QString& name : files) {
        const qint64 pid = name.section(QLatin1Char('.'), -2, -2).toLongLong();
        QStringList lines = readFile(info.absolutePath() + QLatin1Char('/') + name).split(QLatin1Char('\n'));
        // The script ends each argument with a newline, so split leaves one empty last entry,
        // which is dropped here.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        result.insert(pid, lines);
    }
    return result;
}

bool processAlive(qint64 pid)
{
    // Signal 0 sends nothing; kill only checks that the process exists and may be signalled. Zero
    // and negative ids are refused up front, since kill would treat them as process groups.
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// The one-time local address behind the forwarding file that `page` (a file URL) names; empty
// when there is no such file.
QString forwardedAddress(const QString& page)
{
    const QUrl url(page);
    // Anything but a file URL, such as an http address, gives an empty result without reading a
    // file.
    if (!url.isLocalFile())
        return {};
    // Captures the loopback address with the 64 lowercase hex characters after "/handoff/",
    // exactly as it sits inside the page's location.replace call; only the first match counts.
    const QRegularExpression address(QStringLiteral("location\\.replace\\(\"(http://127\\.0\\.0\\.1:\\d+/handoff/[0-9a-f]{64})\"\\)"));
    return address.match(readFile(url.toLocalFile())).captured(1);
}

RawResponse fetch(quint16 port, const QString& address)
{
    // Only the path of the address goes into the GET request to the given port; the call blocks
    // until RawHttp::wait hands back the answer.
    std::future<RawResponse> pending = RawHttp::start(port, RawHttp::request("GET", QUrl(address).path().toLatin1(), port));
    return RawHttp::wait(pending);
}

QString b64(const QString& text)
{
    // Encodes the UTF-8 bytes of the text; base64 output is plain ASCII, hence fromLatin1.
    return QString::fromLatin1(text.toUtf8().toBase64());
}

} // namespace

// Each slot runs between init and cleanup, so every test gets its own temporary folder, script,
// local server and a browser locator that sees none of the machine's browsers. Slots ending in
// "_data" feed rows to the slot of the same name.
class TestAppBrowser : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void handoffUrl_data();
    void handoffUrl();
    void randomString();
    void discovery_data();
    void discovery();

    void launchPassesExactArgumentsAndNoPassword();
    void reloginEndsOnlyTheNewestBrowser();
    void browserThatEndsAtOnceIsForgotten();
    void blockedProfileFolderSkipsTheBrowser();
    void profilePreparedBeforeTheBrowserStarts_data();
    void profilePreparedBeforeTheBrowserStarts();
    void profileThatCannotBePreparedSkipsTheBrowser();
    void sessionFilesGoWhenTheBrowserEnds();
    void noBrowserEndsTheProgram();
    void defaultBrowserOpensTheHandoffAddress();
    void failedStartIsReported_data();
    void failedStartIsReported();
    void handoffAddressIsNeverOnACommandLine();
    void unwritableForwardingFileIsTold();
    void forwardingFileStaysPrivateAndShortLived();

    void mainWindowLaunchesAndEndsTheBrowser();
    void mainWindowClosesWhenNoBrowserExists();

    void chromiumReachesTheDashboard_data();
    void chromiumReachesTheDashboard();

private:
    // The launcher's callbacks count into raised_ and endRequests_ and its hand-off goes to
    // server_; its lambdas hold this, so a launcher is only meant to be used inside one test slot.
    [[nodiscard]] AppBrowserLauncher launcher(const QString& setting);

    // Installed as the platform clock in init; tests read its recorded sleeps and set its current
    // time instead of waiting.
    TestClock clock_;
    // Owns the test folder; resetting it in cleanup deletes the scripts' .args and .term files
    // along with it.
    std::unique_ptr<QTemporaryDir> temp_;
    QString dir_; // ends with "/"
    // The script started as the browser; the files it writes are named after this path plus a pid.
    QString script_;
    // Collects the program's messages; tests compare messages() with the expected texts.
    std::unique_ptr<InstalledDialogs> dialogs_;
    std::unique_ptr<ShippedEnglish> english_;
    // The server hand-offs are registered with; some tests stop and restart it to see what becomes
    // of forwarding files.
    std::unique_ptr<LocalHttpServer> server_;
    // Pids a test leaves running while it checks them; cleanup kills each with SIGKILL, so a
    // failed check does not leave a script sleeping for its 30 seconds.
    QList<qint64> leftRunning_;
    // How many times a launcher called bringToFront.
    int raised_ = 0;
    // How many times a launcher asked to end the program.
    int endRequests_ = 0;
};

void TestAppBrowser::init()
{
    // Reset before anything else so no state of an earlier test carries in; cleanup resets it
    // again at the end.
    platform::AppControl::reset();
    platform::installClock(&clock_);
    clock_.sleeps.clear();
    // A fresh folder per test keeps argument and TERM files of different tests apart, since
    // recordedArguments reads every matching file beside the script.
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
    dir_ = temp_->path() + QLatin1Char('/');
    script_ = dir_ + QStringLiteral("fakebrowser");
    QVERIFY(writeFile(script_, fakeBrowser, true));
    // The launcher's exeDir; the profile folder "browserinstance" is made below it.
    QVERIFY(QDir().mkpath(dir_ + QStringLiteral("exe")));
    dialogs_ = std::make_unique<InstalledDialogs>();
    english_ = std::make_unique<ShippedEnglish>();
    QVERIFY(english_->loaded());
    server_ = std::make_unique<LocalHttpServer>();
    // Every hand-off needs a running server; failedStartIsReported stops it on purpose.
    QVERIFY(server_->start(0));
    // Nothing of this machine's own browsers.
    browserLocator() = BrowserLocator();
    // The "nobin" and "noroot" folders are never created, so a lookup with an empty setting finds
    // nothing unless a test points the locator elsewhere.
    browserLocator().setSearchPath({dir_ + QStringLiteral("nobin")});
    browserLocator().setInstallRoot(dir_ + QStringLiteral("noroot"));
    // Counters are zeroed here, so each test starts from 0 even after a failed one.
    raised_ = 0;
    endRequests_ = 0;
}

void TestAppBrowser::cleanup()
{
    // Only after a failure: a fake browser left running is ended without leaving files behind.
    for (const qint64 pid : std::as_const(leftRunning_))
        ::kill(pid_t(pid), SIGKILL);
    leftRunning_.clear();
    // The locator is global, so it is put back to its default before the next test or test class
    // uses it.
    browserLocator() = BrowserLocator();
    server_.reset();
    dialogs_.reset();
    english_.reset();
    temp_.reset();
    platform::installClock(nullptr);
    platform::AppControl::reset();
}

AppBrowserLauncher TestAppBrowser::launcher(const QString& setting)
{
    AppBrowserLauncher result;
    // The trailing slash matters: the tests expect the profile at exeDir plus "browserinstance"
    // with nothing in between.
    result.exeDir = dir_ + QStringLiteral("exe/");
    result.browserPathSetting = setting;
    // Each launch registers its URL with the test's server and gets the forwarding file back;
    // noBrowserEndsTheProgram swaps this out to count calls.
    result.handoff = [this](const QString& url) { return server_->registerHandoffFile(url); };
    result.endProgram = [this] { ++endRequests_; };
    result.bringToFront = [this] { ++raised_; };
    return result;
}

void TestAppBrowser::handoffUrl_data()
{
    // The last two columns are the expected first and third comma-separated parts of the URL
    // fragment for that identity and password.
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("identityPart");
    QTest::addColumn<QString>("passwordPart");

    QTest::newRow("plain") << "ann@example.com" << "s3cret!" << "YW5uQGV4YW1wbGUuY29t" << "czNjcmV0IQ==";
    // An empty password gives an empty third part, so the URL ends with a comma, as checked below.
    QTest::newRow("empty password") << "ann" << "" << "YW5u" << "";
    QTest::newRow("empty identity") << "" << "pw" << "" << "cHc=";
    QTest::newRow("non-ASCII as UTF-8") << QStringLiteral("J\u00f6rg") << QStringLiteral("\u20ac") << "SsO2cmc="
                                        << "4oKs";
}

void TestAppBrowser::handoffUrl()
{
    QFETCH(QString, identity);
    QFETCH(QString, password);
    QFETCH(QString, identityPart);
    QFETCH(QString, passwordPart);

    // A fixed seed makes the random middle part repeatable for this call; the plain
    // buildHandoffUrl further down uses its own generator.
    QRandomGenerator seeded(7);
    const QString dashboard = QStringLiteral("https://app.test/dashboard.html");
    const QString url = handoffUrlWith(seeded, dashboard, identity, password);
    QVERIFY(url.startsWith(dashboard + QLatin1Char('#')));
    // Splitting on commas works because base64 text never holds a comma, so exactly three parts
    // mean identity, random text and password.
    const QStringList parts = url.mid(dashboard.size() + 1).split(QLatin1Char(','));
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts[0], identityPart);
    QCOMPARE(parts[2], passwordPart);
    // 500 random bytes encode to 668 base64 characters: 500 / 3 rounds up to 167 groups of four,
    // 167 × 4 = 668, with one padding character in the last group since 500 = 166 × 3 + 2.
    QCOMPARE(parts[1].size(), 668);
    // With AbortOnBase64DecodingErrors any non-base64 character yields an empty array, which then
    // fails the size check of 500.
    const QByteArray random = QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QCOMPARE(random.size(), 500);
    for (const char c : random)
        QVERIFY(std::strchr(randomAlphabet, c) != nullptr);
    if (password.isEmpty())
        QVERIFY(url.endsWith(QLatin1Char(',')));

    // Fresh random text every time.
    const QString again = buildHandoffUrl(dashboard, identity, password);
    // section(',', 1, 1) picks the middle part, so only the random text of the two URLs is
    // compared.
    QVERIFY(again.section(QLatin1Char(','), 1, 1) != parts[1]);
}

void TestAppBrowser::randomString()
{
    QRandomGenerator seeded(11);
    // Zero and negative lengths both give an empty string rather than failing.
    QCOMPARE(makeRandomString(0, seeded), QString());
    QCOMPARE(makeRandomString(-4, seeded), QString());
    const QString many = makeRandomString(20000, seeded);
    QCOMPARE(many.size(), 20000);
    // Every one of the 62 characters can come up, and nothing else does.
    QSet<QChar> seen(many.cbegin(), many.cend());
    // Exactly 62 distinct characters that include every one of randomAlphabet's leave no room for
    // any other character, as long as the alphabet holds 62 distinct ones.
    QCOMPARE(seen.size(), 62);
    for (const char c : std::string_view(randomAlphabet))
        QVERIFY(seen.contains(QLatin1Char(c)));
}

void TestAppBrowser::discovery_data()
{
    QTest::addColumn<QString>("setting"); // "${T}" is the test's folder
    QTest::addColumn<QStringList>("executables"); // below ${T}: "bin/..." is on the search path, "root/..." an install path
    QTest::addColumn<QStringList>("plainFiles");  // not executable
    QTest::addColumn<QString>("expected");

    // The setting's file wins although it is a plain file here, without execute bits, and an
    // executable browser sits on the search path.
    QTest::newRow("setting names a file") << "${T}custom/browser" << QStringList{"bin/google-chrome"}
                                          << QStringList{"custom/browser"} << "${T}custom/browser";
    // "any" comes back unchanged, as the word itself and not as a path.
    QTest::newRow("setting any") << "any" << QStringList{"bin/google-chrome"} << QStringList{} << "any";
    // A setting that names nothing, or a folder, falls back to the normal search.
    QTest::newRow("setting names nothing") << "${T}missing/browser" << QStringList{"bin/google-chrome"} << QStringList{}
                                           << "${T}bin/google-chrome";
    QTest::newRow("setting names a folder") << "${T}bin" << QStringList{"bin/google-chrome"} << QStringList{}
                                            << "${T}bin/google-chrome";
    // Matching of "any" is case-sensitive: "Any" is treated like any other path that names
    // nothing.
    QTest::newRow("Any is not any") << "Any" << QStringList{"bin/chromium"} << QStringList{} << "${T}bin/chromium";
    // The rows below pin the search order in pairs: the expected browser is found even when the
    // other candidate is present, whatever their order in the list.
    QTest::newRow("Chrome stable first") << "" << QStringList{"bin/google-chrome", "bin/google-chrome-stable"}
                                         << QStringList{} << "${T}bin/google-chrome-stable";
    QTest::newRow("Chrome install path") << "" << QStringList{"root/opt/google/chrome/chrome", "bin/chromium"}
                                         << QStringList{} << "${T}root/opt/google/chrome/chrome";
    QTest::newRow("Chrome before Chromium") << "" << QStringList{"bin/chromium", "bin/google-chrome"} << QStringList{}
                                            << "${T}bin/google-chrome";
    QTest::newRow("Chromium") << "" << QStringList{"bin/chromium"} << QStringList{} << "${T}bin/chromium";
    QTest::newRow("Chromium by its other name") << "" << QStringList{"bin/chromium-browser"} << QStringList{}
                                                << "${T}bin/chromium-browser";
    QTest::newRow("Chromium before Brave") << "" << QStringList{"bin/brave-browser", "bin/chromium"} << QStringList{}
                                           << "${T}bin/chromium";
    QTest::newRow("Brave") << "" << QStringList{"bin/brave-browser"} << QStringList{} << "${T}bin/brave-browser";
    QTest::newRow("Brave install path") << "" << QStringList{"root/opt/brave.com/brave/brave"} << QStringList{}
                                        << "${T}root/opt/brave.com/brave/brave";
    QTest::newRow("Brave before Edge") << "" << QStringList{"bin/microsoft-edge", "bin/brave"} << QStringList{}
                                       << "${T}bin/brave";
    QTest::newRow("Edge") << "" << QStringList{"bin/microsoft-edge"} << QStringList{} << "${T}bin/microsoft-edge";
    QTest::newRow("Edge install path") << "" << QStringList{"root/opt/microsoft/msedge/msedge"} << QStringList{}
                                       << "${T}root/opt/microsoft/msedge/msedge";
    // Files without execute bits are passed over, both on the search path and under the install
    // root.
    QTest::newRow("not executable") << "" << QStringList{} << QStringList{"bin/google-chrome", "root/opt/google/chrome/chrome"}
                                    << "";
    QTest::newRow("nothing") << "" << QStringList{} << QStringList{} << "";
}

void TestAppBrowser::discovery()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, executables);
    QFETCH(QStringList, plainFiles);
    QFETCH(QString, expected);

    // A folder of its own per row, apart from dir_, so init's locator settings play no part.
    QTemporaryDir folder;
    const QString t = folder.path() + QLatin1Char('/');
    QVERIFY(QDir().mkpath(t + QStringLiteral("bin")));
    for (const QString& file : std::as_const(executables))
        QVERIFY(writeFile(t + file, "#!/bin/sh\n", true));
    for (const QString& file : std::as_const(plainFiles))
        QVERIFY(writeFile(t + file, "#!/bin/sh\n", false));

    BrowserLocator locator;
    // The "empty" folder is never created, so the search also has to step past a missing folder
    // before reaching bin.
    locator.setSearchPath({t + QStringLiteral("empty"), t + QStringLiteral("bin")});
    locator.setInstallRoot(t + QStringLiteral("root"));
    // QString::replace changes setting and expected in place, so the PATH check below already uses
    // the substituted values.
    QCOMPARE(locator.find(setting.replace(QStringLiteral("${T}"), t)), expected.replace(QStringLiteral("${T}"), t));

    // The default locator searches PATH.
    ScopedEnvironment env;
    env.set("PATH", t + QStringLiteral("bin"));
    // No setSearchPath here, so the folders come from PATH alone, which is set just above to bin
    // only.
    BrowserLocator fromPath;
    fromPath.setInstallRoot(t + QStringLiteral("root"));
    QCOMPARE(fromPath.find(setting), expected);
}

void TestAppBrowser::launchPassesExactArgumentsAndNoPassword()
{
    const QString dashboard = QStringLiteral("https://app.test/dashboard.html");
    // The password is chosen so both its raw text and its base64 form can be looked for in the
    // arguments.
    const QString url = buildHandoffUrl(dashboard, QStringLiteral("ann"), QStringLiteral("s3cret!"));
    QProcess* process = nullptr;
    // launch writes the new process into the pointer it is given.
    QVERIFY(launcher(script_).launch(url, process));
    QVERIFY(process);
    QCOMPARE(process->state(), QProcess::Running);
    // The script writes its arguments on its own time; QTRY_COMPARE polls until the one .args file
    // appears.
    QTRY_COMPARE(recordedArguments(script_).size(), 1);

    const QStringList args = recordedArguments(script_).first();
    QCOMPARE(args.size(), 3);
    // The first argument opens a local forwarding file, not the dashboard address.
    QVERIFY2(args[0].startsWith(QLatin1String("--app=file:///")), qPrintable(args[0]));
    QCOMPARE(args[1], QStringLiteral("--user-data-dir=") + dir_ + QStringLiteral("exe/browserinstance"));
    QCOMPARE(args[2], QStringLiteral("--start-maximized"));
    // Neither the password, raw or encoded, nor the dashboard address, nor a quote character may
    // reach the command line; the URL lives only in the forwarding file.
    for (const QString& arg : args) {
        QVERIFY(!arg.contains(b64(QStringLiteral("s3cret!"))));
        QVERIFY(!arg.contains(QLatin1String("s3cret")));
        QVERIFY(!arg.contains(dashboard));
        QVERIFY(!arg.contains(QLatin1Char('"')));
    }
    QVERIFY(QFileInfo(dir_ + QStringLiteral("exe/browserinstance")).isDir());
    // The launcher asks the installed clock for exactly one sleep of 700 and calls bringToFront
    // twice.
    QCOMPARE(clock_.sleeps, QList<int>{700});
    QCOMPARE(raised_, 2);

    // The browser's first request gets the dashboard URL with the whole fragment, once.
    const QString address = forwardedAddress(args[0].mid(6));
    QVERIFY(address.startsWith(server_->baseUrl()));
    const RawResponse page = fetch(server_->port(), address);
    QCOMPARE(page.status, 200);
    // The served page redirects to the whole original URL, fragment included.
    QVERIFY(page.body.contains("location.replace(\"" + url.toUtf8() + "\")"));
    // A second fetch of the same address gets 404: each hand-off address works once.
    QCOMPARE(fetch(server_->port(), address).status, 404);

    // The pid is read before terminateBrowser clears the pointer.
    const qint64 pid = process->processId();
    // Ends the process and sets the pointer to nullptr; the script's TERM trap then writes the
    // .term file.
    terminateBrowser(process);
    QCOMPARE(process, nullptr);
    QTRY_VERIFY(QFile::exists(script_ + QStringLiteral(".%1.term").arg(pid)));
    terminateBrowser(process); // nothing left to end
    QCOMPARE(process, nullptr);
}

void TestAppBrowser::reloginEndsOnlyTheNewestBrowser()
{
    QProcess* process = nullptr;
    AppBrowserLauncher launch = launcher(script_);
    // The same launcher launches twice; the second launch overwrites process, so only the newest
    // process stays held.
    QVERIFY(launch.launch(QStringLiteral("https://app.test/#a,b,c"), process));
    const qint64 firstPid = process->processId();
    // Recorded so cleanup kills it if a check below fails.
    leftRunning_.append(firstPid);
    QVERIFY(launch.launch(QStringLiteral("https://app.test/#d,e,f"), process));
    const qint64 secondPid = process->processId();
    QVERIFY(secondPid != firstPid);
    // QMap keys come sorted, hence the two pids ordered with qMin and qMax.
    QTRY_COMPARE(recordedArguments(script_).keys(), (QList<qint64>{qMin(firstPid, secondPid), qMax(firstPid, secondPid)}));
    // Both with the same profile folder.
    QCOMPARE(recordedArguments(script_).value(firstPid).at(1), recordedArguments(script_).value(secondPid).at(1));

    // Ends only the process the pointer holds, which is the second one.
    terminateBrowser(process);
    QTRY_VERIFY(QFile::exists(script_ + QStringLiteral(".%1.term").arg(secondPid)));
    QVERIFY(!QFile::exists(script_ + QStringLiteral(".%1.term").arg(firstPid)));
    // The first browser is still alive: a new login does not end it.
    QVERIFY(processAlive(firstPid));

    ::kill(pid_t(firstPid), SIGTERM);
    QTRY_VERIFY(QFile::exists(script_ + QStringLiteral(".%1.term").arg(firstPid)));
    leftRunning_.clear();
}

void TestAppBrowser::browserThatEndsAtOnceIsForgotten()
{
    // A browser whose profile is open in an earlier window hands the address over and ends.
    const QString quick = dir_ + QStringLiteral("quickbrowser");
    // Exits at once without writing arguments.
    QVERIFY(writeFile(quick, "#!/bin/sh\nexit 0\n", true));
    QProcess* process = nullptr;
    QVERIFY(launcher(quick).launch(QStringLiteral("https://app.test/#a,b,c"), process));
    QVERIFY(process);
    // Polls until the process is seen to have finished.
    QTRY_COMPARE(process->state(), QProcess::NotRunning);
    // On a finished process terminateBrowser still clears the pointer.
    terminateBrowser(process);
    QCOMPARE(process, nullptr);
}

void TestAppBrowser::blockedProfileFolderSkipsTheBrowser()
{
    const QString profile = dir_ + QStringLiteral("exe/browserinstance");
    // A plain file where the profile folder belongs makes that folder impossible to create.
    QVERIFY(writeFile(profile, "a file, not a folder", false));
    QProcess* process = nullptr;
    // launch still returns true, since the login goes on without a browser; a message names the
    // profile path and nothing asks the program to end.
    QVERIFY(launcher(script_).launch(QStringLiteral("https://app.test/#a,b,c"), process));
    QCOMPARE(process, nullptr);
    QCOMPARE(dialogs_->messages(), QStringList{trFmt(QStringLiteral("msg019"), {profile})});
    QVERIFY(recordedArguments(script_).isEmpty());
    QCOMPARE(endRequests_, 0);
}

void TestAppBrowser::profilePreparedBeforeTheBrowserStarts_data()
{
    QTest::addColumn<QByteArray>("before"); // the Preferences there before; null: none
    QTest::addColumn<QByteArray>("kept");   // what must stay of them, as JSON
    QTest::addColumn<bool>("historyGoes");  // the history of earlier runs is removed
    QTest::addColumn<bool>("setAside");     // the old file is kept as Preferences.bad

    // With no Preferences at all, the prepared file holds only the history setting, so nothing
    // else is kept.
    QTest::newRow("first start") << QByteArray() << QByteArray("{}") << true << false;
    // The browser's own keys, escaped text and a number beyond 32 bits must come through
    // unchanged.
    QTest::newRow("the browser's own preferences")
        << QByteArray(R"({"intl":{"accept_languages":"de-CH"},"profile":{"name":"J\u00f6rg \"x\""},"n":12345678901234})")
        << QByteArray(R"({"intl":{"accept_languages":"de-CH"},"profile":{"name":"J\u00f6rg \"x\""},"n":12345678901234})") << true
        << false;
    // Only saving_disabled is overwritten; other keys of the history object stay.
    QTest::newRow("other history settings stay")
        << QByteArray(R"({"history":{"saving_disabled":false,"deleting_enabled":true}})")
        << QByteArray(R"({"history":{"deleting_enabled":true}})") << true << false;
    // When saving is already disabled, earlier history is left where it is.
    QTest::newRow("set already: nothing is removed") << QByteArray(R"({"history":{"saving_disabled":true}})")
                                                      << QByteArray("{}") << false << false;
    // Unparsable text, a non-object document and an empty file are each set aside as
    // Preferences.bad and replaced.
    QTest::newRow("no JSON object") << QByteArray("{broken") << QByteArray("{}") << true << true;
    QTest::newRow("a JSON array") << QByteArray("[1]") << QByteArray("{}") << true << true;
    QTest::newRow("empty") << QByteArray("") << QByteArray("{}") << true << true;
}

void TestAppBrowser::profilePreparedBeforeTheBrowserStarts()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, kept);
    QFETCH(bool, historyGoes);
    QFETCH(bool, setAside);
    const QString profile = dir_ + QStringLiteral("exe/browserinstance");
    const QString preferences = profile + QStringLiteral("/Default/Preferences");
    const QString history = profile + QStringLiteral("/Default/History");
    // Sessions is made so its removal can be checked; the profile is opened to 0755 so the later
    // 0700 shows the launcher tightened it.
    QVERIFY(QDir().mkpath(profile + QStringLiteral("/Default/Sessions")));
    QCOMPARE(::chmod(QFile::encodeName(profile).constData(), 0755), 0);
    if (!before.isNull())
        QVERIFY(writeFile(preferences, before, false));
    // History, its journal and both session files hold a fragment of the kind a browser saves.
    QVERIFY(writeFile(history, "https://app.test/#YW5u,cmFu,cHc=", false));
    QVERIFY(writeFile(history + QStringLiteral("-journal"), "journal", false));
    QVERIFY(writeFile(profile + QStringLiteral("/Default/Sessions/Apps_1"), "https://app.test/#YW5u,cmFu,cHc=", false));
    QVERIFY(writeFile(profile + QStringLiteral("/Default/Current Session"), "https://app.test/#YW5u,cmFu,cHc=", false));

    // The fake browser notes the preferences it finds at its start.
    const QString browser = dir_ + QStringLiteral("notingbrowser");
    // The script copies Preferences at its start, so ".seen" shows what the launcher prepared
    // before any browser could write to it.
    QVERIFY(writeFile(browser, "#!/bin/sh\ncp \"$(dirname \"$0\")/exe/browserinstance/Default/Preferences\" \"$0.seen\"\n", true));
    QProcess* process = nullptr;
    QVERIFY(launcher(browser).launch(QStringLiteral("https://app.test/#a,b,c"), process));
    QVERIFY(process);
    // The script exits right after copying; waiting for that makes sure the copy is complete.
    QTRY_COMPARE(process->state(), QProcess::NotRunning);
    terminateBrowser(process);
    QVERIFY(dialogs_->messages().isEmpty());

    const QJsonObject seen = QJsonDocument::fromJson(readAll(browser + QStringLiteral(".seen"))).object();
    // saving_disabled must be true in every row.
    QCOMPARE(seen.value(QStringLiteral("history")).toObject().value(QStringLiteral("saving_disabled")), QJsonValue(true));
    // Everything else as it was.
    QJsonObject others = seen;
    // saving_disabled is taken out, and a history object left empty is dropped, so the rest can be
    // compared with the row's expectation.
    QJsonObject historySettings = others.take(QStringLiteral("history")).toObject();
    historySettings.remove(QStringLiteral("saving_disabled"));
    if (!historySettings.isEmpty())
        others.insert(QStringLiteral("history"), historySettings);
    // Both sides are re-serialised compactly, so whitespace and key order in the row do not
    // matter.
    QCOMPARE(QJsonDocument(others).toJson(QJsonDocument::Compact), QJsonDocument::fromJson(kept).toJson(QJsonDocument::Compact));
    // "<missing>" is what is expected when no Preferences.bad should have been made.
    QCOMPARE(readAll(preferences + QStringLiteral(".bad")), setAside ? before : QByteArray("<missing>"));
    // History and journal go together: both stay only in the row where saving was already
    // disabled.
    QCOMPARE(QFile::exists(history), !historyGoes);
    QCOMPARE(QFile::exists(history + QStringLiteral("-journal")), !historyGoes);
    // Session files go in every row.
    QVERIFY(!QFile::exists(profile + QStringLiteral("/Default/Sessions")));
    QVERIFY(!QFile::exists(profile + QStringLiteral("/Default/Current Session")));
    // Profile and Default folders become owner-only (0700), Preferences owner read-write (0600).
    QCOMPARE(modeOf(profile), 0700);
    QCOMPARE(modeOf(profile + QStringLiteral("/Default")), 0700);
    QCOMPARE(modeOf(preferences), 0600);
}

void TestAppBrowser::profileThatCannotBePreparedSkipsTheBrowser()
{
    // A folder where the preferences belong: the browser would start without them.
    const QString preferences = dir_ + QStringLiteral("exe/browserinstance/Default/Preferences");
    // mkpath makes Preferences a folder, so the launcher cannot write the file there.
    QVERIFY(QDir().mkpath(preferences));
    QProcess* process = nullptr;
    QVERIFY(launcher(script_).launch(QStringLiteral("https://app.test/#a,b,c"), process));
    QCOMPARE(process, nullptr);
    // msg019a takes two values: the profile folder and the reason, here the Preferences path
    // followed by ": not a plain file".
    QCOMPARE(dialogs_->messages(), QStringList{trFmt(QStringLiteral("msg019a"), {dir_ + QStringLiteral("exe/browserinstance"),
                                                                                  preferences + QStringLiteral(": not a plain file")})});
    QVERIFY(recordedArguments(script_).isEmpty());
    QCOMPARE(endRequests_, 0);
}

void TestAppBrowser::sessionFilesGoWhenTheBrowserEnds()
{
    // What the browser writes for restoring its windows, with the dashboard's address in it.
    const QString sessions = dir_ + QStringLiteral("exe/browserinstance/Default/Sessions");
    QProcess* process = nullptr;
    QVERIFY(launcher(script_).launch(QStringLiteral("https://app.test/#a,b,c"), process));
    QTRY_COMPARE(recordedArguments(script_).size(), 1);
    // Written after the browser has started, as a browser would.
    QVERIFY(writeFile(sessions + QStringLiteral("/Apps_1"), "https://app.test/#a,b,c", false));
    // Ended by the client.
    terminateBrowser(process);
    // The Sessions folder is already gone when terminateBrowser returns.
    QVERIFY(!QFile::exists(sessions));

    // Ended by the member: the client still holds the process.
    const QString quick = dir_ + QStringLiteral("sessionbrowser");
    // This script writes a session file and exits by itself.
    QVERIFY(writeFile(quick, "#!/bin/sh\nmkdir -p \"$(dirname \"$0\")/exe/browserinstance/Default/Sessions\" && "
                             "echo x > \"$(dirname \"$0\")/exe/browserinstance/Default/Sessions/Apps_2\"\n",
                      true));
    QVERIFY(launcher(quick).launch(QStringLiteral("https://app.test/#a,b,c"), process));
    QTRY_COMPARE(process->state(), QProcess::NotRunning);
    // The folder goes when the process ends on its own, without terminateBrowser; QTRY lets the
    // event loop deliver that end.
    QTRY_VERIFY(!QFile::exists(sessions));
    // Clears the pointer the client still holds.
    terminateBrowser(process);
}

void TestAppBrowser::noBrowserEndsTheProgram()
{
    QProcess* process = nullptr;
    int handoffs = 0;
    // An empty setting with init's locator finds no browser.
    AppBrowserLauncher launch = launcher(QString());
    // The replacement counts calls and returns a path that does not exist, so any use of it would
    // show.
    launch.handoff = [&](const QString&) {
        ++handoffs;
        return HandoffFile{QStringLiteral("/nonexistent/forward.html"), QString(), QString()};
    };
    // launch returns false, shows msg020 once and asks once to end the program.
    QVERIFY(!launch.launch(QStringLiteral("https://app.test/#a,b,c"), process));
    QCOMPARE(process, nullptr);
    QCOMPARE(dialogs_->messages(), QStringList{::tr(QStringLiteral("msg020"))});
    QCOMPARE(endRequests_, 1);
    // No hand-off is registered when there is no browser to open it.
    QCOMPARE(handoffs, 0);
}

void TestAppBrowser::defaultBrowserOpensTheHandoffAddress()
{
    // Its opened list collects what the launcher hands to the desktop to open.
    RecordingDesktop desktop;
    const QString url = QStringLiteral("https://app.test/dashboard.html#YW5u,cmFuZG9t,cHc=");
    QProcess* process = nullptr;
    // "any" means the desktop's default browser: no process is started, so process stays nullptr.
    QVERIFY(launcher(QStringLiteral("any")).launch(url, process));
    QCOMPARE(process, nullptr);
    QCOMPARE(desktop.opened.size(), 1);
    const QString opened = forwardedAddress(desktop.opened.first().mid(4));
    QVERIFY2(opened.startsWith(server_->baseUrl() + QStringLiteral("/handoff/")), qPrintable(desktop.opened.first()));
    // The forwarded page carries the full URL.
    QVERIFY(fetch(server_->port(), opened).body.contains(url.toUtf8()));
    // No sleep and a single bringToFront, unlike a started browser.
    QVERIFY(clock_.sleeps.isEmpty());
    QCOMPARE(raised_, 1);
    terminateBrowser(process);
    QCOMPARE(process, nullptr);
}

void TestAppBrowser::failedStartIsReported_data()
{
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("serverRunning");
    // Two ways a second start fails: a browser without execute bits, and a stopped server so no
    // hand-off can be registered.
    QTest::newRow("not executable") << false << true;
    QTest::newRow("no local server for the hand-off") << true << false;
}

void TestAppBrowser::failedStartIsReported()
{
    QFETCH(bool, executable);
    QFETCH(bool, serverRunning);

    const QString browser = dir_ + QStringLiteral("brokenbrowser");
    // Same content as the working script; only its execute bit or the server differs.
    QVERIFY(writeFile(browser, fakeBrowser, executable));
    // The earlier browser stays the one held.
    QProcess* process = nullptr;
    // A working browser is held first, to check that a failed start leaves it untouched.
    QVERIFY(launcher(script_).launch(QStringLiteral("https://app.test/#a,b,c"), process));
    QProcess* const earlier = process;
    QVERIFY(earlier);
    QTRY_COMPARE(recordedArguments(script_).size(), 1);
    if (!serverRunning)
        server_->stop();

    QString error;
    // The failure is reported by throwing AppError; the return value is discarded because the
    // throw is expected.
    try {
        (void)launcher(browser).launch(QStringLiteral("https://app.test/#a,b,c"), process);
    } catch (const AppError& e) {
        error = e.message();
    }
    // Without an exception, error stays empty and this comparison fails.
    QCOMPARE(error, QStringLiteral("Failed to launch the browser."));
    QCOMPARE(process, earlier);
    // The broken browser never wrote arguments; in the server row it is not even started.
    QCOMPARE(recordedArguments(browser).size(), 0);
    // The earlier browser is still held and is ended the normal way.
    const qint64 pid = process->processId();
    terminateBrowser(process);
    QTRY_VERIFY(QFile::exists(script_ + QStringLiteral(".%1.term").arg(pid)));
}

void TestAppBrowser::handoffAddressIsNeverOnACommandLine()
{
    // Every user can read a command line in /proc, and whoever fetches the one-time address first
    // gets the page with the member's password in it.
    QTemporaryDir runtime;
    // ScopedEnvironment restores the variable when it goes out of scope.
    ScopedEnvironment env;
    // The forwarding file goes to XDG_RUNTIME_DIR, set here to a fresh folder.
    env.set("XDG_RUNTIME_DIR", runtime.path());
    const QString url = buildHandoffUrl(QStringLiteral("https://app.test/dashboard.html"), QStringLiteral("ann"),
                                        QStringLiteral("pw"));
    QProcess* process = nullptr;
    QVERIFY(launcher(script_).launch(url, process));
    QTRY_COMPARE(recordedArguments(script_).size(), 1);
    const QStringList args = recordedArguments(script_).first();
    // /proc/<pid>/cmdline holds the arguments separated by NUL bytes; they stay in the string and
    // do not affect the contains checks.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(process->processId()));
    QVERIFY(cmdline.open(QIODevice::ReadOnly));
    const QString commandLine = QString::fromUtf8(cmdline.readAll());
    // The one-time code is 64 lowercase hex characters.
    const QRegularExpression nonce(QStringLiteral("[0-9a-f]{64}"));
    // Both the recorded arguments and the kernel's copy are checked for the hand-off path, the
    // code and the loopback address.
    for (const QString& text : QStringList{args.join(QLatin1Char(' ')), commandLine}) {
        QVERIFY2(!text.contains(QLatin1String("/handoff/")), qPrintable(text));
        QVERIFY2(!nonce.match(text).hasMatch(), qPrintable(text));
        QVERIFY(!text.contains(QLatin1String("127.0.0.1")));
    }
    // What the browser opens is a file in the member's runtime folder.
    const QString page = QUrl(args[0].mid(6)).toLocalFile();
    // absoluteFilePath of the folder compares like the file's absolutePath, both without a
    // trailing slash.
    QCOMPARE(QFileInfo(page).absolutePath(), QFileInfo(runtime.path()).absoluteFilePath());
    // The code the command line lacks sits inside the file.
    QVERIFY(nonce.match(readFile(page)).hasMatch());
    terminateBrowser(process);
}

void TestAppBrowser::unwritableForwardingFileIsTold()
{
    QTemporaryDir runtime;
    ScopedEnvironment env;
    env.set("XDG_RUNTIME_DIR", runtime.path());
    QProcess* process = nullptr;
    bool opened = false;
    // The profile was prepared at an earlier start: the forwarding file is the one new file.
    QVERIFY(prepareBrowserProfile(launcher(script_).profileFolder(), nullptr));
    {
        // A full disk where the file would go.
        const FileSizeLimit full(16);
        QVERIFY(full.ok());
        opened = launcher(script_).launch(QStringLiteral("https://app.test/#a,b,c"), process);
    }
    // The login goes on without the web application; the member learns which file and why.
    QVERIFY(opened);
    QCOMPARE(process, nullptr);
    QCOMPARE(dialogs_->messages().size(), 1);
    const QString message = dialogs_->messages().first();
    // The message names the forwarding file's path under the runtime folder and the system's
    // reason, "File too large".
    QVERIFY2(message.contains(QFileInfo(runtime.path()).absoluteFilePath() + QStringLiteral("/duvarezi-open-"))
                 && message.contains(QLatin1String("File too large")),
             qPrintable(message));
    QVERIFY(TextMatch::key(QStringLiteral("msg671")).matches(message));
    QVERIFY(recordedArguments(script_).isEmpty());
    // Not even a hidden partial file is left behind in the runtime folder.
    QCOMPARE(QDir(runtime.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(endRequests_, 0);
}

void TestAppBrowser::forwardingFileStaysPrivateAndShortLived()
{
    QTemporaryDir runtime;
    QTemporaryDir cache;
    ScopedEnvironment env;
    env.set("XDG_RUNTIME_DIR", runtime.path());
    env.set("XDG_CACHE_HOME", cache.path());
    const QString target = QStringLiteral("https://app.test/dashboard.html#YW5u,cmFu,cHc=");
    // A fixed time lets the test move the clock past the hand-off lifetime instead of waiting.
    clock_.current = QDateTime(QDate(2024, 5, 1), QTime(12, 0));

    // Owner-only, and gone once the browser has fetched the address it forwards to.
    const QString used = server_->registerHandoffFile(target).path;
    QVERIFY(used.startsWith(runtime.path() + QLatin1Char('/')));
    // For the current user's file QFile::permissions reports the owner bits also as user bits, so
    // mode 0600 shows as these four flags.
    QCOMPARE(QFile::permissions(used), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                           | QFileDevice::WriteUser);
    const RawResponse page = fetch(server_->port(), forwardedAddress(QUrl::fromLocalFile(used).toString()));
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains(target.toUtf8()));
    // Fetching the address removes the file.
    QVERIFY(!QFile::exists(used));

    // Never fetched: gone when the hand-off expires, and when the server stops.
    const QString expired = server_->registerHandoffFile(target).path;
    QVERIFY(QFile::exists(expired));
    // Moving forward by exactly handoffLifetimeSeconds is enough for the hand-off to expire.
    clock_.current = clock_.current.addSecs(LocalHttpServer::handoffLifetimeSeconds);
    (void)server_->registerHandoff(target);
    QVERIFY(!QFile::exists(expired));
    const QString stopped = server_->registerHandoffFile(target).path;
    QVERIFY(QFile::exists(stopped));
    // Stopping the server removes a file that was never fetched.
    server_->stop();
    QVERIFY(!QFile::exists(stopped));
    // Restarted for the fallback check below and for cleanup.
    QVERIFY(server_->start(0));

    // A runtime folder others may enter is not used: the private folder in the cache instead.
    QVERIFY(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                      | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString fallback = server_->registerHandoffFile(target).path;
    QCOMPARE(QFileInfo(fallback).absolutePath(), cache.path() + QStringLiteral("/duvarezi"));
    // 0x0077 masks every group and other bit of QFileDevice::Permissions (0x0070 group, 0x0007
    // other); none may be set on the fallback folder.
    QCOMPARE(QFile::permissions(cache.path() + QStringLiteral("/duvarezi")) & 0x0077, QFileDevice::Permissions());
    server_->stop();
    // Stopping removes the fallback file too.
    QVERIFY(!QFile::exists(fallback));
    // The fixed time is cleared before the next test.
    clock_.current = QDateTime();
}

void TestAppBrowser::mainWindowLaunchesAndEndsTheBrowser()
{
    WindowOptions options;
    // The ini names the dashboard and the script as the browser.
    options.ini = QStringLiteral("[System]\nDashboardurl=https://app.test/dashboard.html\n[Browser]\nBrowserPath=")
                  + script_ + QLatin1Char('\n');
    WindowFixture fixture(options);
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    TForm1* started = fixture.start();
    QVERIFY(started);
    TForm1& form = *started;
    const TempInstall& inst = fixture.install();

    // launchAppBrowser uses the form's browserProcess slot and host, the window-level counterpart
    // of the launcher used above.
    QVERIFY(launchAppBrowser(buildHandoffUrl(form.settings().dashboardUrl, QStringLiteral("ann"), QStringLiteral("pw!")),
                             form.browserProcess, form.appBrowserHost()));
    QVERIFY(form.browserProcess);
    const qint64 pid = form.browserProcess->processId();
    QTRY_COMPARE(recordedArguments(script_).size(), 1);
    const QStringList args = recordedArguments(script_).first();
    // The profile lies under the installed program's exe folder.
    QCOMPARE(args[1], QStringLiteral("--user-data-dir=") + inst.exeDir() + QStringLiteral("browserinstance"));
    const QString address = forwardedAddress(args[0].mid(6));
    // The hand-off goes through the form's own local server, not server_.
    QVERIFY2(address.startsWith(form.localServer().IdHTTPServer1->baseUrl() + QStringLiteral("/handoff/")), qPrintable(args[0]));
    const RawResponse page = fetch(form.localServer().IdHTTPServer1->port(), address);
    // Only the start of the identity part and the end of the password part are checked, since the
    // random middle part changes with every run.
    QVERIFY(page.body.contains("https://app.test/dashboard.html#YW5u,"));
    QVERIFY(page.body.contains(",cHch\")"));

    // FormDestroy ends the browser and clears the pointer.
    form.FormDestroy();
    QCOMPARE(form.browserProcess, nullptr);
    QTRY_VERIFY(QFile::exists(script_ + QStringLiteral(".%1.term").arg(pid)));
}

void TestAppBrowser::mainWindowClosesWhenNoBrowserExists()
{
    WindowOptions options;
    // An empty BrowserPath, and init's locator finds nothing either.
    options.ini = QStringLiteral("[Browser]\nBrowserPath=\n");
    WindowFixture fixture(options);
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    TForm1* started = fixture.start();
    QVERIFY(started);
    TForm1& form = *started;
    // closeGranted is counted to see the window close.
    QSignalSpy closed(&form, &TForm1::closeGranted);

    QVERIFY(!launchAppBrowser(buildHandoffUrl(form.settings().dashboardUrl, QStringLiteral("ann"), QStringLiteral("pw")),
                              form.browserProcess, form.appBrowserHost()));
    QCOMPARE(form.browserProcess, nullptr);
    // The fixture's own dialogs, not dialogs_, collect the message.
    QCOMPARE(fixture.dialogs().messages(), QStringList{::tr(QStringLiteral("msg020"))});
    // Through the normal close, close query included.
    QCOMPARE(closed.count(), 1);
}

void TestAppBrowser::chromiumReachesTheDashboard_data()
{
    QTest::addColumn<bool>("closesItself");
    QTest::addColumn<bool>("earlierProfile");
    QTest::newRow("ended by the client at exit, a new profile") << false << false;
    // Closing its only window ends the browser the whole way, which writes its history out.
    QTest::newRow("closed by the page, the profile of an earlier version") << true << true;
}

void TestAppBrowser::chromiumReachesTheDashboard()
{
    QFETCH(bool, closesItself);
    QFETCH(bool, earlierProfile);
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        QSKIP("Debian's chromium is not installed (scripts/packages.sh installs it): the run with a real browser is skipped");
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    // Unlike the browser, sqlite3 is required rather than skipped: the history check depends on
    // it.
    QVERIFY2(!sqlite.isEmpty(), "sqlite3 reads the browser's history: scripts/packages.sh installs it");

    // A stand-in for the dashboard that posts back the fragment it was opened with.
    FakeService dashboard(QStringLiteral("/"));
    // The page posts location.hash back to /report and, in the closing row, then closes its
    // window.
    const QString script = QStringLiteral("fetch('/report', {method: 'POST', body: location.hash})")
                           + (closesItself ? QStringLiteral(".then(() => window.close());") : QStringLiteral(";"));
    dashboard.setDefault(QStringLiteral("dashboard.html"),
                         FakeReply::text(QStringLiteral("<!DOCTYPE html><html><body><script>") + script
                                         + QStringLiteral("</script></body></html>"))
                             .withHeader("Content-Type", "text/html"));
    dashboard.setDefault(QStringLiteral("report"), FakeReply::text(QString()));
    // The browser's own favicon request gets a 404 answer.
    dashboard.setDefault(QStringLiteral("favicon.ico"), FakeReply::text(QString(), 404));

    // Headless, and with every host name but the loopback address unresolvable: no traffic leaves
    // this machine.
    const QString wrapper = dir_ + QStringLiteral("headless-chromium");
    QVERIFY(writeFile(wrapper,
                      "#!/bin/sh\nexec " + chromium.toUtf8()
                          + " --headless=new --no-sandbox --disable-gpu --disable-dev-shm-usage --no-first-run"
                            " --no-default-browser-check --disable-background-networking --disable-component-update"
                            " --disable-sync --no-proxy-server --host-resolver-rules='MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'"
                            " \"$@\"\n",
                      true));

    WindowOptions options;
    options.ini = QStringLiteral("[System]\nDashboardurl=") + dashboard.url(QStringLiteral("dashboard.html"))
                  + QStringLiteral("\n[Browser]\nBrowserPath=") + wrapper + QLatin1Char('\n');
    WindowFixture fixture(options);
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    // Where the launcher puts the profile for this install.
    const QString profile = fixture.install().exeDir() + QStringLiteral("browserinstance");
    if (earlierProfile) {
        // As an earlier version left it: open to every user, the member's own setting, and the
        // browser's history and session with an earlier password in them.
        QVERIFY(writeFile(profile + QStringLiteral("/Default/Preferences"),
                          R"({"intl":{"accept_languages":"de-CH,de"},"history":{"saving_disabled":false}})", false));
        QVERIFY(writeFile(profile + QStringLiteral("/Default/History"), "https://app.test/#YW5u,cmFu,T0xEU0VDUkVU", false));
        QVERIFY(writeFile(profile + QStringLiteral("/Default/Sessions/Session_1"), "https://app.test/#YW5u,cmFu,T0xEU0VDUkVU", false));
        // 0755, so the run has to tighten it.
        QCOMPARE(::chmod(QFile::encodeName(profile).constData(), 0755), 0);
    }
    TForm1* started = fixture.start();
    QVERIFY(started);
    TForm1& form = *started;

    const QString url = buildHandoffUrl(form.settings().dashboardUrl, QStringLiteral("ann@example.com"), QStringLiteral("s3cret"));
    QVERIFY(launchAppBrowser(url, form.browserProcess, form.appBrowserHost()));
    QVERIFY(form.browserProcess);
    // Up to 60 s for the headless browser to start and post its report.
    QTRY_VERIFY_WITH_TIMEOUT(dashboard.requestCount(QStringLiteral("report")) > 0, 60000);

    const RecordedRequest report = dashboard.lastRequest(QStringLiteral("report"));
    // The page got the full fragment: the report body is '#' plus everything after '#' in url.
    QCOMPARE(report.bodyText(), QLatin1Char('#') + url.section(QLatin1Char('#'), 1));
    const QStringList parts = report.bodyText().mid(1).split(QLatin1Char(','));
    // Decoding the first and third parts gives back identity and password.
    QCOMPARE(QByteArray::fromBase64(parts.value(0).toLatin1()), QByteArray("ann@example.com"));
    QCOMPARE(QByteArray::fromBase64(parts.value(2).toLatin1()), QByteArray("s3cret"));
    // The browser arrived without a referrer from the hand-off page.
    QVERIFY(!dashboard.lastRequest(QStringLiteral("dashboard.html")).hasHeader("Referer"));

    // In the closing row, waits for the browser to end by itself before FormDestroy.
    if (closesItself)
        QTRY_COMPARE_WITH_TIMEOUT(form.browserProcess->state(), QProcess::NotRunning, 60000);
    form.FormDestroy();
    QCOMPARE(form.browserProcess, nullptr);
    (void)dashboard.takeUnexpectedRequests(); // whatever else the browser asked the stand-in for

    // The profile the browser leaves is the member's alone and holds no fragment, of this run or
    // an earlier one, in any of its files.
    QCOMPARE(modeOf(profile), 0700);
    QCOMPARE(modeOf(profile + QStringLiteral("/Default/Preferences")), 0600);
    // The random part, this run's password part and the earlier profile's part are looked for; the
    // identity part is not.
    const QList<QByteArray> secrets{parts.value(1).toLatin1(), parts.value(2).toLatin1(), "T0xEU0VDUkVU"};
    // Hidden and system files are included; symlinks are not followed.
    QDirIterator files(profile, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    int read = 0;
    while (files.hasNext()) {
        const QString file = files.next();
        const QByteArray bytes = readAll(file);
        for (const QByteArray& secret : secrets)
            QVERIFY2(!bytes.contains(secret), qPrintable(file));
        ++read;
    }
    // More than ten files read shows the browser really wrote its profile.
    QVERIFY(read > 10); // the browser's own files, not an empty folder
    QProcess query;
    // sqlite3 counts the rows of the urls table in History; stderr must stay empty, so a missing
    // file or table fails the test.
    query.start(sqlite, {profile + QStringLiteral("/Default/History"), QStringLiteral("SELECT count(*) FROM urls;")});
    QVERIFY(query.waitForFinished(30000));
    QCOMPARE(query.readAllStandardError(), QByteArray());
    // Zero rows: nothing was saved, and the earlier History is gone.
    QCOMPARE(query.readAllStandardOutput().trimmed(), QByteArray("0"));

    // What the browser keeps of its preferences: its own, the member's, and no history saving.
    const QJsonObject preferences = QJsonDocument::fromJson(readAll(profile + QStringLiteral("/Default/Preferences"))).object();
    // A "profile" key shows the browser wrote its own preferences over the prepared file.
    QVERIFY(preferences.contains(QStringLiteral("profile")));
    QCOMPARE(preferences.value(QStringLiteral("history")).toObject().value(QStringLiteral("saving_disabled")), QJsonValue(true));
    // From the earlier profile, the member's accept_languages is kept.
    if (earlierProfile)
        QCOMPARE(preferences.value(QStringLiteral("intl")).toObject().value(QStringLiteral("accept_languages")).toString(),
                 QStringLiteral("de-CH,de"));
}

// QTEST_MAIN makes main run every private slot; the moc include after it is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestAppBrowser)
#include "tst_appbrowser.moc"
