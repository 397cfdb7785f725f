// Asking for the memory of a range before it is written is a hint: what the range holds stays as
// it is, whatever its alignment or size, and a text written into it afterwards reads as written.
#include "platform/MemoryPages.h"

#include <QByteArray>
#include <QTest>

class TestMemoryPages : public QObject {
    Q_OBJECT

private slots:
    void contentsStay_data();
    void contentsStay();
    void growingTextAsWritten();
};

void TestMemoryPages::contentsStay_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("length");
    QTest::newRow("nothing") << 0 << 0;
    QTest::newRow("less than a page, unaligned") << 3 << 100;
    QTest::newRow("across pages, unaligned") << 4093 << 9000;
    QTest::newRow("many pages") << 0 << 3 * 1024 * 1024;
    QTest::newRow("to the very end") << 17 << 4 * 1024 * 1024 - 17;
}

void TestMemoryPages::contentsStay()
{
    QFETCH(int, offset);
    QFETCH(int, length);
    // Written through, so every page is there with contents of its own, and a copy to compare.
    QByteArray memory(4 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < memory.size(); ++i)
        memory[i] = char(i * 7 + i / 4096);
    const QByteArray before(memory.constData(), memory.size());
    platform::backWithMemory(memory.constData() + offset, std::size_t(length));
    QVERIFY(memory == before);
}

void TestMemoryPages::growingTextAsWritten()
{
    // Fresh memory asked for ahead of the writing, as a growing text does.
    QString text;
    text.reserve(2 * 1024 * 1024);
    platform::backWithMemory(text.constData(), std::size_t(text.capacity()) * sizeof(QChar));
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("line %1 ü\n").arg(i);
    QVERIFY(text.startsWith(QStringLiteral("line 0 ü\nline 1 ü\n")));
    QVERIFY(text.endsWith(QStringLiteral("line 99999 ü\n")));
}

QTEST_GUILESS_MAIN(TestMemoryPages)
#include "tst_memorypages.moc"
