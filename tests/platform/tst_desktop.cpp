// The system desktop: a real terminal start in a folder, the choice of the terminal program, and the
// desktop portal's "open with" chooser, asked over a private session bus of the test's own.
#include "platform/Desktop.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempInstall.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVariantMap>

#include <memory>

namespace {

// The portal's well-known bus name and object path; the fake registers under them, so the code
// under test finds it where it would look for the real one.
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
// The system's shared MIME database; file-type tests skip when it is absent.
const QString systemMime = QStringLiteral("/usr/share/mime");

// What the fake portal was asked.
struct PortalCall {
    QString parentWindow;
    QByteArray content; // read through the descriptor handed over
    QVariantMap options;
};

// Stands in for the desktop portal's OpenURI interface. It lives on a thread of its own, so it can
// answer while the main thread waits in its blocking call.
class FakePortal final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.OpenURI")
public:
    // Returns a copy under the mutex, because OpenFile appends on the portal's thread while the
    // test reads on the main thread.
    QList<PortalCall> calls() const
    {
        const QMutexLocker lock(&mutex_);
        return calls_;
    }

public slots:
    // Runs on the portal's thread when the call arrives over D-Bus. It reads the whole file
    // through the passed descriptor, records the call and answers with a fixed request path.
    // DontCloseHandle leaves the descriptor open when the QFile is closed; QDBusUnixFileDescriptor
    // keeps ownership of it.
    QDBusObjectPath OpenFile(const QString& parentWindow, const QDBusUnixFileDescriptor& fd, const QVariantMap& options)
    {
        PortalCall call;
        call.parentWindow = parentWindow;
        call.options = options;
        QFile file;
        // If the descriptor is invalid or cannot be opened, content stays empty, and the test's
        // content comparison then fails.
        if (fd.isValid() && file.open(fd.fileDescriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            call.content = file.readAll();
        const QMutexLocker lock(&mutex_);
        calls_.append(call);
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/1_1/t1"));
    }

private:
    mutable QMutex mutex_;
    QList<PortalCall> calls_;
};

// On failure a QVERIFY here returns from this helper, not from the calling test; the failure is
// still recorded for that test. Owner-only read, write and execute lets the script run as a
// program.
void makeExecutable(const QString& path, const QByteArray& content)
{
    QVERIFY(TempInstall::writeFile(path, content));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

} // namespace

// initTestCase and cleanupTestCase run once around all tests and own the private bus. init and
// cleanup run around each test: they give it a fresh temporary folder, with its bin folder as the
// only PATH entry and TERMINAL unset.
class TestDesktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void terminalStartsInTheFolder();
    void terminalWithArgumentsInTheVariable();
    void terminalChoice_data();
    void terminalChoice();
    void noTerminal();
    void chooserWithoutPortal();
    void chooserAsksThePortalWithTheFile();
    void chooserOfAMissingFile();
    void programForTheFileType_data();
    void programForTheFileType();
    void programUnknownWithoutTheQuery();

private:
    // The dbus-daemon behind the private session bus; it stays NotRunning when the daemon is not
    // found.
    QProcess bus_;
    // Address printed by the daemon; when it is empty there is no private bus, and the chooser
    // tests skip.
    QString busAddress_;
    // Keeps DBUS_SESSION_BUS_ADDRESS on the private bus for the whole run; it is reset in
    // cleanupTestCase after the daemon is killed.
    std::unique_ptr<ScopedEnvironment> busEnv_;
    std::unique_ptr<QTemporaryDir> dir_;
    // Created per test in init. cleanup resets it before dir_, putting PATH and the other
    // variables back before the folder they name is removed.
    std::unique_ptr<ScopedEnvironment> env_;
    // The per-test bin folder, the only PATH entry unless a test widens it.
    QString bin_;
    // Lives for the whole run, unlike dir_; programForTheFileType makes the link on its first row
    // and reuses it in later rows.
    QTemporaryDir mimeOnly_; // holds only a link to the system's MIME database
};

// Starts dbus-daemon with --print-address=1 so the bus address goes to its stdout, and reads the
// first full line. It then points DBUS_SESSION_BUS_ADDRESS at that address before the session bus
// connection is first made.
void TestDesktop::initTestCase()
{
    // The session bus is opened once per process: it has to be ours before anything asks for it.
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return; // the chooser tests say why they skip
    bus_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY(bus_.waitForStarted());
    // Waits in steps of up to 10 s until a whole line is buffered; if nothing more arrives, the
    // loop ends and the empty address fails the next check.
    while (!bus_.canReadLine() && bus_.waitForReadyRead(10000)) {
    }
    busAddress_ = QString::fromUtf8(bus_.readLine()).trimmed();
    QVERIFY2(!busAddress_.isEmpty(), "dbus-daemon printed no address");
    busEnv_ = std::make_unique<ScopedEnvironment>();
    busEnv_->set("DBUS_SESSION_BUS_ADDRESS", busAddress_);
    // Makes the process's session bus connection now, on the private bus.
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

// Kills the daemon only if it was started, then restores DBUS_SESSION_BUS_ADDRESS.
void TestDesktop::cleanupTestCase()
{
    if (bus_.state() != QProcess::NotRunning) {
        bus_.kill();
        bus_.waitForFinished();
    }
    busEnv_.reset();
}

void TestDesktop::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    env_ = std::make_unique<ScopedEnvironment>();
    bin_ = dir_->path() + QStringLiteral("/bin");
    QVERIFY(QDir().mkpath(bin_));
    // With only the empty bin folder on PATH, terminal lookup sees nothing but the programs a test
    // places there.
    env_->set("PATH", bin_);
    env_->unset("TERMINAL");
}

void TestDesktop::cleanup()
{
    env_.reset();
    dir_.reset();
}

void TestDesktop::terminalStartsInTheFolder()
{
    const QString record = dir_->path() + QStringLiteral("/started");
    const QString terminal = dir_->path() + QStringLiteral("/term.sh");
    makeExecutable(terminal, "#!/bin/sh\npwd >\"" + record.toUtf8() + ".part\"\n/bin/mv \"" + record.toUtf8() + ".part\" \""
                                 + record.toUtf8() + "\"\n");
    env_->set("TERMINAL", terminal);
    const QString folder = dir_->path() + QStringLiteral("/with blank/and \"quote\"/");
    QVERIFY(QDir().mkpath(folder));
    // The record is written by the started program, so it is polled for up to 10 s instead of
    // checked at once.
    QVERIFY(platform::desktop().openTerminal(folder));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 10000);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), folder.chopped(1) + QLatin1Char('\n'));
}

// TERMINAL may hold a program name plus arguments with shell-style quotes: the name is looked up
// on PATH, and "two words" stays one argument. The script prints each argument followed by '|',
// which shows where arguments begin and end. The record holds only the variable's arguments, so
// openTerminal added none.
void TestDesktop::terminalWithArgumentsInTheVariable()
{
    const QString record = dir_->path() + QStringLiteral("/args");
    makeExecutable(bin_ + QStringLiteral("/myterm"), "#!/bin/sh\nprintf '%s|' \"$@\" >\"" + record.toUtf8() + ".part\"\n/bin/mv \""
                                                       + record.toUtf8() + ".part\" \"" + record.toUtf8() + "\"\n");
    env_->set("TERMINAL", QByteArray("myterm --hold \"two words\""));
    QCOMPARE(platform::terminalCommand(),
             (QStringList{bin_ + QStringLiteral("/myterm"), QStringLiteral("--hold"), QStringLiteral("two words")}));
    QVERIFY(platform::desktop().openTerminal(dir_->path() + QLatin1Char('/')));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 10000);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("--hold|two words|"));
}

// Each row sets TERMINAL (or leaves it unset with "-"), places empty scripts in bin_, and names
// the program terminalCommand must pick. Unset, x-terminal-emulator wins over xterm, and konsole
// over xterm. A variable naming an installed program wins. A missing program or blanks in it are
// ignored in favour of the list. Nothing installed gives an empty command.
void TestDesktop::terminalChoice_data()
{
    QTest::addColumn<QString>("variable"); // TERMINAL; "-" leaves it unset
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("chosen"); // a name in bin_, or empty for none
    QTest::newRow("Debian's alternative first") << QStringLiteral("-")
                                                << QStringList{QStringLiteral("xterm"), QStringLiteral("x-terminal-emulator")}
                                                << QStringLiteral("x-terminal-emulator");
    QTest::newRow("in order of the list") << QStringLiteral("-") << QStringList{QStringLiteral("xterm"), QStringLiteral("konsole")}
                                          << QStringLiteral("konsole");
    QTest::newRow("the variable wins") << QStringLiteral("xterm")
                                       << QStringList{QStringLiteral("xterm"), QStringLiteral("gnome-terminal")}
                                       << QStringLiteral("xterm");
    QTest::newRow("unknown program in the variable") << QStringLiteral("no-such-term")
                                                     << QStringList{QStringLiteral("xfce4-terminal")}
                                                     << QStringLiteral("xfce4-terminal");
    QTest::newRow("blank variable") << QStringLiteral("  ") << QStringList{QStringLiteral("xterm")} << QStringLiteral("xterm");
    QTest::newRow("nothing installed") << QStringLiteral("-") << QStringList{} << QString();
}

void TestDesktop::terminalChoice()
{
    QFETCH(QString, variable);
    QFETCH(QStringList, installed);
    QFETCH(QString, chosen);
    if (variable != QLatin1String("-"))
        env_->set("TERMINAL", variable);
    for (const QString& name : installed)
        makeExecutable(bin_ + QLatin1Char('/') + name, "#!/bin/sh\n");
    const QStringList command = platform::terminalCommand();
    // The expected command is the full path in bin_, with no arguments.
    QCOMPARE(command, chosen.isEmpty() ? QStringList{} : QStringList{bin_ + QLatin1Char('/') + chosen});
}

// With only the empty bin on PATH and TERMINAL unset, no terminal is found and openTerminal fails;
// an xterm without execute permission is then placed and must not be chosen either.
void TestDesktop::noTerminal()
{
    QVERIFY(platform::terminalCommand().isEmpty());
    QVERIFY(!platform::desktop().openTerminal(dir_->path() + QLatin1Char('/')));
    // A program that is there but cannot run is refused too.
    QVERIFY(TempInstall::writeFile(bin_ + QStringLiteral("/xterm"), "not executable"));
    QVERIFY(platform::terminalCommand().isEmpty());
}

// No portal is registered on the private bus, so the chooser call must report failure.
void TestDesktop::chooserWithoutPortal()
{
    if (busAddress_.isEmpty())
        QSKIP("dbus-daemon is not installed (Debian package dbus-daemon)");
    const QString file = dir_->path() + QStringLiteral("/doc.txt");
    QVERIFY(TempInstall::writeFile(file, "x"));
    QVERIFY(!platform::desktop().openWithChooser(file));
}

// Registers FakePortal under the portal's name and checks the single call it gets. The file name
// contains a blank and quotes, and the file's bytes must arrive through the descriptor. The parent
// window must be empty and the ask option true.
void TestDesktop::chooserAsksThePortalWithTheFile()
{
    if (busAddress_.isEmpty())
        QSKIP("dbus-daemon is not installed (Debian package dbus-daemon)");
    QThread thread;
    FakePortal portal;
    portal.moveToThread(&thread);
    thread.start();
    const QString connectionName = QStringLiteral("fake-portal");
    {
        // A second, named connection to the private bus; the fake's name and object live there,
        // apart from the session bus connection the code under test uses.
        QDBusConnection connection = QDBusConnection::connectToBus(busAddress_, connectionName);
        QVERIFY(connection.isConnected());
        QVERIFY(connection.registerObject(portalPath, &portal, QDBusConnection::ExportAllSlots));
        QVERIFY(connection.registerService(portalService));

        const QString file = dir_->path() + QStringLiteral("/a doc \"1\".txt");
        QVERIFY(TempInstall::writeFile(file, "the file's own bytes"));
        const bool asked = platform::desktop().openWithChooser(file);

        // Released before the checks, which may return early, so later tests find no portal on the
        // bus.
        connection.unregisterService(portalService);
        connection.unregisterObject(portalPath);
        QVERIFY(asked);
        const QList<PortalCall> calls = portal.calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().parentWindow, QString());
        QCOMPARE(calls.first().content, QByteArray("the file's own bytes"));
        QCOMPARE(calls.first().options.value(QStringLiteral("ask")), QVariant(true));
    }
    // Dropped only once the QDBusConnection object is out of scope. The thread is then stopped and
    // joined, so portal, destroyed before thread on return, is no longer in use by it.
    QDBusConnection::disconnectFromBus(connectionName);
    thread.quit();
    QVERIFY(thread.wait());
}

// Runs without dbus-daemon as well, since a missing file must fail whether or not a bus or portal
// is present.
void TestDesktop::chooserOfAMissingFile()
{
    QVERIFY(!platform::desktop().openWithChooser(dir_->path() + QStringLiteral("/gone.txt")));
}

// Each row writes desktop entries into the test's XDG data folders, an optional defaults file and
// the file to ask about. An entry matching the type counts from the user's or system folder, and a
// C source counts through text/plain, a type it is a kind of. An entry without MimeType counts
// only when the defaults name it; a default naming an absent entry counts for nothing.
void TestDesktop::programForTheFileType_data()
{
    // Desktop entries and defaults as the desktop keeps them, in folders of the test's own.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("entries"); // "folder/name.desktop|MimeType value" below the data folders
    QTest::addColumn<QByteArray>("defaults"); // the member's mimeapps.list
    QTest::addColumn<bool>("hasProgram");
    const QByteArray binary("\x00\x01\x02\xff\xfe", 5);
    const QByteArray pdf("%PDF-1.4\n");
    QTest::newRow("its type has a program") << "notes.txt" << QByteArray("hi\n")
                                            << QStringList{"home/editor.desktop|text/plain;"} << QByteArray() << true;
    QTest::newRow("a type it is a kind of has one") << "main.c" << QByteArray("int x;\n")
                                                    << QStringList{"system/editor.desktop|text/plain;"} << QByteArray() << true;
    QTest::newRow("no program for it") << "blob.bin" << binary << QStringList{"home/editor.desktop|text/plain;"}
                                       << QByteArray() << false;
    QTest::newRow("nothing installed at all") << "notes.txt" << QByteArray("hi\n") << QStringList{} << QByteArray() << false;
    QTest::newRow("the member's default") << "paper.pdf" << pdf << QStringList{"system/viewer.desktop|"}
                                          << QByteArray("[Default Applications]\napplication/pdf=viewer.desktop\n") << true;
    QTest::newRow("a default that is not installed") << "paper.pdf" << pdf << QStringList{}
                                                     << QByteArray("[Default Applications]\napplication/pdf=gone.desktop\n")
                                                     << false;
}

void TestDesktop::programForTheFileType()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, defaults);
    QFETCH(bool, hasProgram);
    // xdg-mime is searched only in /usr/bin, because at this point PATH holds just the test's bin
    // folder.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime"), {QStringLiteral("/usr/bin")}).isEmpty())
        QSKIP("xdg-mime is not installed (Debian package xdg-utils)");
    if (!QFileInfo::exists(systemMime))
        QSKIP("the shared MIME database is not installed (Debian package shared-mime-info)");
    // The link is made on the first row and kept for the rest of the run.
    if (!QFileInfo::exists(mimeOnly_.filePath(QStringLiteral("mime"))))
        QVERIFY(QFile::link(systemMime, mimeOnly_.filePath(QStringLiteral("mime"))));
    const QString root = dir_->path() + QLatin1Char('/');
    // home and system hold the applications folders for user and system entries; config takes
    // mimeapps.list; configs stays empty as the only system config folder.
    for (const char* folder : {"home/applications", "system/applications", "config", "configs"})
        QVERIFY(QDir().mkpath(root + QString::fromLatin1(folder)));
    // Only the test's folders count: no desktop session, no system-wide entries. The MIME database
    // is the system's, in a folder of its own that stays the same for the whole run.
    env_->set("PATH", bin_ + QStringLiteral(":/usr/bin:/bin"));
    env_->set("XDG_DATA_HOME", root + QStringLiteral("home"));
    // The MIME link folder comes first and the test's system folder second, so MIME data comes
    // from the system and entries only from the test.
    env_->set("XDG_DATA_DIRS", mimeOnly_.path() + QLatin1Char(':') + root + QStringLiteral("system"));
    env_->set("XDG_CONFIG_HOME", root + QStringLiteral("config"));
    env_->set("XDG_CONFIG_DIRS", root + QStringLiteral("configs"));
    for (const char* name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "DE"})
        env_->unset(name);
    // Each entry is split at '|' into a location and a MimeType value, and the location at '/'
    // into the XDG folder and the file name. "home/editor.desktop|text/plain;" becomes
    // home/applications/editor.desktop with MimeType=text/plain;. An empty value leaves the
    // MimeType line out, as for the viewer tied to PDF only by the defaults.
    for (const QString& entry : entries) {
        const QString where = entry.section(QLatin1Char('|'), 0, 0);
        const QByteArray types = entry.section(QLatin1Char('|'), 1).toUtf8();
        QVERIFY(TempInstall::writeFile(root + where.section(QLatin1Char('/'), 0, 0) + QStringLiteral("/applications/")
                                           + where.section(QLatin1Char('/'), 1),
                                       "[Desktop Entry]\nType=Application\nName=Program\nExec=true %f\n"
                                           + (types.isEmpty() ? QByteArray() : "MimeType=" + types + "\n")));
    }
    // mimeapps.list goes into XDG_CONFIG_HOME, where the user's defaults are read.
    if (!defaults.isEmpty())
        QVERIFY(TempInstall::writeFile(root + QStringLiteral("config/mimeapps.list"), defaults));
    const QString file = root + fileName;
    QVERIFY(TempInstall::writeFile(file, content));
    QCOMPARE(platform::desktop().hasProgramFor(file), hasProgram);
}

// PATH is only the empty bin folder here, so xdg-mime is not found, and a binary file that had no
// program in the rows above is now accepted.
void TestDesktop::programUnknownWithoutTheQuery()
{
    // Without the desktop's query the opener decides: nothing is refused beforehand.
    const QString file = dir_->path() + QStringLiteral("/blob.bin");
    QVERIFY(TempInstall::writeFile(file, QByteArray("\x00\x01", 2)));
    QVERIFY(platform::desktop().hasProgramFor(file));
}

// Creates a QCoreApplication and runs every private slot of TestDesktop.
QTEST_GUILESS_MAIN(TestDesktop)
#include "tst_desktop.moc"
