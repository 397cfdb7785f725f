// The folder history ring behind the right mouse button on the data-folder button.
#include "workfolder/FolderHistory.h"

#include <QTest>

class TestFolderHistory : public QObject {
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void clearEmptiesTheRing();
};

// Each step: "+F" records F ("+" alone records an empty entry), "<F" steps back and expects F,
// "<" steps back and expects nothing to step back to.
void TestFolderHistory::steps_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");

    QTest::newRow("empty ring") << QStringList{"<"} << 0 << 0;
    QTest::newRow("one entry: nothing before slot 1") << QStringList{"+D", "<"} << 1 << 1;
    // D to A, B and C: back gives A, then D, then nothing.
    QTest::newRow("three changes, back three times") << QStringList{"+D", "+A", "+B", "<A", "<D", "<"} << 1 << 3;
    // Then D to E stores nothing (slot 1 holds D), E to F stores E in slot 2: back from F gives D.
    QTest::newRow("recording after stepping back")
        << QStringList{"+D", "+A", "+B", "<A", "<D", "<", "+D", "+E", "<D"} << 1 << 4;
    QTest::newRow("the same folder twice is one entry") << QStringList{"+A", "+A", "+B", "<A", "<"} << 1 << 2;
    QTest::newRow("an empty entry stops stepping back") << QStringList{"+", "+A", "+B", "<A", "<"} << 2 << 3;
    // Nine records: slots 1 and 2 were overwritten by F8 and F9; the full ring is walked round,
    // from the newest backwards and on past slot 1 to slot 7.
    QTest::newRow("wrap after seven")
        << QStringList{"+F1", "+F2", "+F3", "+F4", "+F5", "+F6", "+F7", "+F8", "+F9",
                       "<F8", "<F7", "<F6", "<F5", "<F4", "<F3", "<F9", "<F8"}
        << 1 << 7;
}

void TestFolderHistory::steps()
{
    QFETCH(QStringList, steps);
    QFETCH(int, index);
    QFETCH(int, count);

    FolderHistory::Slots entries;
    int at = 0;
    int recorded = 0;
    FolderHistory history(entries, at, recorded);
    for (const QString& step : steps) {
        const QString folder = step.mid(1);
        if (step.startsWith(QLatin1Char('+'))) {
            history.push(folder);
            continue;
        }
        const std::optional<QString> back = history.pop();
        if (folder.isEmpty())
            QVERIFY2(!back, qPrintable(QStringLiteral("step %1 gave %2").arg(step, back.value_or(QString()))));
        else
            QCOMPARE(back.value_or(QStringLiteral("<nothing>")), folder);
    }
    QCOMPARE(at, index);
    QCOMPARE(recorded, count);
}

void TestFolderHistory::clearEmptiesTheRing()
{
    FolderHistory::Slots entries;
    int at = 0;
    int recorded = 0;
    FolderHistory history(entries, at, recorded);
    for (const char* folder : {"/a/", "/b/", "/c/"})
        history.push(QString::fromLatin1(folder));
    history.clear();
    QCOMPARE(at, 0);
    QCOMPARE(recorded, 0);
    for (const QString& entry : entries)
        QVERIFY(entry.isEmpty());
    QVERIFY(!history.pop());
}

QTEST_APPLESS_MAIN(TestFolderHistory)
#include "tst_folderhistory.moc"
