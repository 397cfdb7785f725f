// The manager key's cipher: known answers that every client must reproduce, the lengths its
// padding gives, and the inputs it must refuse with an empty text instead of a wrong token.
#include "core/SecretCipher.h"

#include <QTest>

namespace {

const QString alice = QStringLiteral("alice|team-admin-keyphrase");
const QString bob = QStringLiteral("Bob Smith|team-admin-keyphrase");
const QString zoe = QStringLiteral("Zoë Ångström|team-admin-keyphrase");
const QString v3Text = QStringLiteral("glpat-AbCdEf1234567890xyz");
const QString v3Cipher = QStringLiteral("tr6YCd+aD3ENszu22a7wdTTEg+4oYyvV7B4G00tCgQU=");

} // namespace

class TestSecretCipher : public QObject {
    Q_OBJECT
private slots:
    void knownAnswers_data();
    void knownAnswers();
    void keyIsTheRawDigest();
    void passPhraseOfAUser();
    void cipherLengthFollowsThePadding_data();
    void cipherLengthFollowsThePadding();
    void sameInputSameOutput();
    void refusedInputsGiveNothing_data();
    void refusedInputsGiveNothing();
    void surroundingBlanksAndLineBreaksStillOpen_data();
    void surroundingBlanksAndLineBreaksStillOpen();
    void oddTextsComeBack_data();
    void oddTextsComeBack();
};

void TestSecretCipher::knownAnswers_data()
{
    QTest::addColumn<QString>("passPhrase");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cipher");
    QTest::newRow("V1 empty text") << alice << QString() << QStringLiteral("FGKJVxaJ7rjRK/ZQIEKxMw==");
    QTest::newRow("V2 marker and text fill one block")
        << alice << QStringLiteral("0123456789") << QStringLiteral("YqmpL0wLRCI5Fg7PgtVxbcekMtg+Mql23qi1zDaYwuI=");
    QTest::newRow("V3 token") << bob << v3Text << v3Cipher;
    QTest::newRow("V4 non-ASCII and CR LF")
        << bob << QStringLiteral("Zoë €\r\nline2") << QStringLiteral("mBNkGOexgVBSA2FC6sKKbJqDk8vIByUFufHuzc5eTOM=");
    QTest::newRow("V5 non-ASCII pass phrase")
        << zoe << QStringLiteral("ghp_0123456789abcdefghijABCDEFGHIJ0123")
        << QStringLiteral("JgnLb1ZNtxMtDriDeN/mHqEmwpBTPlgcE61cQPA5gwYFGIpm56U3IdREVcWQsHWc");
}

void TestSecretCipher::knownAnswers()
{
    QFETCH(QString, passPhrase);
    QFETCH(QString, text);
    QFETCH(QString, cipher);
    QCOMPARE(encryptSecretString(text, passPhrase), cipher);
    const QString opened = decryptSecretString(cipher, passPhrase);
    QCOMPARE(opened, text);
    QCOMPARE(opened.isNull(), false);
}

void TestSecretCipher::keyIsTheRawDigest()
{
    QCOMPARE(makeCipherKey(alice).toHex(), QByteArray("2454cacdaa0d801c8ed0774485f6dfe20204f1bbfea500cb2edc85485a166466"));
    // UTF-8, not Latin-1, of a non-ASCII pass phrase.
    QCOMPARE(makeCipherKey(zoe).toHex(), QByteArray("6f27a7bf8843d41f521bb2555f5e25d9e60ed255e59e39fc2b9ee3a87977c214"));
}

void TestSecretCipher::passPhraseOfAUser()
{
    // The fixed phrase is part of every key already handed out.
    QCOMPARE(encryptSecretString(v3Text, cipherPassPhrase(QStringLiteral("Bob Smith"))), v3Cipher);
    QCOMPARE(decryptSecretString(v3Cipher, cipherPassPhrase(QStringLiteral("Bob_Smith"))), QString());
}

void TestSecretCipher::cipherLengthFollowsThePadding_data()
{
    QTest::addColumn<int>("textBytes");
    QTest::addColumn<int>("cipherLength");
    QTest::newRow("0 bytes") << 0 << 24;
    QTest::newRow("9 bytes") << 9 << 24;
    QTest::newRow("10 bytes: a whole block of padding follows") << 10 << 44;
    QTest::newRow("25 bytes") << 25 << 44;
    QTest::newRow("26 bytes") << 26 << 64;
    QTest::newRow("41 bytes") << 41 << 64;
    QTest::newRow("42 bytes") << 42 << 88;
}

void TestSecretCipher::cipherLengthFollowsThePadding()
{
    QFETCH(int, textBytes);
    QFETCH(int, cipherLength);
    const QString text(textBytes, QLatin1Char('x'));
    const QString cipher = encryptSecretString(text, alice);
    QCOMPARE(cipher.size(), cipherLength);
    QCOMPARE(QByteArray::fromBase64(cipher.toLatin1()).size() % 16, 0);
    QCOMPARE(decryptSecretString(cipher, alice), text);
}

void TestSecretCipher::sameInputSameOutput()
{
    QCOMPARE(encryptSecretString(v3Text, bob), encryptSecretString(v3Text, bob));
    QVERIFY(encryptSecretString(v3Text, bob) != encryptSecretString(v3Text, alice));
}

void TestSecretCipher::refusedInputsGiveNothing_data()
{
    QTest::addColumn<QString>("cipher");
    QTest::addColumn<QString>("passPhrase");
    QTest::newRow("another user's name") << v3Cipher << QStringLiteral("Bob_Smith|team-admin-keyphrase");
    QTest::newRow("the clipboard label in front") << QStringLiteral("Encrypted Manager Key:") + v3Cipher << bob;
    for (int cut : {20, 28, 32, 40})
        QTest::addRow("cut to %d characters", cut) << v3Cipher.left(cut) << bob;
    // Crafted under alice's key: decrypting them gives "#MKEY#abcdefghi\0" and "#MKEY#abcdefgh\1\2".
    QTest::newRow("padding byte 0") << QStringLiteral("TKfFct0r5pyHZWAQJwQnmw==") << alice;
    QTest::newRow("padding bytes that disagree") << QStringLiteral("//qHWCEoonbhRR9OB8JiVw==") << alice;
    QTest::newRow("no Base64 at all") << QStringLiteral("not base64 at all!!") << alice;
    QTest::newRow("Base64 of 15 bytes") << QString::fromLatin1(QByteArray(15, 'a').toBase64()) << alice;
    QTest::newRow("Base64 of a block without the marker") << QString::fromLatin1(QByteArray(16, 'a').toBase64()) << alice;
    QTest::newRow("a character beyond Latin-1 inside") << QStringLiteral("FGKJVxaJ7rjRK€ZQIEKxMw==") << alice;
    QTest::newRow("blanks inside") << QStringLiteral("FGKJVxaJ 7rjRK/ZQIEKxMw==") << alice;
    QTest::newRow("empty") << QString() << alice;
}

void TestSecretCipher::refusedInputsGiveNothing()
{
    QFETCH(QString, cipher);
    QFETCH(QString, passPhrase);
    QCOMPARE(decryptSecretString(cipher, passPhrase), QString());
}

void TestSecretCipher::surroundingBlanksAndLineBreaksStillOpen_data()
{
    QTest::addColumn<QString>("cipher");
    QTest::newRow("CR LF after") << v3Cipher + QStringLiteral("\r\n");
    QTest::newRow("blanks and a tab around") << QStringLiteral("  \t") + v3Cipher + QStringLiteral(" ");
}

void TestSecretCipher::surroundingBlanksAndLineBreaksStillOpen()
{
    QFETCH(QString, cipher);
    QCOMPARE(decryptSecretString(cipher, bob), v3Text);
}

void TestSecretCipher::oddTextsComeBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("CR LF inside and last") << QStringLiteral("line1\r\nline2\r\n");
    QTest::newRow("quotes and backslashes") << QStringLiteral("a\"b\\c\\\"d\\");
    QTest::newRow("non-ASCII") << QStringLiteral("Ünïcødé ☃ 𝄞");
    QTest::newRow("blanks at both ends") << QStringLiteral("  tok  ");
    QTest::newRow("a NUL inside") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    for (int n = 0; n <= 41; n += 7)
        QTest::addRow("%d bytes", n) << QString(n, QLatin1Char('k'));
}

void TestSecretCipher::oddTextsComeBack()
{
    QFETCH(QString, text);
    const QString cipher = encryptSecretString(text, zoe);
    QVERIFY(!cipher.contains(QLatin1Char('\n')));
    QCOMPARE(decryptSecretString(cipher, zoe), text);
}

QTEST_GUILESS_MAIN(TestSecretCipher)
#include "tst_secretcipher.moc"
