// The texts the Git commands hand to their scripts, the commit signature, the checks on typed texts,
// and the preparation of a cloned repository (hook and default files).
#include "git/CloneSetup.h"
#include "core/Dialogs.h"
#include "git/GitCommands.h"
#include "git/NameChecks.h"
#include "platform/Process.h"
#include "tests/git/RepoTree.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>


namespace {

// Creates the parent folders first, so a test can write at any depth under its tree. It reports
// success only when the file opened and every byte was written. The result of mkpath is not
// checked, because a failure there shows up as a failed open.
bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// A QtTest class. QtTest runs each private slot as a test, and a slot ending in _data supplies the
// rows for the slot of the same name without that suffix, which then runs once per row.
class TestGitCommands : public QObject {
    Q_OBJECT

private slots:
    void signatureWorkedVector();
    void secondsIgnoreTheTimeZone_data();
    void secondsIgnoreTheTimeZone();
    void commitMessageLength_data();
    void commitMessageLength();
    void description_data();
    void description();
    void scriptArguments_data();
    void scriptArguments();
    void typedTextsReachTheScript_data();
    void typedTextsReachTheScript();
    void quotedWordRoundTrip_data();
    void quotedWordRoundTrip();
    void revertPaths_data();
    void revertPaths();

    void hookText_data();
    void hookText();
    void hookUrl();
    void hookWrittenExecutableWithLineFeeds();
    void hookReplacesAnEarlierOne();
    void hookFailures_data();
    void hookFailures();
    void defaultFiles();
};

// 22:13:20 on 2023-11-14, read as UTC, is 1700000000 seconds. The 987 milliseconds are dropped
// rather than rounded up, and the system zone is used so that the expected value holds on any
// machine. The signature is a brace-wrapped signer, hex digest and seconds, followed by one blank.
void TestGitCommands::signatureWorkedVector()
{
    const QDateTime local(QDate(2023, 11, 14), QTime(22, 13, 20, 987), QTimeZone::systemTimeZone());
    QCOMPARE(localSecondsAsUtc(local), qint64(1700000000));
    QCOMPARE(commitSignature(QStringLiteral("Ann Lee"), QStringLiteral("M4g1c"), local),
             QStringLiteral("{Ann Lee:572032da23064ea753c6e55124fb993e:1700000000} "));
    // The digest covers the signer's UTF-8 bytes: another name gives another digest.
    const QString other = commitSignature(QStringLiteral("Anné Lee"), QStringLiteral("M4g1c"), local);
    QVERIFY(other.startsWith(QStringLiteral("{Anné Lee:")));
    // Only absence of the first digest's leading characters is checked, not the value of the new
    // digest.
    QVERIFY(!other.contains(QLatin1String("572032da")));
}

// The same wall-clock reading is given under different offsets. Every row expects the seconds that
// reading would have in UTC, so the offset itself never changes the result.
void TestGitCommands::secondsIgnoreTheTimeZone_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<qint64>("seconds");
    const QDate day(2023, 11, 14);
    const QTime time(22, 13, 20);
    QTest::newRow("UTC+2") << QDateTime(day, time, QTimeZone(2 * 3600)) << qint64(1700000000);
    QTest::newRow("UTC-5") << QDateTime(day, time, QTimeZone(-5 * 3600)) << qint64(1700000000);
    // Midnight on 1970-01-01 at UTC+1 gives 0, not -3600, which shows that the offset is not
    // subtracted.
    QTest::newRow("epoch") << QDateTime(QDate(1970, 1, 1), QTime(0, 0), QTimeZone(3600)) << qint64(0);
}

void TestGitCommands::secondsIgnoreTheTimeZone()
{
    QFETCH(QDateTime, now);
    QFETCH(qint64, seconds);
    QCOMPARE(localSecondsAsUtc(now), seconds);
}

// The limit is 50 UTF-8 bytes, not 50 characters. For example, 25 copies of U+00E9 take 50 bytes
// and fit, while 26 take 52 and do not. The message must also hold at least one character.
void TestGitCommands::commitMessageLength_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("fits");
    QTest::newRow("50 ASCII characters") << QString(50, QLatin1Char('a')) << true;
    QTest::newRow("51 ASCII characters") << QString(51, QLatin1Char('a')) << false;
    QTest::newRow("26 two-byte letters") << QString(26, QChar(0x00E9)) << false;
    QTest::newRow("25 two-byte letters") << QString(25, QChar(0x00E9)) << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("one letter") << QStringLiteral("m") << true;
}

void TestGitCommands::commitMessageLength()
{
    QFETCH(QString, message);
    QFETCH(bool, fits);
    QCOMPARE(commitMessageFits(message), fits);
}

// Each line break becomes one blank, and a CR LF pair counts as one break. An empty line therefore
// leaves two blanks between its neighbours, and leading and trailing blanks and tabs are trimmed
// at the end.
void TestGitCommands::description_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("joined");
    QTest::newRow("three lines") << QStringLiteral("a\nb\nc") << QStringLiteral("a b c");
    QTest::newRow("recorded events, CR LF") << QStringLiteral("ADDED a.txt\r\nMODIFIED b c.txt\r\n")
                                            << QStringLiteral("ADDED a.txt MODIFIED b c.txt");
    QTest::newRow("blank lines kept as blanks") << QStringLiteral("a\n\nb") << QStringLiteral("a  b");
    // Three breaks give three blanks, and trimming removes all of them, so the result is empty.
    QTest::newRow("only line breaks") << QStringLiteral("\r\n\n") << QString();
    QTest::newRow("ends trimmed") << QStringLiteral("  \tx \n") << QStringLiteral("x");
}

void TestGitCommands::description()
{
    QFETCH(QString, memo);
    QFETCH(QString, joined);
    QCOMPARE(joinedDescription(memo), joined);
}

// Each row pairs the exact text built for the script with the words that
// platform::splitBatchArguments recovers from it. The first check pins the quoting format, and the
// second proves the format survives the round trip.
void TestGitCommands::scriptArguments_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("exact");
    QTest::addColumn<QStringList>("words"); // what the script receives after the folder

    const QString sig = QStringLiteral("{Ann Lee:572032da23064ea753c6e55124fb993e:1700000000} ");
    // Every word is wrapped in double quotes and the words are separated by single blanks. A
    // signature with its own trailing blank still stays inside one word.
    QTest::newRow("add-commit-push") << addCommitPushArgument(QStringLiteral("-A"), QStringLiteral("T"), sig + QStringLiteral("d"))
                                     << QStringLiteral("\"-A\" \"T\" \"") + sig + QStringLiteral("d\"")
                                     << QStringList{QStringLiteral("-A"), QStringLiteral("T"), sig + QStringLiteral("d")};
    QTest::newRow("what to add, with blanks") << addCommitPushArgument(QStringLiteral("docs/* a.txt"), QStringLiteral("T"), QStringLiteral("d"))
                                          << QStringLiteral("\"docs/* a.txt\" \"T\" \"d\"")
                                          << QStringList{QStringLiteral("docs/* a.txt"), QStringLiteral("T"), QStringLiteral("d")};
    // A double quote inside a word is written as \" so that it does not end the quoted word early.
    QTest::newRow("quote in what to add stays inside it")
        << addCommitPushArgument(QStringLiteral("say \"hi\".txt"), QStringLiteral("T"), QStringLiteral("d"))
        << QStringLiteral("\"say \\\"hi\\\".txt\" \"T\" \"d\"")
        << QStringList{QStringLiteral("say \"hi\".txt"), QStringLiteral("T"), QStringLiteral("d")};
    // unescapedCommitText first turns each typed \" into a plain quote, and the quoting then
    // writes it back as \". The script therefore receives a lone quote character.
    QTest::newRow("escaped quotes in title and description")
        << addCommitPushArgument(QStringLiteral("-A"), unescapedCommitText(QStringLiteral("a \\\"b\\\"")),
                                 unescapedCommitText(QStringLiteral("c \\\"d\\\"")))
        << QStringLiteral("\"-A\" \"a \\\"b\\\"\" \"c \\\"d\\\"\"")
        << QStringList{QStringLiteral("-A"), QStringLiteral("a \"b\""), QStringLiteral("c \"d\"")};
    QTest::newRow("commit") << commitArgument(QStringLiteral("{ann:h:1} fix the plan"))
                            << QStringLiteral("\"{ann:h:1} fix the plan\"")
                            << QStringList{QStringLiteral("{ann:h:1} fix the plan")};
    // A trailing backslash is doubled before the closing quote. Otherwise it would escape that
    // quote and merge this word with the next one, while backslashes elsewhere in the word stay
    // single.
    QTest::newRow("title and description ending in a backslash")
        << addCommitPushArgument(QStringLiteral("-A"), QStringLiteral("Fix path C:\\temp\\"), sig + QStringLiteral("see D:\\x\\"))
        << QStringLiteral("\"-A\" \"Fix path C:\\temp\\\\\" \"") + sig + QStringLiteral("see D:\\x\\\\\"")
        << QStringList{QStringLiteral("-A"), QStringLiteral("Fix path C:\\temp\\"), sig + QStringLiteral("see D:\\x\\")};
    QTest::newRow("commit message ending in a backslash")
        << commitArgument(QStringLiteral("{ann:h:1} C:\\"))
        << QStringLiteral("\"{ann:h:1} C:\\\\\"")
        << QStringList{QStringLiteral("{ann:h:1} C:\\")};

    // The commit id is written without quotes. It is followed by one blank, and then by a blank
    // and a quoted name for each file. With no files this leaves the id and a single trailing
    // blank, which splits into the id alone.
    const QString id = QStringLiteral("1a2b3c4d");
    QTest::newRow("file revert, no file: the id and one blank") << revertFilesArgument(id, {})
                                                                << id + QStringLiteral(" ") << QStringList{id};
    QTest::newRow("file revert, one file") << revertFilesArgument(id, {QStringLiteral("docs/a.txt")})
                                           << id + QStringLiteral("  \"docs/a.txt\"")
                                           << QStringList{id, QStringLiteral("docs/a.txt")};
    QTest::newRow("file revert, two files with blanks")
        << revertFilesArgument(id, {QStringLiteral("a b.txt"), QStringLiteral("/data/x/shop/c.txt")})
        << id + QStringLiteral("  \"a b.txt\" \"/data/x/shop/c.txt\"")
        << QStringList{id, QStringLiteral("a b.txt"), QStringLiteral("/data/x/shop/c.txt")};
    QTest::newRow("file revert, a quote in a name stays inside it")
        << revertFilesArgument(id, {QStringLiteral("say \"hi\".txt"), QStringLiteral("b.txt")})
        << id + QStringLiteral("  \"say \\\"hi\\\".txt\" \"b.txt\"")
        << QStringList{id, QStringLiteral("say \"hi\".txt"), QStringLiteral("b.txt")};
    QTest::newRow("extra: folder and file") << extraArgument(QStringLiteral("/data/my shop/"), QStringLiteral("a.txt"))
                                            << QStringLiteral("\"/data/my shop/\" \"a.txt\"")
                                            << QStringList{QStringLiteral("/data/my shop/"), QStringLiteral("a.txt")};
    // An empty file name is still written as "" so that the script receives an empty second word
    // instead of one word fewer.
    QTest::newRow("extra: no file is an empty word") << extraArgument(QStringLiteral("/data/shop/"), QString())
                                                    << QStringLiteral("\"/data/shop/\" \"\"")
                                                    << QStringList{QStringLiteral("/data/shop/"), QString()};
}

void TestGitCommands::typedTextsReachTheScript_data()
{
    // A typed text as pieces, each with what it stands for: the checks let a double quote in only
    // as \" and in even numbers, and such a pair stands for the quote itself.
    struct Piece {
        QString typed;
        QString meant;
    };
    // The index of the \" piece matters, because the escapedQuote line picks it as the fourth
    // entry.
    const QList<Piece> pieces = {{QStringLiteral("a"), QStringLiteral("a")},         {QStringLiteral(" "), QStringLiteral(" ")},
                                 {QStringLiteral("\\"), QStringLiteral("\\")},      {QStringLiteral("\\\""), QStringLiteral("\"")},
                                 {QStringLiteral("ü"), QStringLiteral("ü")},         {QStringLiteral("\t"), QStringLiteral("\t")},
                                 {QStringLiteral("{x}"), QStringLiteral("{x}")},     {QStringLiteral("C:"), QStringLiteral("C:")},
                                 {QStringLiteral("'"), QStringLiteral("'")}};
    const Piece escapedQuote = pieces.at(3);
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("meant");
    // A fixed seed makes all 300 rows and their names the same on every run, so a failing row can
    // be rerun by name.
    QRandomGenerator random(7771);
    for (int row = 0; row < 300; ++row) {
        QString typed;
        QString meant;
        int quotes = 0;
        // bounded(12) yields 0 to 11, so each text has 1 to 12 pieces.
        const int length = 1 + random.bounded(12);
        for (int i = 0; i < length; ++i) {
            const Piece& piece = pieces.at(random.bounded(pieces.size()));
            typed += piece.typed;
            meant += piece.meant;
            quotes += piece.typed == escapedQuote.typed ? 1 : 0;
        }
        // An odd number of \" pieces would be refused by the checks, so one more pair is appended.
        // For example, three escaped quotes become four, and meant gains a matching quote.
        if (quotes % 2 != 0) {
            typed += escapedQuote.typed;
            meant += escapedQuote.meant;
        }
        QTest::addRow("generated %d", row) << typed << meant;
    }
}

void TestGitCommands::typedTextsReachTheScript()
{
    QFETCH(QString, typed);
    QFETCH(QString, meant);
    // The scope guard removes the scripted dialogs on every exit path, including an early return
    // from a failed QVERIFY. Later tests therefore never see this object after it has been
    // destroyed.
    ScriptedDialogs dialogs; // a refusal would be an unscripted message and fail the test
    installDialogs(&dialogs);
    const auto uninstall = qScopeGuard([] { installDialogs(nullptr); });
    // The generated text is both title and description here. The test first requires that the
    // checks accept it and only then follows it into the script words.
    QVERIFY(validateCommitTexts(typed, typed));
    const QString sig = QStringLiteral("{Ann Lee:572032da23064ea753c6e55124fb993e:1700000000} ");
    const QString what = QStringLiteral("docs/* a.txt");
    // The text is unescaped before quoting, so after splitting each word must equal meant rather
    // than typed.
    QCOMPARE(platform::splitBatchArguments(
                 addCommitPushArgument(what, unescapedCommitText(typed), sig + unescapedCommitText(typed))),
             (QStringList{what, meant, sig + meant}));
    QCOMPARE(platform::splitBatchArguments(commitArgument(sig + unescapedCommitText(typed))), QStringList{sig + meant});
}

void TestGitCommands::scriptArguments()
{
    QFETCH(QString, argument);
    QFETCH(QString, exact);
    QFETCH(QStringList, words);
    QCOMPARE(argument, exact);
    QCOMPARE(platform::splitBatchArguments(argument), words);
}

void TestGitCommands::quotedWordRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("a.txt");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks and a tab") << QStringLiteral(" a  b\tc ");
    QTest::newRow("quotes") << QStringLiteral("\"a\" \"\"b");
    QTest::newRow("quote last") << QStringLiteral("say \"hi\"");
    QTest::newRow("backslash inside") << QStringLiteral("a\\b\\\\c");
    QTest::newRow("backslash last") << QStringLiteral("a\\");
    QTest::newRow("two backslashes last") << QStringLiteral("a b\\\\");
    QTest::newRow("backslash before a quote") << QStringLiteral("a\\\"b\\\"");
    QTest::newRow("backslashes only") << QStringLiteral("\\\\");
    QTest::newRow("line break") << QStringLiteral("a\nb");
    QTest::newRow("non-ASCII") << QStringLiteral("Ünïcødé 漢字 ✓");
}

// Wrapping the word between two others catches a stray quote or backslash that leaks out. Such a
// leak shifts or merges the neighbouring words, and the comparison then fails.
void TestGitCommands::quotedWordRoundTrip()
{
    QFETCH(QString, text);
    // Between other words too, so that a quote or backslash that leaks out would shift them.
    const QString argument = quotedScriptWord(QStringLiteral("before")) + QLatin1Char(' ') + quotedScriptWord(text)
        + QLatin1Char(' ') + quotedScriptWord(QStringLiteral("after x"));
    QCOMPARE(platform::splitBatchArguments(argument), (QStringList{QStringLiteral("before"), text, QStringLiteral("after x")}));
    // extraArgument builds two words from the same text and must split back into exactly two
    // copies of it.
    QCOMPARE(platform::splitBatchArguments(extraArgument(text, text)), (QStringList{text, text}));
}

// Only an exact, case-sensitive leading match with the repository folder, including its trailing
// slash, is removed. Any other path comes back whole.
void TestGitCommands::revertPaths_data()
{
    QTest::addColumn<QString>("fullPath");
    QTest::addColumn<QString>("repoFolder");
    QTest::addColumn<QString>("expected");
    const QString data = QStringLiteral("/home/ann/data/");
    const QString shop = data + QStringLiteral("shop/");
    QTest::newRow("in the repository folder") << shop + QStringLiteral("a.txt") << shop << QStringLiteral("a.txt");
    QTest::newRow("in a sub-folder") << shop + QStringLiteral("docs/a.txt") << shop << QStringLiteral("docs/a.txt");
    QTest::newRow("repository not directly below the data folder")
        << data + QStringLiteral("team/shop/docs/a.txt") << data + QStringLiteral("team/shop/") << QStringLiteral("docs/a.txt");
    // A different letter case does not match, so the full path is returned unchanged.
    QTest::newRow("other letter case") << data + QStringLiteral("Shop/a.txt") << shop << data + QStringLiteral("Shop/a.txt");
    // The repository folder ends in a slash, so "shop/" is not a prefix of "shopping/" and nothing
    // is cut.
    QTest::newRow("a name that begins like the repository") << data + QStringLiteral("shopping/a.txt") << shop
                                                            << data + QStringLiteral("shopping/a.txt");
    // Only a leading repository folder is cut off: one further inside stays, and so does the path
    // of a folder outside the data folder that merely holds the same names.
    QTest::newRow("the repository path again inside") << shop + QStringLiteral("x") + shop + QStringLiteral("a.txt") << shop
                                                      << QStringLiteral("x") + shop + QStringLiteral("a.txt");
    QTest::newRow("the data folder inside another path") << QStringLiteral("/mnt") + shop + QStringLiteral("a.txt") << shop
                                                         << QStringLiteral("/mnt") + shop + QStringLiteral("a.txt");
}

void TestGitCommands::revertPaths()
{
    QFETCH(QString, fullPath);
    QFETCH(QString, repoFolder);
    QFETCH(QString, expected);
    QCOMPARE(revertPath(fullPath, repoFolder), expected);
}

// Every CR LF pair and every lone CR becomes LF, and a final LF is added when missing. Each exact
// <THEURL> is replaced, and the result is returned as UTF-8 bytes.
void TestGitCommands::hookText_data()
{
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<QByteArray>("hook");
    const QString url = QStringLiteral("http://127.0.0.1:1/v1/api/handlePrePush/acme/shop/Ann Lee");
    QTest::newRow("CR LF template, URL twice")
        << QStringLiteral("#!/bin/sh\r\nu=<THEURL>\r\nv=<THEURL>\r\n")
        << QByteArray("#!/bin/sh\nu=" + url.toUtf8() + "\nv=" + url.toUtf8() + "\n");
    QTest::newRow("no URL, lone CR and no final line break")
        << QStringLiteral("#!/bin/sh\rexit 0") << QByteArray("#!/bin/sh\nexit 0\n");
    QTest::newRow("blank lines kept") << QStringLiteral("a\n\n\nb\n") << QByteArray("a\n\n\nb\n");
    // Empty input stays empty: no final line feed is added when there is no line at all.
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("case of the placeholder matters") << QStringLiteral("<theurl>\n") << QByteArray("<theurl>\n");
}

void TestGitCommands::hookText()
{
    QFETCH(QString, templateText);
    QFETCH(QByteArray, hook);
    const QString url = QStringLiteral("http://127.0.0.1:1/v1/api/handlePrePush/acme/shop/Ann Lee");
    QCOMPARE(prePushHookText(templateText, url), hook);
}

// The base, which already ends in a slash, is followed by handlePrePush and three segments, each
// joined with a slash.
void TestGitCommands::hookUrl()
{
    QCOMPARE(prePushHookUrl(QStringLiteral("https://api.example.com/v1/api/"), QStringLiteral("acme"), QStringLiteral("shop"),
                            QStringLiteral("ann")),
             QStringLiteral("https://api.example.com/v1/api/handlePrePush/acme/shop/ann"));
}

// The template begins with the UTF-8 byte order mark and uses CR LF. The written hook must hold
// neither, so the mark does not end up before the shebang line.
void TestGitCommands::hookWrittenExecutableWithLineFeeds()
{
    const RepoTree tree;
    QVERIFY(tree.isValid());
    const QString root = tree.base();
    QVERIFY(writeFile(root + QStringLiteral("app/prepushscript.txt"), "\xEF\xBB\xBF#!/bin/sh\r\necho <THEURL>\r\n"));
    const QString repo = root + QStringLiteral("data/shop/");
    // Only .git exists, so the hooks folder has to be created by the writer itself.
    QVERIFY(QDir().mkpath(repo + QStringLiteral(".git"))); // no hooks folder: it is made
    const QString error = writePrePushHook(root + QStringLiteral("app/prepushscript.txt"), repo, QStringLiteral("http://h/x"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString hook = repo + QStringLiteral(".git/hooks/pre-push");
    QCOMPARE(readAll(hook), QByteArray("#!/bin/sh\necho http://h/x\n"));
    // Permissions 0755 make the hook executable for everyone and writable only by its owner.
    QCOMPARE(modeOf(hook), 0755);
}

// The earlier hook is longer than the new text and is left readable and writable only by its
// owner. The checks prove that the file is truncated rather than partly overwritten, and that its
// mode is set again to 0755.
void TestGitCommands::hookReplacesAnEarlierOne()
{
    const RepoTree tree;
    QVERIFY(tree.isValid());
    const QString root = tree.base();
    QVERIFY(writeFile(root + QStringLiteral("prepushscript.txt"), "new <THEURL>\n"));
    const QString hook = root + QStringLiteral("shop/.git/hooks/pre-push");
    QVERIFY(writeFile(hook, "old hook, a longer text than the new one\r\n"));
    QVERIFY(QFile::setPermissions(hook, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(writePrePushHook(root + QStringLiteral("prepushscript.txt"), root + QStringLiteral("shop/"), QStringLiteral("u")).isEmpty());
    QCOMPARE(readAll(hook), QByteArray("new u\n"));
    QCOMPARE(modeOf(hook), 0755);
}

// Each row leaves out one precondition and names the start of the error text that writePrePushHook
// must return.
void TestGitCommands::hookFailures_data()
{
    QTest::addColumn<bool>("hasTemplate");
    QTest::addColumn<bool>("gitFolder");
    QTest::addColumn<QString>("says");
    QTest::newRow("clone failed: no repository") << true << false << QStringLiteral("no repository at ");
    QTest::newRow("template missing") << false << true << QStringLiteral("cannot read ");
}

void TestGitCommands::hookFailures()
{
    QFETCH(bool, hasTemplate);
    QFETCH(bool, gitFolder);
    QFETCH(QString, says);
    const RepoTree tree;
    QVERIFY(tree.isValid());
    const QString root = tree.base();
    if (hasTemplate)
        QVERIFY(writeFile(root + QStringLiteral("prepushscript.txt"), "x\n"));
    if (gitFolder)
        QVERIFY(QDir().mkpath(root + QStringLiteral("shop/.git")));
    const QString error = writePrePushHook(root + QStringLiteral("prepushscript.txt"), root + QStringLiteral("shop/"), QStringLiteral("u"));
    // An error must be returned and must begin with the expected text. The full error is printed
    // on failure.
    QVERIFY2(error.startsWith(says), qPrintable(error));
    // No hook file may be left behind after either failure.
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("shop/.git/hooks/pre-push")));
    // Without a .git folder, not even the hooks folder may be created. When .git exists and only
    // the template is missing, a hooks folder is allowed.
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("shop/.git/hooks")) || gitFolder);
}

// addDefaultFile returns true when the target counts as added and false when the repository
// already has its own file. It never overwrites an existing target.
void TestGitCommands::defaultFiles()
{
    const RepoTree tree;
    QVERIFY(tree.isValid());
    const QString root = tree.base();
    QVERIFY(writeFile(root + QStringLiteral("defaultGitIgnore.txt"), "*.tmp\n"));
    QVERIFY(writeFile(root + QStringLiteral("repo/.gitattributes"), "own\n"));
    // Missing: copied and counted.
    QVERIFY(addDefaultFile(root + QStringLiteral("defaultGitIgnore.txt"), root + QStringLiteral("repo/.gitignore")));
    QCOMPARE(readAll(root + QStringLiteral("repo/.gitignore")), QByteArray("*.tmp\n"));
    // Present: the repository's own file stays.
    QVERIFY(!addDefaultFile(root + QStringLiteral("defaultGitIgnore.txt"), root + QStringLiteral("repo/.gitattributes")));
    QCOMPARE(readAll(root + QStringLiteral("repo/.gitattributes")), QByteArray("own\n"));
    // No default to copy: nothing is written, yet it counts as added.
    QVERIFY(addDefaultFile(root + QStringLiteral("missing.txt"), root + QStringLiteral("repo/.other")));
    // The missing default still counts as added, yet no empty target file is created.
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("repo/.other")));
}

QTEST_GUILESS_MAIN(TestGitCommands)
#include "tst_gitcommands.moc"
