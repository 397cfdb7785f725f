// The layering check itself (scripts/check-layering.sh), on a small tree of two libraries
// (tests/fixtures/layering/): "low", and "high" above it, whose window header lies in the same
// folder as low's files. The check must see an include up however it is spelled, a header no
// library lists, and two units that include each other; and pass the clean tree, whose includes
// also reach a file the build writes and one only the system has.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString sourceDir = QStringLiteral(DUV_SOURCE_DIR);

// Copies the fixture tree below `target`; false when a file could not be copied.
bool copyFixture(const QString& target)
{
    const QString fixture = sourceDir + QStringLiteral("/tests/fixtures/layering");
    QDirIterator files(fixture, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString from = files.next();
        const QString to = target + QLatin1Char('/') + QDir(fixture).relativeFilePath(from);
        if (!QDir().mkpath(QFileInfo(to).path()) || !QFile::copy(from, to))
            return false;
    }
    return true;
}

bool appendLine(const QString& path, const QString& line)
{
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(('\n' + line + '\n').toUtf8()) > 0;
}

struct Run {
    int exitCode = -1;
    QStringList lines;
};

// Runs one of the scripts on the tree's map, to its end within 30 s.
Run runScript(const QString& script, const QString& tree)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/bin/sh"),
                  {sourceDir + QStringLiteral("/scripts/") + script, tree + QStringLiteral("/layering.txt")});
    Run run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.lines = QString::fromUtf8(process.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

} // namespace

class TestLayeringCheck : public QObject {
    Q_OBJECT
private slots:
    void verdict_data();
    void verdict();
    void graphShowsTheArrowUpAndTheLoop();
};

void TestLayeringCheck::verdict_data()
{
    // `edits`: file, line to append, file, line, ...; `expected`: the check's lines (none: it passes).
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QStringList>("expected");

    const QString up = QStringLiteral("%1 (low) includes base/Window.h (high)");
    QTest::newRow("clean tree") << QStringList{} << QStringList{};
    QTest::newRow("bare name beside the includer")
        << QStringList{"base/Low.cpp", "#include \"Window.h\""} << QStringList{up.arg("base/Low.cpp")};
    QTest::newRow("bare name in a header, spaced directive")
        << QStringList{"base/Low.h", "  #  include \"Window.h\" // odd spacing"} << QStringList{up.arg("base/Low.h")};
    QTest::newRow("path from the source folder")
        << QStringList{"util/Util.cpp", "#include \"base/Window.h\""} << QStringList{up.arg("util/Util.cpp")};
    QTest::newRow("relative path up a folder")
        << QStringList{"util/Util.cpp", "#include \"../base/Window.h\""} << QStringList{up.arg("util/Util.cpp")};
    QTest::newRow("relative path through its own folder")
        << QStringList{"base/Low.cpp", "#include \"./../base/./Window.h\""} << QStringList{up.arg("base/Low.cpp")};
    QTest::newRow("header no library lists")
        << QStringList{"util/Util.cpp", "#include \"Stray.h\"", "base/Low.cpp", "#include \"Stray.h\""}
        << QStringList{"base/Low.cpp: includes base/Stray.h, which no library lists"};
    // The clean tree's base/Low.cpp includes util/Util.h already.
    QTest::newRow("two units of one library include each other")
        << QStringList{"util/Util.cpp", "#include \"base/Low.h\""}
        << QStringList{"base/Low and util/Util include each other: base/Low.cpp includes util/Util.h, "
                       "util/Util.cpp includes base/Low.h"};
    QTest::newRow("headers of two libraries include each other")
        << QStringList{"base/Low.h", "#include \"Window.h\"", "base/Window.h", "#include \"Low.h\""}
        << QStringList{up.arg("base/Low.h"), "base/Low and base/Window include each other: base/Low.h includes "
                                             "base/Window.h, base/Window.h includes base/Low.h"};
}

void TestLayeringCheck::verdict()
{
    QFETCH(QStringList, edits);
    QFETCH(QStringList, expected);
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    QVERIFY(copyFixture(tree.path()));
    for (qsizetype i = 0; i + 1 < edits.size(); i += 2)
        QVERIFY(appendLine(tree.filePath(edits.at(i)), edits.at(i + 1)));

    const Run run = runScript(QStringLiteral("check-layering.sh"), tree.path());
    QCOMPARE(run.lines, expected);
    QCOMPARE(run.exitCode, expected.isEmpty() ? 0 : 1);
}

void TestLayeringCheck::graphShowsTheArrowUpAndTheLoop()
{
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    QVERIFY(copyFixture(tree.path()));
    const Run clean = runScript(QStringLiteral("include-graph.sh"), tree.path());
    QCOMPARE(clean.exitCode, 0);
    QVERIFY2(clean.lines.contains(QStringLiteral("    \"high\" -> \"low\" [label=\"2\"];")),
             qPrintable(clean.lines.join('\n')));
    QVERIFY(clean.lines.contains(QStringLiteral("    // No arrow runs up.")));
    QVERIFY(clean.lines.contains(QStringLiteral("    // No two units include each other.")));

    QVERIFY(appendLine(tree.filePath(QStringLiteral("base/Low.h")), QStringLiteral("#include \"Window.h\"")));
    QVERIFY(appendLine(tree.filePath(QStringLiteral("base/Window.h")), QStringLiteral("#include \"Low.h\"")));
    const Run drawn = runScript(QStringLiteral("include-graph.sh"), tree.path());
    QCOMPARE(drawn.exitCode, 0);
    QVERIFY2(drawn.lines.contains(QStringLiteral("    \"low\" -> \"high\" [label=\"1\", color=red, fontcolor=red];")),
             qPrintable(drawn.lines.join('\n')));
    QVERIFY(drawn.lines.contains(QStringLiteral("    // Up: base/Low.h (low) includes base/Window.h (high)")));
    QVERIFY(drawn.lines.contains(QStringLiteral("    // Units that include each other: base/Low and base/Window: "
                                                "base/Low.h includes base/Window.h, "
                                                "base/Window.h includes base/Low.h")));
}

QTEST_GUILESS_MAIN(TestLayeringCheck)
#include "tst_layeringcheck.moc"
