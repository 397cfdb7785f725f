// Matching file names against the lines of a repository's ignore file.
#include "core/AppErrors.h"
#include "core/TextTrim.h"
#include "git/IgnoreList.h"
#include "git/Regex.h"
#include "tests/git/RepoTree.h"

#include <QRandomGenerator>
#include <QTest>

// Checks three pieces: wildcardToRegex turns an ignore pattern into an expression, readIgnoreFile
// splits the file into raw lines, and matchesIgnoreLines tests a name against those lines and
// reports each line whose expression is refused.
class TestIgnoreList : public QObject {
    Q_OBJECT

private slots:
    void wildcardToRegex_data();
    void wildcardToRegex();
    void matches_data();
    void matches();
    void refusedPatternMatchesNothingAndIsReported();
    void sameAnswerAsEachLineAlone();
    void changedLinesAreMatchedAsTheyNowStand();
    void readingTheFile_data();
    void readingTheFile();
    void unreadableFilePropagates();
};

void TestIgnoreList::wildcardToRegex_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("regex");

    QTest::newRow("extension") << "*.log" << "^.*\\.log$";
    QTest::newRow("one character") << "a?b" << "^a.b$";
    QTest::newRow("two asterisks") << "**" << "^.*.*$";
    QTest::newRow("empty") << "" << "^$";
    QTest::newRow("copied as they stand") << "a|b{}/!" << "^a|b{}/!$";
    QTest::newRow("escaped") << "x.(y)[z]$+^\\" << "^x\\.\\(y\\)\\[z\\]\\$\\+\\^\\\\$";
    QTest::newRow("non-ASCII") << QString::fromUtf8("ü*") << QString::fromUtf8("^ü.*$");
}

void TestIgnoreList::wildcardToRegex()
{
    QFETCH(QString, pattern);
    QFETCH(QString, regex);
    QCOMPARE(::wildcardToRegex(pattern), regex);
}

// Each row is a whole ignore file as raw bytes, a name, and whether the name is ignored.
// Characters passed through keep their expression meaning. "a|b" becomes "^a|b$", which matches
// "abc" through its first branch and "xb" through its second, but not "xa". "a{2}" matches "aa".
void TestIgnoreList::matches_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ignored");

    QTest::newRow("comment and blank line skipped") << QByteArray("# logs\n\n*.log\n") << "debug.log" << true;
    QTest::newRow("blanks and tab around the line") << QByteArray("  *.tmp \t\n") << "a.tmp" << true;
    QTest::newRow("control characters trimmed") << QByteArray("\x01*.tmp\x1f\n") << "a.tmp" << true;
    QTest::newRow("folder pattern never matches") << QByteArray("build/\n") << "x.o" << false;
    QTest::newRow("folder pattern, folder's name") << QByteArray("build/\n") << "build" << false;
    QTest::newRow("whole name must match") << QByteArray("*.txt\n") << "notes.txt.bak" << false;
    QTest::newRow("? is one character") << QByteArray("?.c\n") << "a.c" << true;
    QTest::newRow("? is not two") << QByteArray("?.c\n") << "ab.c" << false;
    QTest::newRow("dot is literal") << QByteArray("a.b\n") << "axb" << false;
    QTest::newRow("dot, same name") << QByteArray("a.b\n") << "a.b" << true;
    QTest::newRow("case matters") << QByteArray("*.LOG\n") << "debug.log" << false;
    QTest::newRow("comments and blanks only") << QByteArray("# one\n\n   \n#*.log\n") << "debug.log" << false;
    QTest::newRow("name with a line feed") << QByteArray("*.log\n") << "a.log\n" << false;
    QTest::newRow("name with a line feed inside") << QByteArray("*.log\n") << "a\nb.log" << true;
    QTest::newRow("CR LF lines") << QByteArray("*.tmp\r\n*.log\r\n") << "a.log" << true;
    QTest::newRow("CR lines") << QByteArray("*.tmp\r*.log\r") << "a.log" << true;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF*.log\n") << "a.log" << true;
    QTest::newRow("no final line break") << QByteArray("*.tmp\n*.log") << "a.log" << true;
    QTest::newRow("! does not take a file back") << QByteArray("*.log\n!keep.log\n") << "keep.log" << true;
    QTest::newRow("! is an ordinary character") << QByteArray("!keep.log\n") << "!keep.log" << true;
    QTest::newRow("brackets stand for themselves") << QByteArray("[ab].txt\n") << "a.txt" << false;
    QTest::newRow("brackets, same name") << QByteArray("[ab].txt\n") << "[ab].txt" << true;
    QTest::newRow("| keeps its meaning") << QByteArray("a|b\n") << "abc" << true;
    QTest::newRow("| keeps its meaning, end") << QByteArray("a|b\n") << "xb" << true;
    QTest::newRow("| keeps its meaning, neither") << QByteArray("a|b\n") << "xa" << false;
    QTest::newRow("braces repeat") << QByteArray("a{2}\n") << "aa" << true;
    QTest::newRow("non-ASCII name") << QString::fromUtf8("*.bäk\n").toUtf8() << QString::fromUtf8("x.bäk") << true;
    QTest::newRow("empty file") << QByteArray("") << "a.log" << false;
}

// The file goes to disk and back through readIgnoreFile, so line splitting, trimming and skipping
// act as they do in use. None of these rows may report a refused line.
void TestIgnoreList::matches()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    QFETCH(bool, ignored);

    RepoTree tree;
    QVERIFY(tree.write(QStringLiteral(".gitignore"), file));
    const std::optional<QStringList> lines = readIgnoreFile(tree.path(QStringLiteral(".gitignore")));
    QVERIFY(lines.has_value());
    QStringList refused;
    QCOMPARE(matchesIgnoreLines(name, *lines, [&](const QString& line, const QString&) { refused << line; }), ignored);
    QCOMPARE(refused, QStringList());
}

// Here "a{2,1}" (minimum above maximum) and "*{2}" are expected to fail to compile. They are
// reported trimmed, as "a{2,1}", each with a non-empty reason.
void TestIgnoreList::refusedPatternMatchesNothingAndIsReported()
{
    const QStringList lines{QStringLiteral("  a{2,1} "), QStringLiteral("*{2}"), QStringLiteral("*.log")};
    QStringList refused;
    QStringList reasons;
    const auto report = [&](const QString& line, const QString& reason) {
        refused << line;
        reasons << reason;
    };
    QVERIFY(matchesIgnoreLines(QStringLiteral("x.log"), lines, report));
    QCOMPARE(refused, (QStringList{QStringLiteral("a{2,1}"), QStringLiteral("*{2}")}));
    for (const QString& reason : reasons)
        QVERIFY(!reason.isEmpty());

    refused.clear();
    // A refused line matches nothing: "aa" would fit "a{2}" but not the refused "a{2,1}", so the
    // answer is false. Both refused lines are still reported, because no line matched first.
    QVERIFY(!matchesIgnoreLines(QStringLiteral("aa"), lines, report));
    QCOMPARE(refused.size(), 2);
    // The listener is optional; leaving it out does not change the answer.
    QVERIFY(!matchesIgnoreLines(QStringLiteral("aa"), lines)); // without a listener

    // The first matching line ends the search: a refused line after it is not reached.
    refused.clear();
    // "b{2,1}" comes before the match and is reported. "a{2,1}" comes after it and is never
    // compiled.
    const QStringList matchFirst{QStringLiteral("b{2,1}"), QStringLiteral("*.log"), QStringLiteral("a{2,1}")};
    QVERIFY(matchesIgnoreLines(QStringLiteral("x.log"), matchFirst, report));
    QCOMPARE(refused, QStringList{QStringLiteral("b{2,1}")});
}

// Whatever the lines, the answer and the refused lines told are those of matching the name
// against each line alone, in order, until the first match.
void TestIgnoreList::sameAnswerAsEachLineAlone()
{
    // Characters and pieces with a meaning to the expressions, some of which they refuse.
    const QStringList alphabet{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("."), QStringLiteral("*"),
                               QStringLiteral("?"), QStringLiteral("|"), QStringLiteral("{2}"), QStringLiteral("{2,1}"),
                               QStringLiteral("{"), QStringLiteral("}"), QStringLiteral("["), QStringLiteral("]"),
                               QStringLiteral("\\"), QStringLiteral("$"), QStringLiteral("^"), QStringLiteral("("),
                               QStringLiteral(" "), QStringLiteral("#"), QString::fromUtf8("ü")};
    // The fixed seed makes the 400 rounds the same on every run, so a failure can be reproduced.
    QRandomGenerator random(17);
    // Builds a text of 0 to `longest` alphabet entries. A multi-character entry such as "{2,1}"
    // counts as one, which lets refused quantifiers turn up often.
    const auto text = [&](int longest) {
        QString out;
        for (int n = int(random.bounded(longest + 1)); n > 0; --n)
            out += alphabet.at(random.bounded(int(alphabet.size())));
        return out;
    };
    // The generated cases reach each way through: ignored, refused lines told, neither.
    bool sawIgnored = false;
    bool sawRefused = false;
    bool sawNeither = false;
    // Each round has 0 to 5 lines and 9 names. The last name, "a.b", is added so that short
    // patterns such as "a.b" or "*" have something they can match.
    for (int round = 0; round < 400; ++round) {
        QStringList lines;
        for (int n = int(random.bounded(6)); n > 0; --n)
            lines.append(text(5));
        QStringList names;
        for (int n = 0; n < 8; ++n)
            names.append(text(6));
        names.append(QStringLiteral("a.b"));
        for (const QString& name : names) {
            bool expected = false;
            QStringList expectedRefused;
            // This is the reference: trim with trimCtl, skip empty and '#' lines, compile each
            // line alone, note invalid ones, and stop at the first match. Its result and its
            // refused list must equal matchesIgnoreLines exactly, order included.
            for (const QString& line : lines) {
                const QString pattern = trimCtl(line);
                if (pattern.isEmpty() || pattern.startsWith(QLatin1Char('#')))
                    continue;
                const QRegularExpression rx = compileRegex(::wildcardToRegex(pattern));
                if (!rx.isValid()) {
                    expectedRefused << pattern;
                    continue;
                }
                if (rx.match(name).hasMatch()) {
                    expected = true;
                    break;
                }
            }
            QStringList refused;
            const bool ignored = matchesIgnoreLines(name, lines, [&](const QString& line, const QString&) { refused << line; });
            // The message gives the joined lines and the name, so a failing random case can be
            // rebuilt by hand.
            QVERIFY2(ignored == expected && refused == expectedRefused,
                     qPrintable(QStringLiteral("lines %1, name \"%2\"").arg(lines.join(QStringLiteral(" / ")), name)));
            sawIgnored |= ignored;
            sawRefused |= !refused.isEmpty();
            sawNeither |= !ignored && refused.isEmpty();
        }
    }
    // Guards against a generator that, say, never produced a refused line and so never tested that
    // path.
    QVERIFY(sawIgnored && sawRefused && sawNeither);
}

// The same two lists are matched in alternation, twice over. The answer for "a.tmp" must follow
// the list passed in each call, whatever was matched before.
void TestIgnoreList::changedLinesAreMatchedAsTheyNowStand()
{
    const QStringList before{QStringLiteral("*.log"), QStringLiteral("*.tmp")};
    const QStringList after{QStringLiteral("*.log"), QStringLiteral("*.bak")};
    for (int round = 0; round < 2; ++round) {
        QVERIFY(matchesIgnoreLines(QStringLiteral("a.tmp"), before));
        QVERIFY(!matchesIgnoreLines(QStringLiteral("a.bak"), before));
        QVERIFY(!matchesIgnoreLines(QStringLiteral("a.tmp"), after));
        QVERIFY(matchesIgnoreLines(QStringLiteral("a.bak"), after));
    }
    // More ignore files than are kept ready at once.
    for (int file = 0; file < 20; ++file) {
        // Each list is a single pattern "*.N". For example, "*.3" matches "x.3" but not "x.4", so
        // an answer taken from another N's list would fail.
        const QStringList lines{QStringLiteral("*.%1").arg(file)};
        QVERIFY(matchesIgnoreLines(QStringLiteral("x.%1").arg(file), lines));
        QVERIFY(!matchesIgnoreLines(QStringLiteral("x.%1").arg(file + 1), lines));
    }
}

// A null array means no file is written, while an empty array writes an empty file. readIgnoreFile
// gives no value for a missing file and an empty list for an empty one.
void TestIgnoreList::readingTheFile_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("exists");

    QTest::newRow("missing") << QByteArray() << QStringList() << false;
    QTest::newRow("empty") << QByteArray("") << QStringList() << true;
    // Lines come back untrimmed and unfiltered, with blanks and comments included, and split at CR
    // LF. The trimming and skipping in matchesIgnoreLines therefore happen on these raw lines.
    QTest::newRow("lines kept as written") << QByteArray(" a \r\n\r\n#b\nc") << QStringList{" a ", "", "#b", "c"}
                                           << true;
    // A final line break adds no empty last line: "a\n" reads as {"a"}.
    QTest::newRow("final line break") << QByteArray("a\n") << QStringList{"a"} << true;
}

void TestIgnoreList::readingTheFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, lines);
    QFETCH(bool, exists);

    RepoTree tree;
    if (!file.isNull())
        QVERIFY(tree.write(QStringLiteral(".gitignore"), file));
    const std::optional<QStringList> read = readIgnoreFile(tree.path(QStringLiteral(".gitignore")));
    QCOMPARE(read.has_value(), exists);
    if (read)
        QCOMPARE(*read, lines);
}

// A directory at the ignore file's path exists but cannot be read. Unlike a missing file, this
// throws AppError instead of returning no value.
void TestIgnoreList::unreadableFilePropagates()
{
    RepoTree tree;
    QVERIFY(tree.mkdir(QStringLiteral(".gitignore")));
    QVERIFY_THROWS_EXCEPTION(AppError, (void)readIgnoreFile(tree.path(QStringLiteral(".gitignore"))));
}

// No window is shown, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestIgnoreList)
#include "tst_ignorelist.moc"
