// A reply of the service shown as a message key: translated and formatted only when this program
// knows the key, otherwise shown as it came; never read as a format.
#include "core/ServerReplyText.h"
#include "tests/support/OwnTranslations.h"

#include <QTest>

class TestServerReplyText : public QObject {
    Q_OBJECT

private slots:
    void replies_data();
    void replies();
    void noAnswerShowsTheEmptyEntry();
};

void TestServerReplyText::replies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a known key, formatted") << "msg079x" << "no organisation Acme_1";
    QTest::newRow("the key's case does not count") << "MSG079X" << "no organisation Acme_1";
    QTest::newRow("a line break after the key") << "msg079x\r\n" << "no organisation Acme_1";
    QTest::newRow("a text without placeholders") << "msg090" << "fixed text";
    QTest::newRow("placeholders that do not fit") << "msg091" << "%s and %s and %d";
    QTest::newRow("an unknown key") << "msg999" << "msg999";
    QTest::newRow("a text with format signs") << "Sorry %s %d 100% \\n" << "Sorry %s %d 100% \\n";
    QTest::newRow("several lines") << "Error: a\nb \"c\"" << "Error: a\nb \"c\"";
    QTest::newRow("non-ASCII") << "Ça n'a pas marché: 日本" << "Ça n'a pas marché: 日本";
    QTest::newRow("nothing") << "" << "";
    QTest::newRow("only blanks") << "  " << "  ";
}

void TestServerReplyText::replies()
{
    QFETCH(QString, reply);
    QFETCH(QString, shown);
    OwnTranslations texts("msg079x=no organisation %s\nmsg090=fixed text\nmsg091=%s and %s and %d\n");
    QVERIFY(texts.loaded());
    QCOMPARE(replyAsMessage(reply, {QStringLiteral("Acme_1")}), shown);
}

void TestServerReplyText::noAnswerShowsTheEmptyEntry()
{
    OwnTranslations texts("msg079x=no organisation %s\nempty=(no reply)\n");
    QVERIFY(texts.loaded());
    QCOMPARE(replyAsMessage(QString()), QStringLiteral("(no reply)"));
    QCOMPARE(replyAsMessage(QStringLiteral(" \r\n")), QStringLiteral("(no reply)"));
    QCOMPARE(replyAsMessage(QStringLiteral("50% used")), QStringLiteral("50% used"));
}

QTEST_GUILESS_MAIN(TestServerReplyText)
#include "tst_serverreplytext.moc"
