// The captures' file: its bytes, reading any line break back, and a file that cannot be read or
// written losing nothing.
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShippedEnglish.h"
#include "tests/support/TempInstall.h"
#include "tests/support/TestFiles.h"
#include "tools/CaptureFile.h"
#include "tools/CaptureStore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Each slot gets a fresh temporary folder from init, so path() names a file that no earlier slot
// touched. The tests drive the free functions encodeCaptures, decodeCaptures, saveCaptures and
// loadCaptures, and the CaptureStore that wraps them with dialogs.
class TestCaptureFile : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before every test function and every data row. Assigning a new
    // QTemporaryDir destroys the previous one, and with it the previous folder.
    void init();

    void encoding_data();
    void encoding();
    void decoding_data();
    void decoding();
    void oddTextsRoundTrip();
    void saveReplacesTheWholeFile();
    void fileIsTheOwnersAlone_data();
    void fileIsTheOwnersAlone();
    void missingFileIsAnEmptyList();
    void unreadableFileIsKept_data();
    void unreadableFileIsKept();
    void failedSaveIsToldOnce();
    void fullDiskKeepsTheSavedCaptures();

private:
    // The default is the captures file itself. Other names still land in the same temporary
    // folder, for example "gone/captures.txt", whose parent folder does not exist.
    [[nodiscard]] QString path(const QString& name = QStringLiteral("captures.txt")) const { return dir_->filePath(name); }

    // Held by pointer so that init can replace it for each test.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestCaptureFile::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestCaptureFile::encoding_data()
{
    QTest::addColumn<QStringList>("captures");
    QTest::addColumn<QByteArray>("bytes");
    // An empty list writes zero bytes, not a lone line break.
    QTest::newRow("no captures") << QStringList{} << QByteArray();
    QTest::newRow("one a line, in order") << QStringList{QStringLiteral("one"), QStringLiteral("two")}
                                          << QByteArray("one\ntwo\n");
    // Each of CR LF, LF and a lone CR becomes the single byte 0xFC, and LF ends the capture:
    // "a\r\nb\nc\rd" becomes a FC b FC c FC d LF.
    QTest::newRow("every kind of break is one mark") << QStringList{QStringLiteral("a\r\nb\nc\rd")}
                                                     << QByteArray("a\xFC" "b\xFC" "c\xFC" "d\n");
    // Two breaks in a row are two marks, so the empty line inside the capture survives decoding.
    QTest::newRow("empty lines inside stay") << QStringList{QStringLiteral("a\n\nb")} << QByteArray("a\xFC\xFC" "b\n");
    // In UTF-8, ü is the two bytes C3 BC. The byte 0xFC never occurs in valid UTF-8, so a
    // capture's own text can never be mistaken for the mark.
    QTest::newRow("non-ASCII as UTF-8") << QStringList{QStringLiteral("\u00FC\u20AC \U0001F600")}
                                        << QByteArray("\xC3\xBC\xE2\x82\xAC \xF0\x9F\x98\x80\n");
    QTest::newRow("quotes, backslashes and tabs as they are")
        << QStringList{QStringLiteral("say \"hi\"\tC:\\dir\\")} << QByteArray("say \"hi\"\tC:\\dir\\\n");
    // The reader drops a leading byte-order mark; the capture's own comes after the one written for it.
    QTest::newRow("a first capture beginning with U+FEFF")
        << QStringList{QStringLiteral("\uFEFFmark"), QStringLiteral("two")} << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFmark\ntwo\n");
    // The first capture here is "one", so no leading mark is written, and the later capture's
    // U+FEFF goes out as its plain bytes EF BB BF.
    QTest::newRow("U+FEFF at the start of a later capture only")
        << QStringList{QStringLiteral("one"), QStringLiteral("\uFEFFtwo")} << QByteArray("one\n\xEF\xBB\xBFtwo\n");
}

// The encoder's bytes and the file's bytes must be identical, so saveCaptures adds no header or
// padding beyond what encodeCaptures makes.
void TestCaptureFile::encoding()
{
    QFETCH(QStringList, captures);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encodeCaptures(captures), bytes);
    QVERIFY(saveCaptures(captures, path()));
    QCOMPARE(readAll(path()), bytes);
}

// Whatever break ends each line in the file, breaks inside a capture (the 0xFC byte) always come
// back as LF.
void TestCaptureFile::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("captures");
    const QStringList two{QStringLiteral("a"), QStringLiteral("b\nc")};
    QTest::newRow("LF") << QByteArray("a\nb\xFC" "c\n") << two;
    QTest::newRow("CR LF, as written on Windows") << QByteArray("a\r\nb\xFC" "c\r\n") << two;
    QTest::newRow("CR") << QByteArray("a\rb\xFC" "c\r") << two;
    // The last capture is read even without a break after it.
    QTest::newRow("no final break") << QByteArray("a\nb\xFC" "c") << two;
    // A leading EF BB BF is dropped before the first capture is read.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "a\r\nb\xFC" "c\r\n") << two;
    QTest::newRow("empty") << QByteArray() << QStringList{};
    // An empty line in the middle is kept as an empty QString. Only a file with no bytes at all
    // gives an empty list.
    QTest::newRow("an empty line is an empty capture")
        << QByteArray("a\n\nb\n") << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
    QTest::newRow("nothing trimmed or merged")
        << QByteArray("  x \nX\n") << QStringList{QStringLiteral("  x "), QStringLiteral("X")};
}

// Only the decoder is checked here; reading real files is covered by the round-trip test.
void TestCaptureFile::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, captures);
    QCOMPARE(decodeCaptures(bytes), captures);
}

// Each text hits one of the encoder's special cases, and saving then loading must return exactly
// the same list.
void TestCaptureFile::oddTextsRoundTrip()
{
    const QStringList odd{
        QStringLiteral("\uFEFFfirst, beginning with what a byte-order mark is"),
        QStringLiteral("\"quoted\""),
        QStringLiteral("ends with a backslash\\"),
        QStringLiteral("three\nlines\nhere"),
        QStringLiteral("\u00E7a va \u00FC\u00DF \u4E2D\u6587 \U0001F44D"),
        QStringLiteral("{\"grpid\":\"1\"}"),
        QStringLiteral("  blanks kept  "),
        QStringLiteral("\u00FC"), // the letter whose Latin-1 byte is the line-break mark
        QStringLiteral("\uFEFF"),
        QStringLiteral("\uFEFF\uFEFFtwo of them"),
    };
    QVERIFY(saveCaptures(odd, path()));
    QCOMPARE(loadCaptures(path()), std::optional<QStringList>(odd));
    // A Windows line break inside a capture comes back as LF.
    QVERIFY(saveCaptures({QStringLiteral("a\r\nb")}, path()));
    // The round trip changes CR LF: encoding turns it into 0xFC, and decoding turns 0xFC into LF.
    QCOMPARE(loadCaptures(path()), std::optional<QStringList>(QStringList{QStringLiteral("a\nb")}));
}

void TestCaptureFile::saveReplacesTheWholeFile()
{
    // The first file is longer, so any bytes not removed by the second save would show after
    // "x\n".
    QVERIFY(saveCaptures({QStringLiteral("a long first capture"), QStringLiteral("second")}, path()));
    QVERIFY(saveCaptures({QStringLiteral("x")}, path()));
    QCOMPARE(readAll(path()), QByteArray("x\n"));
    // Nothing is left beside it.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("captures.txt")});
}

void TestCaptureFile::fileIsTheOwnersAlone_data()
{
    // The rows cover an absent file and files with wider modes. Saving must end at 0600 either
    // way.
    QTest::addColumn<int>("before"); // the mode of a file there before; -1: none
    QTest::newRow("a new file") << -1;
    QTest::newRow("one an earlier version left readable by all") << 0644;
    QTest::newRow("one writable by the group") << 0664;
}

void TestCaptureFile::fileIsTheOwnersAlone()
{
    QFETCH(int, before);
    // Copied texts include what other programs hold private (a manager key copied from a mail).
    const QByteArray name = QFile::encodeName(path());
    // chmod runs after the write so the row's mode is exactly the one asked for, whatever mode
    // writeFile uses.
    if (before >= 0) {
        QVERIFY(TempInstall::writeFile(path(), "older\n"));
        QCOMPARE(::chmod(name.constData(), mode_t(before)), 0);
    }
    // With the umask at zero, a mode of 0600 can only come from saveCaptures itself, not from a
    // process mask stripping the group and other bits.
    const mode_t previous = ::umask(0);
    const bool saved = saveCaptures({QStringLiteral("copied")}, path());
    ::umask(previous);
    // The umask is restored before checking, so a failing QVERIFY, which returns at once, does not
    // leave the mask at zero for later tests.
    QVERIFY(saved);
    QCOMPARE(modeOf(path()), 0600);
    QCOMPARE(readAll(path()), QByteArray("copied\n"));
}

// A missing file is not an error. loadCaptures returns an engaged empty list with no error text,
// and the store stays writable without showing any dialog.
void TestCaptureFile::missingFileIsAnEmptyList()
{
    QString error;
    QCOMPARE(loadCaptures(path(), &error), std::optional<QStringList>(QStringList{}));
    QVERIFY(error.isEmpty());
    InstalledDialogs dialogs;
    CaptureStore store(path());
    QVERIFY(store.load().isEmpty());
    QVERIFY(store.writable());
    QVERIFY(dialogs.calls().isEmpty());
}

void TestCaptureFile::unreadableFileIsKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("a named pipe, which would block a read") << QStringLiteral("fifo");
    QTest::newRow("no read permission") << QStringLiteral("mode 000");
}

void TestCaptureFile::unreadableFileIsKept()
{
    QFETCH(QString, kind);
    const QByteArray name = QFile::encodeName(path());
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path()));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else {
        QVERIFY(saveCaptures({QStringLiteral("kept")}, path()));
        // Empty permissions give mode 000.
        QVERIFY(QFile::setPermissions(path(), QFileDevice::Permissions()));
        // If the open still succeeds, this process ignores file permissions and the row cannot
        // show anything, so it is skipped.
        if (QFile file(path()); file.open(QIODevice::ReadOnly))
            QSKIP("This user reads any file (root)");
    }

    QString error;
    // An empty optional, unlike the empty list for a missing file, tells the caller that something
    // is there that could not be read.
    QCOMPARE(loadCaptures(path(), &error), std::nullopt);
    QVERIFY(!error.isEmpty());

    // The English texts are loaded so that the shown message has real text, which is then searched
    // for the path.
    ShippedEnglish english;
    QVERIFY(english.loaded());
    InstalledDialogs dialogs;
    dialogs.expectBox(TextMatch::key(QStringLiteral("msg650")), DlgButton::Ok).icon(DlgIcon::Warning).buttons({DlgButton::Ok});
    CaptureStore store(path());
    QVERIFY(store.load().isEmpty());
    VERIFY_DIALOGS_DONE(dialogs);
    QVERIFY(dialogs.calls().first().text.contains(path()));
    // An unreadable file makes the store read-only for the rest of the run, so its saves do not
    // touch the path.
    QVERIFY(!store.writable());
    // The captures of the run never replace what the file holds.
    store.save({QStringLiteral("new")});
    // lstat looks at the path itself without following links, so the check sees exactly what sits
    // there after the save.
    struct stat info {};
    QCOMPARE(::lstat(name.constData(), &info), 0);
    if (kind == QLatin1String("folder"))
        QVERIFY(S_ISDIR(info.st_mode));
    else if (kind == QLatin1String("fifo"))
        QVERIFY(S_ISFIFO(info.st_mode));
    else
        QCOMPARE(int(info.st_mode & 0777), 0);
    // The refused save shows no second dialog; only the warning from the load was shown.
    QCOMPARE(dialogs.calls().size(), 1);
}

void TestCaptureFile::failedSaveIsToldOnce()
{
    ShippedEnglish english;
    QVERIFY(english.loaded());
    InstalledDialogs dialogs;
    // The folder "gone" is never made, so every save to this path fails until it is created.
    const QString gone = path(QStringLiteral("gone/captures.txt"));
    QString error;
    QVERIFY(!saveCaptures({QStringLiteral("a")}, gone, &error));
    QVERIFY(!error.isEmpty());

    CaptureStore store(gone);
    QVERIFY(store.load().isEmpty());
    // Only one msg651 warning is expected, although both saves fail: the store reports the first
    // failure in a run of failures.
    dialogs.expectBox(TextMatch::key(QStringLiteral("msg651")), DlgButton::Ok).icon(DlgIcon::Warning);
    store.save({QStringLiteral("a")});
    store.save({QStringLiteral("a"), QStringLiteral("b")});
    VERIFY_DIALOGS_DONE(dialogs);
    QCOMPARE(dialogs.calls().size(), 1);
    QVERIFY(dialogs.calls().first().text.contains(gone));
    // Once the folder is back, saving works again without a word.
    QVERIFY(QDir().mkpath(path(QStringLiteral("gone"))));
    store.save({QStringLiteral("c")});
    // The file gets only the list of the latest save.
    QCOMPARE(readAll(gone), QByteArray("c\n"));
    // Success after the failures shows nothing more.
    QCOMPARE(dialogs.calls().size(), 1);
}

void TestCaptureFile::fullDiskKeepsTheSavedCaptures()
{
    const QStringList saved{QStringLiteral("first"), QStringLiteral("second")};
    QVERIFY(saveCaptures(saved, path()));
    const QByteArray before = readAll(path());
    {
        // The old file ("first\nsecond\n", 13 bytes) fits within the 64-byte limit. The new list,
        // with its 200 'c's, needs at least 213 bytes and does not.
        const FileSizeLimit full(64);
        QVERIFY(full.ok());
        QString error;
        QVERIFY(!saveCaptures(saved + QStringList{QString(200, QLatin1Char('c'))}, path(), &error));
        QVERIFY(!error.isEmpty());
    }
    // The limit ends with its scope. The failed save left the old bytes untouched, with no
    // truncation and no partial write.
    QCOMPARE(readAll(path()), before);
    QCOMPARE(loadCaptures(path()), std::optional<QStringList>(saved));
    // No partly written or temporary file is left beside the captures file.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("captures.txt")});
}

QTEST_GUILESS_MAIN(TestCaptureFile)
#include "tst_capturefile.moc"
