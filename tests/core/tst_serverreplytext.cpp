// A service reply that names a message key: translated and formatted only when the key is known,
// otherwise shown exactly as it came, even when it looks like a format.
#include "core/ServerReplyText.h"
#include "tests/support/OwnTranslations.h"

#include <QTest>

class TestServerReplyText : public QObject {
    Q_OBJECT
private slots:
    void replies_data();
    void replies();
};

void TestServerReplyText::replies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("shown");
    QTest::newRow("known key, formatted") << QStringLiteral("msgX99") << QStringLiteral("taken shop in acme");
    QTest::newRow("key in other capitals") << QStringLiteral("MSGx99") << QStringLiteral("taken shop in acme");
    QTest::newRow("unknown text with a percent") << QStringLiteral("50% used") << QStringLiteral("50% used");
    QTest::newRow("unknown text with placeholders") << QStringLiteral("%s%s%s%d") << QStringLiteral("%s%s%s%d");
    QTest::newRow("known key whose text wants a number") << QStringLiteral("msgNum") << QStringLiteral("only %d left");
    QTest::newRow("known key without placeholders") << QStringLiteral("msgPlain") << QStringLiteral("Name is taken.");
    QTest::newRow("empty reply: the empty entry") << QString() << QStringLiteral("(no reply)");
    QTest::newRow("known key with a line end after it") << QStringLiteral("msgX99\n") << QStringLiteral("msgX99\n");
}

void TestServerReplyText::replies()
{
    QFETCH(QString, reply);
    QFETCH(QString, shown);
    OwnTranslations table("msgX99=taken %s in %s\nmsgNum=only %d left\nmsgPlain=Name is taken.\nempty=(no reply)\n");
    QVERIFY(table.loaded());
    QCOMPARE(serverReplyText(reply, {QStringLiteral("shop"), QStringLiteral("acme")}), shown);
}

QTEST_GUILESS_MAIN(TestServerReplyText)
#include "tst_serverreplytext.moc"
