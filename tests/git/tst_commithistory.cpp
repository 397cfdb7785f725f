// The commit history as the log shows it, what a selection in the log picks, and the log written to
// a file: the rules, without a window.
#include "git/CommitHistory.h"
#include "git/LogPageCommands.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Checks, without any window, four things. It checks how raw git log output becomes the lines the
// log shows, both in one call to commitHistoryLines and through a CommitHistoryFormatter fed the
// same text in arbitrary pieces. It checks which commit id or signature a selection in the log
// yields. It checks how the log text is written to a file, including failure and a size limit.
// Each data-driven slot reads its _data table through QFETCH by column name, so a column renamed
// on one side must be renamed on the other.
const QString delimiter = QStringLiteral("@@@@@COMMIT_DELIMITER@@@@@");
// Both hashes are 40 hexadecimal digits, the longest length isCommitId accepts, so hashA plus one
// digit makes the too-long case in commitIds_data.
const QString hashA = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
const QString hashB = QStringLiteral("fedcba9876543210fedcba9876543210fedcba98");
// The dates have the shape of git's %ai field. The formatter copies them unchanged after the
// author and " @ ".
const QString dateA = QStringLiteral("2024-03-05 10:11:12 +0100");
const QString dateB = QStringLiteral("2024-03-04 09:00:00 +0100");
// This is the line of 16 hyphens that the expected rows show before every commit's ID line.
const QString hyphens = QStringLiteral("----------------");

// One record as git prints it for the history's format.
QString record(const QString& hash, const QString& author, const QString& date, const QString& message)
{
    // Records carry no separator of their own. The next record's delimiter follows the previous
    // message directly, so a message ends only where another delimiter begins or the output ends.
    return delimiter + hash + QLatin1Char('|') + author + QLatin1Char('|') + date + QLatin1Char('|') + message;
}
} // namespace

class TestCommitHistory : public QObject {
    Q_OBJECT

private slots:
    void gitArguments();
    void historyLines_data();
    void historyLines();
    void commitIds_data();
    void commitIds();
    void picks_data();
    void picks();
    void signatureTexts_data();
    void signatureTexts();
    void logFile_data();
    void logFile();
    void logFileReplacesTheOldOne();
    void logFileThatCannotBeWritten();
    void fullDiskKeepsTheEarlierLogFile();
};

void TestCommitHistory::gitArguments()
{
    // The delimiter inside the --pretty format must be the same text that the formatter splits on.
    // The fields %H, %an, %ai and %B are joined by '|', which is why a '|' in the message is
    // significant in the rows below.
    QCOMPARE(commitHistoryArguments(),
             (QStringList{QStringLiteral("--no-pager"), QStringLiteral("log"),
                          QStringLiteral("--pretty=format:@@@@@COMMIT_DELIMITER@@@@@%H|%an|%ai|%B"),
                          QStringLiteral("--date=local")}));
}

void TestCommitHistory::historyLines_data()
{
    // Here output is git's raw text and lines is what the log must show for it, one entry per
    // display line.
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("lines");

    // As the synchronous runner hands it back: every line ended by CR LF.
    QTest::newRow("two commits")
        << record(hashA, QStringLiteral("Ann Lee"), dateA, QStringLiteral("Second\r\n\r\n"))
               + record(hashB, QStringLiteral("Bo"), dateB, QStringLiteral("First\r\n"))
        << QStringList{hyphens, QStringLiteral("ID:") + hashA, QStringLiteral("Ann Lee @ ") + dateA,
                       QStringLiteral("Subject: Second"), hyphens, QStringLiteral("ID:") + hashB,
                       QStringLiteral("Bo @ ") + dateB, QStringLiteral("Subject: First")};
    // The message field ends at the next '|', so "left | right" leaves "left ", with its trailing
    // blank kept, because the subject is not trimmed.
    QTest::newRow("a subject holding \"|\" shows its text before it")
        << record(hashA, QStringLiteral("Ann"), dateA, QStringLiteral("left | right\r\n"))
        << QStringList{hyphens, QStringLiteral("ID:") + hashA, QStringLiteral("Ann @ ") + dateA,
                       QStringLiteral("Subject: left ")};
    // The subject line keeps its text as it is. Later lines are trimmed: "   the body  " becomes
    // "the body", "\tmore" becomes "more", and the empty line between them disappears.
    QTest::newRow("a blank line in the message leaves no trace, further lines follow trimmed")
        << record(hashA, QStringLiteral("Ann"), dateA,
                  QStringLiteral("{Ann Lee:abc:1} Title\r\n\r\n   the body  \r\n\tmore\r\n"))
        << QStringList{hyphens, QStringLiteral("ID:") + hashA, QStringLiteral("Ann @ ") + dateA,
                       QStringLiteral("Subject: {Ann Lee:abc:1} Title"), QStringLiteral("the body"),
                       QStringLiteral("more")};
    // A later message line with at least three '|' is taken as hash, author, date and subject.
    // "a|b|c|d|e" therefore shows as ID:a, "b @ c" and "Subject: d", and the part after the fourth
    // '|' is lost.
    QTest::newRow("a further line with three \"|\" reads as a commit of its own")
        << record(hashA, QStringLiteral("Ann"), dateA, QStringLiteral("Title\r\na|b|c|d|e\r\n"))
        << QStringList{hyphens, QStringLiteral("ID:") + hashA, QStringLiteral("Ann @ ") + dateA,
                       QStringLiteral("Subject: Title"), hyphens, QStringLiteral("ID:a"), QStringLiteral("b @ c"),
                       QStringLiteral("Subject: d")};
    // The delimiter is recognised regardless of letter case.
    QTest::newRow("the delimiter in another letter case")
        << QStringLiteral("@@@@@commit_Delimiter@@@@@") + hashA + QStringLiteral("|Ann|") + dateA
               + QStringLiteral("|T\r\n")
        << QStringList{hyphens, QStringLiteral("ID:") + hashA, QStringLiteral("Ann @ ") + dateA,
                       QStringLiteral("Subject: T")};
    // Empty fields still produce their lines: an empty author leaves " @ " before the date, and an
    // empty message leaves "Subject: " with nothing after it.
    QTest::newRow("empty pieces count")
        << record(hashA, QString(), dateA, QString())
        << QStringList{hyphens, QStringLiteral("ID:") + hashA, QStringLiteral(" @ ") + dateA, QStringLiteral("Subject: ")};
    // Text without any delimiter is passed through line by line, with only its line ending
    // removed.
    QTest::newRow("git's error text passes as it is")
        << QStringLiteral("fatal: not a git repository (or any of the parent directories): .git\r\n")
        << QStringList{QStringLiteral("fatal: not a git repository (or any of the parent directories): .git")};
    // Bare LF endings split lines the same way as CR LF, and non-ASCII text is kept unchanged.
    QTest::newRow("line feeds only, non-ASCII")
        << record(hashA, QStringLiteral("Zoë Ünal"), dateA, QStringLiteral("Größe ändern\n\nweiter ✓\n"))
        << QStringList{hyphens, QStringLiteral("ID:") + hashA, QStringLiteral("Zoë Ünal @ ") + dateA,
                       QStringLiteral("Subject: Größe ändern"), QStringLiteral("weiter ✓")};
    // A line of only blanks and tabs counts as blank and is dropped. A last line without a line
    // break is still emitted by finish().
    QTest::newRow("no final line break, a blank line of its own")
        << record(hashA, QStringLiteral("Ann"), dateA, QStringLiteral("T\r\n \t \r\nlast"))
        << QStringList{hyphens, QStringLiteral("ID:") + hashA, QStringLiteral("Ann @ ") + dateA, QStringLiteral("Subject: T"),
                       QStringLiteral("last")};
    // The stray '@' becomes a line of its own. The delimiter that starts one character later is
    // still found, even though the text up to it begins like a delimiter.
    QTest::newRow("a delimiter right after another's first @")
        << QStringLiteral("@") + record(hashA, QStringLiteral("Ann"), dateA, QStringLiteral("T"))
        << QStringList{QStringLiteral("@"), hyphens, QStringLiteral("ID:") + hashA, QStringLiteral("Ann @ ") + dateA,
                       QStringLiteral("Subject: T")};
    // Empty output gives no lines at all, not one empty line.
    QTest::newRow("nothing") << QString() << QStringList{};
}

void TestCommitHistory::historyLines()
{
    QFETCH(QString, output);
    QFETCH(QStringList, lines);
    QCOMPARE(commitHistoryLines(output), lines);

    // Git's output comes in parts cut anywhere (inside a delimiter, between CR and LF): the lines
    // are the same, whether taken after each part or once at the end.
    for (qsizetype cut = 0; cut <= output.size(); ++cut) {
        CommitHistoryFormatter formatter;
        formatter.add(QStringView(output).first(cut));
        QString taken = formatter.take();
        formatter.add(QStringView(output).sliced(cut));
        formatter.finish();
        const QString rest = formatter.take();
        // Each take() returns lines joined by '\n' without a trailing one, so the two halves need
        // a '\n' between them only when both are non-empty.
        if (!taken.isEmpty() && !rest.isEmpty())
            taken += QLatin1Char('\n');
        taken += rest;
        // QString::split on an empty string yields one empty element, so empty text is mapped to
        // an empty list to match the "nothing" row.
        QCOMPARE(taken.isEmpty() ? QStringList() : taken.split(QLatin1Char('\n')), lines);
    }
    // Feeding one character at a time places a piece boundary inside every delimiter and between
    // every CR and its LF.
    CommitHistoryFormatter byCharacter;
    for (const QChar c : output)
        byCharacter.add(QStringView(&c, 1));
    byCharacter.finish();
    QCOMPARE(byCharacter.take(), lines.join(QLatin1Char('\n')));
}

void TestCommitHistory::commitIds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // Accepted ids are 7 to 40 hexadecimal digits in either case, and the whole text must be
    // digits. The rows on each side of both bounds pin the range.
    QTest::newRow("7 digits") << QStringLiteral("1234567") << true;
    QTest::newRow("40 digits, both cases") << QStringLiteral("0123456789abcdefABCDEF0123456789abcdef01") << true;
    QTest::newRow("6 digits") << QStringLiteral("123456") << false;
    QTest::newRow("41 digits") << hashA + QStringLiteral("0") << false;
    QTest::newRow("not hexadecimal") << QStringLiteral("123456g") << false;
    QTest::newRow("an option") << QStringLiteral("--force") << false;
    QTest::newRow("a blank inside") << QStringLiteral("1234 567") << false;
    // A trailing line feed is not stripped here, so "1234567\n" fails the digit check.
    QTest::newRow("a line feed last") << QStringLiteral("1234567\n") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestCommitHistory::commitIds()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(isCommitId(text), accepted);
}

void TestCommitHistory::picks_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("commitId");
    QTest::addColumn<bool>("signature");
    // pickFromLog removes "ID:" and hands the remainder to the same id check, so "ID:123456" (six
    // digits) yields no id.
    QTest::newRow("ID and 7 digits") << QStringLiteral("ID:1234567") << QStringLiteral("1234567") << false;
    QTest::newRow("ID and 6 digits") << QStringLiteral("ID:123456") << QString() << false;
    // Leading and trailing blanks and tabs are trimmed before the check.
    QTest::newRow("a whole hash with blanks around") << QStringLiteral("  ID:") + hashA + QStringLiteral(" \t")
                                                     << hashA << false;
    // A line break is not trimmed away like the blanks, so a whole log line picked with its break
    // yields no id.
    QTest::newRow("the line with its break") << QStringLiteral("ID:") + hashA + QStringLiteral("\n") << QString() << false;
    QTest::newRow("the line with a carriage return") << QStringLiteral("ID:") + hashA + QStringLiteral("\r") << QString()
                                                     << false;
    QTest::newRow("two lines") << QStringLiteral("ID:1234567\nAnn @ x") << QString() << false;
    // Every "ID:" is removed wherever it stands. What remains here is "x1234567", which fails only
    // because 'x' is not a hexadecimal digit.
    QTest::newRow("ID not at the start") << QStringLiteral("xID:1234567") << QString() << false;
    // Only upper-case "ID:" is removed. "id:1234567" keeps its letters and fails the digit check.
    QTest::newRow("id in lower case") << QStringLiteral("id:1234567") << QString() << false;
    QTest::newRow("every ID: is removed") << QStringLiteral("ID:ID:1234567") << QStringLiteral("1234567") << false;
    // Any remainder that is not a commit id leaves commitId empty, so no other text gets through
    // as an id.
    QTest::newRow("a text that is no commit id") << QStringLiteral("ID:rm -rf /x") << QString() << false;
    // These four letters take eight bytes in UTF-8 but are neither hexadecimal nor seven
    // characters long, so no id is picked.
    QTest::newRow("non-ASCII long enough in bytes") << QStringLiteral("ID:äöüß") << QString() << false;
    // A trimmed selection in braces sets signature and leaves commitId empty. The two results
    // exclude each other in every row.
    QTest::newRow("a signature") << QStringLiteral("{Ann Lee:572032da:1700000000}") << QString() << true;
    QTest::newRow("a signature with blanks around") << QStringLiteral(" {Ann Lee:5720:17} \n") << QString() << true;
    QTest::newRow("an open brace only") << QStringLiteral("{Ann Lee:5720:17") << QString() << false;
    QTest::newRow("nothing selected") << QString() << QString() << false;
}

void TestCommitHistory::picks()
{
    QFETCH(QString, selection);
    QFETCH(QString, commitId);
    QFETCH(bool, signature);
    // LogPick carries both outcomes. An empty commitId with signature false means the selection
    // picks nothing.
    const LogPick pick = pickFromLog(selection);
    QCOMPARE(pick.commitId, commitId);
    QCOMPARE(pick.signature, signature);
}

void TestCommitHistory::signatureTexts_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("isSignature");
    QTest::addColumn<QString>("inner");
    QTest::newRow("a signature") << QStringLiteral(" {Ann Lee:572032da:1700000000} ") << true
                                 << QStringLiteral("Ann Lee:572032da:1700000000");
    // After trimming, the text must start with '{' and end with '}'. Every brace is then removed,
    // including inner ones, so "{a{b}c}" gives "abc".
    QTest::newRow("every brace removed") << QStringLiteral("{a{b}c}") << true << QStringLiteral("abc");
    // "{}" is still a signature, with an empty inner text. That is why the result is an optional
    // and not an empty string.
    QTest::newRow("empty braces") << QStringLiteral("{}") << true << QString();
    QTest::newRow("no closing brace") << QStringLiteral("{Ann") << false << QString();
    QTest::newRow("no braces") << QStringLiteral("Ann Lee") << false << QString();
}

void TestCommitHistory::signatureTexts()
{
    QFETCH(QString, selection);
    QFETCH(bool, isSignature);
    QFETCH(QString, inner);
    const std::optional<QString> text = signatureText(selection);
    QCOMPARE(text.has_value(), isSignature);
    if (text)
        QCOMPARE(*text, inner);
}

void TestCommitHistory::logFile_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // Each '\n' becomes CR LF and a final CR LF is added even when the text has none, so "a\nb" is
    // written as "a\r\nb\r\n".
    QTest::newRow("lines end with CR LF, the last too") << QStringLiteral("a\nb") << QByteArray("a\r\nb\r\n");
    // A text that already ends with '\n' still gets the extra CR LF, so "a\n\nb\n" ends in two CR
    // LF pairs.
    QTest::newRow("empty lines kept") << QStringLiteral("a\n\nb\n") << QByteArray("a\r\n\r\nb\r\n\r\n");
    QTest::newRow("UTF-8 without a byte-order mark") << QStringLiteral("Größe ✓")
                                                     << QByteArray("Gr\xc3\xb6\xc3\x9f" "e \xe2\x9c\x93\r\n");
    // An empty log writes zero bytes, not a lone CR LF.
    QTest::newRow("an empty log gives an empty file") << QString() << QByteArray();
}

void TestCommitHistory::logFile()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // The temporary directory and everything in it is removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    QVERIFY(writeLogFile(path, text));
    QCOMPARE(readAll(path), bytes);
}

void TestCommitHistory::logFileReplacesTheOldOne()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    QFile old(path);
    // The old file is 1000 bytes, longer than the new content, so any byte left beyond "short\r\n"
    // would show that the file was not fully replaced.
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write(QByteArray(1000, 'x')) == 1000);
    old.close();
    QVERIFY(writeLogFile(path, QStringLiteral("short")));
    QCOMPARE(readAll(path), QByteArray("short\r\n"));
}

void TestCommitHistory::logFileThatCannotBeWritten()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // A folder in the way, and a folder that does not exist.
    QVERIFY(!writeLogFile(dir.filePath(QStringLiteral("folder")), QStringLiteral("a")));
    QVERIFY(!writeLogFile(dir.filePath(QStringLiteral("missing/log.txt")), QStringLiteral("a")));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
}

void TestCommitHistory::fullDiskKeepsTheEarlierLogFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    QVERIFY(writeLogFile(path, QStringLiteral("yesterday's log")));
    {
        // The inner block ends the size limit before the checks below, which read the file again.
        const FileSizeLimit full(64);
        QVERIFY(full.ok());
        // The 200-character text is too large under the limit, so writeLogFile reports failure.
        QVERIFY(!writeLogFile(path, QString(200, QLatin1Char('l'))));
    }
    // After the failed write the earlier content is still complete.
    QCOMPARE(readAll(path), QByteArray("yesterday's log\r\n"));
    // Hidden files are listed too, so no leftover file from the failed write may remain next to
    // log.txt.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("log.txt")});
}

// GUILESS_MAIN runs without a GUI application, because none of these rules need a window.
QTEST_GUILESS_MAIN(TestCommitHistory)
#include "tst_commithistory.moc"
