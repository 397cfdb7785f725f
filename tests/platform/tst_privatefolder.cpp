// Folders only their owner may enter: made so, or narrowed from what an earlier version left.
#include "platform/PrivateFolder.h"
#include "tests/support/TempInstall.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestPrivateFolder : public QObject {
    Q_OBJECT

private slots:
    void ownerOnlyFolder_data();
    void ownerOnlyFolder();
    void notAFolderIsRefused();
};

void TestPrivateFolder::ownerOnlyFolder_data()
{
    QTest::addColumn<QString>("asked");   // below the temporary folder
    QTest::addColumn<QString>("existing"); // "" none, "folder" or "link" (a link to a folder "target")
    QTest::addColumn<int>("modeBefore");
    QTest::addColumn<QString>("narrowed"); // the folder whose mode is checked
    QTest::addColumn<int>("modeAfter");

    QTest::newRow("new") << "members" << "" << 0 << "members" << 0700;
    QTest::newRow("new, with a final slash") << "members/" << "" << 0 << "members" << 0700;
    QTest::newRow("new, below folders not there yet") << "a/b/members" << "" << 0 << "a/b/members" << 0700;
    QTest::newRow("left readable by all") << "members" << "folder" << 0755 << "members" << 0700;
    QTest::newRow("left writable by all") << "members" << "folder" << 0777 << "members" << 0700;
    QTest::newRow("private already") << "members" << "folder" << 0700 << "members" << 0700;
    QTest::newRow("readable by the group") << "members" << "folder" << 0750 << "members" << 0700;
    QTest::newRow("a link to an open folder") << "members" << "link" << 0755 << "target" << 0700;
}

void TestPrivateFolder::ownerOnlyFolder()
{
    QFETCH(QString, asked);
    QFETCH(QString, existing);
    QFETCH(int, modeBefore);
    QFETCH(QString, narrowed);
    QFETCH(int, modeAfter);

    QTemporaryDir temp;
    const QString root = temp.path() + QLatin1Char('/');
    // The umask must not be what makes a new folder private.
    const mode_t umaskBefore = ::umask(0);
    if (existing == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(root + narrowed));
        // chmod gives the exact starting mode, whatever mode mkpath produced under the zero umask.
        QCOMPARE(::chmod(QFile::encodeName(root + narrowed).constData(), mode_t(modeBefore)), 0);
    } else if (existing == QLatin1String("link")) {
        QVERIFY(QDir().mkpath(root + narrowed));
        QCOMPARE(::chmod(QFile::encodeName(root + narrowed).constData(), mode_t(modeBefore)), 0);
        // The link stands at the asked path and points at "target", so the mode checked afterwards
        // is the target's own.
        QVERIFY(QFile::link(root + narrowed, root + asked));
    }
    QString error;
    const bool made = platform::makeOwnerOnlyFolder(root + asked, &error);
    ::umask(umaskBefore);
    QVERIFY2(made, qPrintable(error));
    // Success must come with an empty error text as well as a true result.
    QVERIFY(error.isEmpty());
    QCOMPARE(modeOf(root + narrowed), modeAfter);
}

// A plain file already at the asked path must make the call fail with an error text.
void TestPrivateFolder::notAFolderIsRefused()
{
    QTemporaryDir temp;
    const QString file = temp.path() + QStringLiteral("/members");
    QVERIFY(TempInstall::writeFile(file, "a file, not a folder"));
    QString error;
    QVERIFY(!platform::makeOwnerOnlyFolder(file, &error));
    QVERIFY(!error.isEmpty());
    // The file's unchanged contents show that the call neither replaced nor rewrote it.
    QCOMPARE(readAll(file), QByteArray("a file, not a folder"));
}

QTEST_GUILESS_MAIN(TestPrivateFolder)
#include "tst_privatefolder.moc"
