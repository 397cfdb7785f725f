// The process layer: how script names become programs, how an argument text becomes words, the
// children's environment and the joining of captured lines.
#include "platform/Paths.h"
#include "platform/Process.h"
#include "tests/support/ScopedEnvironment.h"

#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

class TestProcess : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void splitBatchArguments_data();
    void splitBatchArguments();
    void quotedWordsRoundTrip_data();
    void quotedWordsRoundTrip();
    void resolveProgram_data();
    void resolveProgram();
    void gitIsFoundOnThePath();
    void joinCapturedLines_data();
    void joinCapturedLines();
    void childEnvironment();
};

void TestProcess::init()
{
    // Each test function starts with the exe folder fixed at "/opt/duv/", so the resolveProgram
    // rows expect script paths below it whatever machine runs them.
    platform::Paths::setExeDirOverride(QStringLiteral("/opt/duv/"));
}

void TestProcess::cleanup()
{
    // An empty string clears the override, so later tests do not inherit "/opt/duv/".
    platform::Paths::setExeDirOverride(QString());
}

void TestProcess::splitBatchArguments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("one word") << QStringLiteral("-A") << QStringList{QStringLiteral("-A")};
    QTest::newRow("glob stays a word") << QStringLiteral("-A docs/*") << QStringList{QStringLiteral("-A"), QStringLiteral("docs/*")};
    // Quotes are dropped and the blanks inside them stay, so "{A B:h:1} d e" arrives as one word.
    QTest::newRow("quoted words") << QStringLiteral("\"-A\" \"T\" \"{A B:h:1} d e\"")
                                  << QStringList{QStringLiteral("-A"), QStringLiteral("T"), QStringLiteral("{A B:h:1} d e")};
    // A null text and a text of blanks alone give no words at all, whereas a quoted "" gives one
    // empty word, as the row below shows.
    QTest::newRow("empty text") << QString() << QStringList{};
    QTest::newRow("blanks only") << QStringLiteral("  \t ") << QStringList{};
    QTest::newRow("trailing blank") << QStringLiteral("id ") << QStringList{QStringLiteral("id")};
    QTest::newRow("tabs and runs of blanks") << QStringLiteral("a\t\tb   c") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("paths with a blank") << QStringLiteral("id \"docs/a.txt\" \"docs/b c.txt\"")
                                        << QStringList{QStringLiteral("id"), QStringLiteral("docs/a.txt"), QStringLiteral("docs/b c.txt")};
    QTest::newRow("empty quoted word") << QStringLiteral("\"/d/x/\" \"\"") << QStringList{QStringLiteral("/d/x/"), QString()};
    QTest::newRow("escaped quotes") << QStringLiteral("\"say \\\"hi\\\"\"") << QStringList{QStringLiteral("say \"hi\"")};
    QTest::newRow("escaped quote outside quotes") << QStringLiteral("a\\\"b") << QStringList{QStringLiteral("a\"b")};
    // Quotes only switch quoting on and off without ending a word, so a"b c"d becomes the single
    // word ab cd.
    QTest::newRow("quotes inside a word") << QStringLiteral("a\"b c\"d") << QStringList{QStringLiteral("ab cd")};
    QTest::newRow("other backslashes are literal") << QStringLiteral("C:\\x\\ \\n") << QStringList{QStringLiteral("C:\\x\\"), QStringLiteral("\\n")};
    QTest::newRow("unclosed quote runs to the end") << QStringLiteral("a \"b c") << QStringList{QStringLiteral("a"), QStringLiteral("b c")};
    QTest::newRow("URL unchanged") << QStringLiteral("git@githost.example:group/shop.git")
                                   << QStringList{QStringLiteral("git@githost.example:group/shop.git")};
    QTest::newRow("non-ASCII") << QStringLiteral("\"Grüße an Zoë\" ü") << QStringList{QStringLiteral("Grüße an Zoë"), QStringLiteral("ü")};
    // Backslashes in front of a double quote come in pairs; an odd one left makes the quote literal.
    QTest::newRow("last backslash of a quoted word") << QStringLiteral("\"C:\\temp\\\\\" \"{A:h:1} d\"")
                                                     << QStringList{QStringLiteral("C:\\temp\\"), QStringLiteral("{A:h:1} d")};
    // The text is a, three backslashes, a quote and b: one pair becomes one backslash and the odd
    // one makes the quote literal, which gives a\"b.
    QTest::newRow("three backslashes and a quote") << QStringLiteral("a\\\\\\\"b")
                                                   << QStringList{QStringLiteral("a\\\"b")};
    QTest::newRow("four backslashes closing a word") << QStringLiteral("\"x\\\\\\\\\" y")
                                                     << QStringList{QStringLiteral("x\\\\"), QStringLiteral("y")};
    // None of these backslashes comes before a quote, so all five are kept.
    QTest::newRow("backslashes not before a quote stay") << QStringLiteral("\"a\\\\b\\\\\\ c\"")
                                                         << QStringList{QStringLiteral("a\\\\b\\\\\\ c")};
}

void TestProcess::splitBatchArguments()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(platform::splitBatchArguments(text), words);
}

// Words quoted one by one with quoteBatchWord and joined by blanks must split back into the same
// list, including empty words and words that end in backslashes.
void TestProcess::quotedWordsRoundTrip_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::newRow("empty word") << QStringList{QString()};
    QTest::newRow("lone backslash") << QStringList{QStringLiteral("\\")};
    QTest::newRow("lone quote") << QStringList{QStringLiteral("\"")};
    QTest::newRow("backslash then quote") << QStringList{QStringLiteral("\\\"")};
    QTest::newRow("path ending in a backslash") << QStringList{QStringLiteral("-A"), QStringLiteral("Fix path C:\\temp\\"),
                                                               QStringLiteral("{Ann:h:1} d\\\\")};
    QTest::newRow("blanks, tabs and line breaks") << QStringList{QStringLiteral(" a\tb \n"), QStringLiteral("\r\n")};
    QTest::newRow("quotes at both ends") << QStringList{QStringLiteral("\"x\""), QStringLiteral("\"\"")};

    // Generated words over the characters that matter to the split; the same seed every run.
    const QList<QString> alphabet = {QStringLiteral("a"),  QStringLiteral("Z"),  QStringLiteral(" "),  QStringLiteral("\t"),
                                     QStringLiteral("\\"), QStringLiteral("\""), QStringLiteral("ü"),  QStringLiteral("€"),
                                     QStringLiteral("\n"), QStringLiteral("{"),  QStringLiteral(":"),  QStringLiteral("'")};
    // The fixed seed gives the same 300 rows on every run, so a failing "generated N" row can be
    // run again as it was.
    QRandomGenerator random(20240615);
    for (int row = 0; row < 300; ++row) {
        QStringList words;
        // One to four words of length 0 to 9 each, so empty words and words made of blanks alone
        // also appear.
        const int count = 1 + random.bounded(4);
        for (int w = 0; w < count; ++w) {
            QString word;
            const int length = random.bounded(10);
            for (int c = 0; c < length; ++c)
                word += alphabet.at(random.bounded(alphabet.size()));
            words.append(word);
        }
        QTest::addRow("generated %d", row) << words;
    }
}

void TestProcess::quotedWordsRoundTrip()
{
    QFETCH(QStringList, words);
    QStringList quoted;
    for (const QString& word : words)
        quoted.append(platform::quoteBatchWord(word));
    QCOMPARE(platform::splitBatchArguments(quoted.join(QLatin1Char(' '))), words);
}

// A .bat name resolves to /bin/sh, with the matching .sh script as its single leading argument and
// as the file; any other name runs as itself with no leading arguments.
void TestProcess::resolveProgram_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("leading");
    QTest::addColumn<QString>("file");
    const QString sh = QStringLiteral("/bin/sh");
    // The backslash in front of the name is dropped and the name is joined to the exe folder:
    // \gClone.bat becomes /opt/duv/gClone.sh.
    QTest::newRow("batch name") << QStringLiteral("\\gClone.bat") << sh << QStringList{QStringLiteral("/opt/duv/gClone.sh")}
                                << QStringLiteral("/opt/duv/gClone.sh");
    QTest::newRow("exe folder joined to the batch name")
        << QStringLiteral("/opt/duv/\\gPush.bat") << sh << QStringList{QStringLiteral("/opt/duv/gPush.sh")}
        << QStringLiteral("/opt/duv/gPush.sh");
    QTest::newRow("full path") << QStringLiteral("/srv/app/setKnownHosts.bat") << sh
                               << QStringList{QStringLiteral("/srv/app/setKnownHosts.sh")} << QStringLiteral("/srv/app/setKnownHosts.sh");
    // The extension is matched without regard to case: .BAT resolves just as .bat does.
    QTest::newRow("capital extension") << QStringLiteral("\\gExtra1.BAT") << sh << QStringList{QStringLiteral("/opt/duv/gExtra1.sh")}
                                       << QStringLiteral("/opt/duv/gExtra1.sh");
    QTest::newRow("bare name without backslash") << QStringLiteral("genkey.bat") << sh
                                                 << QStringList{QStringLiteral("/opt/duv/genkey.sh")} << QStringLiteral("/opt/duv/genkey.sh");
    QTest::newRow("blank in the folder") << QStringLiteral("/my apps/x/listRepos.bat") << sh
                                         << QStringList{QStringLiteral("/my apps/x/listRepos.sh")} << QStringLiteral("/my apps/x/listRepos.sh");
    QTest::newRow("backslash inside a folder name stays")
        << QStringLiteral("/opt/a\\b/\\gPull.bat") << sh << QStringList{QStringLiteral("/opt/a\\b/gPull.sh")}
        << QStringLiteral("/opt/a\\b/gPull.sh");
    QTest::newRow("other program as it is") << QStringLiteral("/usr/bin/env") << QStringLiteral("/usr/bin/env") << QStringList{}
                                            << QStringLiteral("/usr/bin/env");
    QTest::newRow("unknown exe keeps its name without the extension")
        << QStringLiteral("no-such-program-here.exe") << QStringLiteral("no-such-program-here") << QStringList{}
        << QStringLiteral("no-such-program-here");
}

void TestProcess::resolveProgram()
{
    QFETCH(QString, name);
    QFETCH(QString, program);
    QFETCH(QStringList, leading);
    QFETCH(QString, file);
    const platform::ResolvedProgram r = platform::resolveProgram(name);
    QCOMPARE(r.program, program);
    QCOMPARE(r.leading, leading);
    QCOMPARE(r.file, file);
    // In these rows the script flag is set exactly when the program is /bin/sh.
    QCOMPARE(r.script, program == QLatin1String("/bin/sh"));
}

// The test fails outright when git is not installed, since resolving git.exe depends on finding
// the real executable.
void TestProcess::gitIsFoundOnThePath()
{
    const QString git = QStandardPaths::findExecutable(QStringLiteral("git"));
    QVERIFY2(!git.isEmpty(), "git must be installed");
    for (const QString& name : {QStringLiteral("git.exe"), QStringLiteral("GIT.EXE")}) {
        const platform::ResolvedProgram r = platform::resolveProgram(name);
        // Both sides are lowercased, so the comparison does not depend on case in the path; both
        // spellings of the name must resolve to the same file.
        QCOMPARE(r.program.toLower(), git.toLower());
        QVERIFY(r.leading.isEmpty());
        QVERIFY(!r.script);
    }
}

void TestProcess::joinCapturedLines_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("joined");
    // Empty output gives an empty string, not a lone line break.
    QTest::newRow("nothing") << QByteArray() << QString();
    // Every line ends in CR LF, and the last one gets it too even when the output had no final
    // line feed.
    QTest::newRow("no final line feed") << QByteArray("a\nb") << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("final line feed") << QByteArray("a\nb\n") << QStringLiteral("a\r\nb\r\n");
    // A CR already before the LF is not doubled, so output in CR LF form comes back unchanged.
    QTest::newRow("CRLF lines are not doubled") << QByteArray("a\r\nb\r\n") << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("empty lines kept") << QByteArray("a\n\nb\n") << QStringLiteral("a\r\n\r\nb\r\n");
    // A lone line feed is one empty line and so gives one CR LF.
    QTest::newRow("one line feed") << QByteArray("\n") << QStringLiteral("\r\n");
    QTest::newRow("UTF-8 decoded") << QByteArray("gr\xc3\xbc\xc3\x9f\n") << QStringLiteral("grüß\r\n");
}

void TestProcess::joinCapturedLines()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, joined);
    QCOMPARE(platform::joinCapturedLines(output), joined);
}

void TestProcess::childEnvironment()
{
    ScopedEnvironment env;
    // The values set here are the parent's environment that the child's environment is built from.
    env.set("LANGUAGE", QByteArray("de:fr"));
    env.set("LC_ALL", QByteArray("de_DE.UTF-8"));
    env.set("GIT_TERMINAL_PROMPT", QByteArray("1"));
    env.set("DUV_KEPT", QByteArray("kept"));
    const QProcessEnvironment child = platform::childEnvironment();
    // LC_ALL is forced to C.UTF-8 whatever the parent had, and LANGUAGE is removed instead of
    // being passed on.
    QCOMPARE(child.value(QStringLiteral("LC_ALL")), QStringLiteral("C.UTF-8"));
    QVERIFY(!child.contains(QStringLiteral("LANGUAGE")));
    // GIT_TERMINAL_PROMPT is set to 0, which stops git from asking on a terminal, even though the
    // parent had it at 1.
    QCOMPARE(child.value(QStringLiteral("GIT_TERMINAL_PROMPT")), QStringLiteral("0"));
    // A variable the layer has no rule for reaches the child unchanged.
    QCOMPARE(child.value(QStringLiteral("DUV_KEPT")), QStringLiteral("kept"));
}

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
