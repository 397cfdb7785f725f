// The file list's comparison: names folded for ASCII letters only, sizes as numbers, extensions.
#include "workfolder/FileListSort.h"

#include <QTest>

namespace {

// Each comparison gives 0 or 1, so the difference maps any value to -1, 0 or 1. For 7 it is 1 - 0
// = 1, and for -3 it is 0 - 1 = -1.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

// The key carries the name and the extension as UTF-8 bytes plus the size, the form
// compareFileRows works on.
FileSortKey key(const QString& name, qint64 size)
{
    return {name.toUtf8(), fileExtension(name).toUtf8(), size};
}

} // namespace

class TestFileListSort : public QObject {
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void nameDifferenceIsTheByteDifference();
    void sizes_data();
    void sizes();
    void extensions_data();
    void extensions();
    void rows_data();
    void rows();
};

void TestFileListSort::names_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected"); // sign of the result

    // Only ASCII letters are folded, so these names compare equal whatever their case.
    QTest::newRow("case only") << "abc" << "ABC" << 0;
    QTest::newRow("mixed case") << "ReadMe.TXT" << "readme.txt" << 0;
    QTest::newRow("prefix first") << "ab" << "abc" << -1;
    QTest::newRow("longer last") << "abc" << "AB" << 1;
    QTest::newRow("letters") << "apple" << "Banana" << -1;
    QTest::newRow("digits before letters") << "9.txt" << "a.txt" << -1;
    // Folded to capitals, so "_" (0x5F) sorts after letters and "[" (0x5B) too.
    QTest::newRow("underscore after letters") << "_x" << "zz" << 1;
    // Without folding, é's second UTF-8 byte, A9, is above É's 89, so é sorts after.
    QTest::newRow("non-ASCII not folded") << QString::fromUtf8("é") << QString::fromUtf8("É") << 1;
    // é begins with the byte C3, above every ASCII letter whether folded or not, so it follows
    // "z".
    QTest::newRow("non-ASCII after ASCII") << QString::fromUtf8("é") << "z" << 1;
    QTest::newRow("empty") << "" << "a" << -1;
    QTest::newRow("both empty") << "" << "" << 0;
}

void TestFileListSort::names()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(sign(compareNames(a, b)), expected);
    // Swapping the arguments must flip the sign, so the comparison is antisymmetric.
    QCOMPARE(sign(compareNames(b, a)), -expected);
}

void TestFileListSort::nameDifferenceIsTheByteDifference()
{
    // Folded, "abd" and "ABB" first differ at the third byte, giving 'D' - 'B' = 2.
    QCOMPARE(compareNames(QStringLiteral("abd"), QStringLiteral("ABB")), 'D' - 'B');
    // When one name is a prefix of the other, the result is the length difference: 2 - 4 = -2.
    QCOMPARE(compareNames(QStringLiteral("ab"), QStringLiteral("abcd")), -2);
    // "é" is C3 A9 and "É" is C3 89 in UTF-8.
    QCOMPARE(compareNames(QString::fromUtf8("é"), QString::fromUtf8("É")), 0xA9 - 0x89);
}

void TestFileListSort::sizes_data()
{
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("smaller") << qint64(1) << qint64(2) << -1;
    QTest::newRow("equal") << qint64(5) << qint64(5) << 0;
    QTest::newRow("larger") << qint64(3) << qint64(2) << 1;
    // Their difference does not fit an int.
    QTest::newRow("beyond int, smaller") << qint64(0) << (qint64(1) << 40) << -1;
    QTest::newRow("beyond int, larger") << (qint64(1) << 40) << qint64(1) << 1;
}

void TestFileListSort::sizes()
{
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(int, expected);
    // compareSizes is checked directly, not through sign, so it must return exactly -1, 0 or 1.
    QCOMPARE(compareSizes(a, b), expected);
}

void TestFileListSort::extensions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::newRow("plain") << "a.txt" << ".txt";
    // The extension starts at the last dot and keeps it; a name with no dot has none.
    QTest::newRow("last dot") << "a.tar.gz" << ".gz";
    QTest::newRow("none") << "Makefile" << "";
    QTest::newRow("trailing dot") << "a." << ".";
    QTest::newRow("case kept") << "B.MD" << ".MD";
}

void TestFileListSort::extensions()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QCOMPARE(fileExtension(name), extension);
}

void TestFileListSort::rows_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<int>("expected"); // sign of comparing "beta.txt" (300 bytes) with "Alpha.md" (100 bytes)

    // Folded, "BETA.TXT" follows "ALPHA.MD"; 300 bytes exceed 100; and ".txt" follows ".md" byte
    // by byte. So every column gives 1 ascending and -1 descending.
    QTest::newRow("name ascending") << 0 << true << 1;
    QTest::newRow("name descending") << 0 << false << -1;
    QTest::newRow("size ascending") << 1 << true << 1;
    QTest::newRow("size descending") << 1 << false << -1;
    QTest::newRow("type ascending") << 2 << true << 1;
    QTest::newRow("type descending") << 2 << false << -1;
    // With a column the comparison does not know, -1 or 3 here, the rows compare equal.
    QTest::newRow("no column") << -1 << true << 0;
    QTest::newRow("other column") << 3 << false << 0;
}

void TestFileListSort::rows()
{
    QFETCH(int, column);
    QFETCH(bool, ascending);
    QFETCH(int, expected);
    QCOMPARE(sign(compareFileRows(column, ascending, key(QStringLiteral("beta.txt"), 300),
                                  key(QStringLiteral("Alpha.md"), 100))),
             expected);
}

// Only plain functions are tested, so no application object is created.
QTEST_APPLESS_MAIN(TestFileListSort)
#include "tst_filelistsort.moc"
