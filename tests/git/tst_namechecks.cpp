// Repository names, identifiers, commit texts and the trim helper.
#include "git/NameChecks.h"
#include "tests/git/RepoTree.h"
#include "tests/support/ScriptedDialogs.h"

#include <QTest>

namespace {
// Texts loaded through OwnTranslations for each case: key msg009 gives "[quotes]" and msg081b
// gives "[name]", the exact strings that newName and commitTexts expect to find in
// dialogs_->messages().
const QByteArray texts = "msg009=[quotes]\n"
                         "msg081b=[name]\n";
}

// Data-driven checks of the name and text validators; init and cleanup run around every row, so
// each row starts with freshly loaded texts and an empty dialog recorder.
class TestNameChecks : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void identifier_data();
    void identifier();
    void newName_data();
    void newName();
    void commitTexts_data();
    void commitTexts();
    void oddQuotes_data();
    void oddQuotes();
    void trim_data();
    void trim();

private:
    std::unique_ptr<OwnTranslations> texts_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
};

// Loads the texts first and stops the row if they fail to load; then installs dialogs_, so
// messages the validators raise can be read back through messages() and calls().
void TestNameChecks::init()
{
    texts_ = std::make_unique<OwnTranslations>(texts);
    QVERIFY(texts_->loaded());
    dialogs_ = std::make_unique<ScriptedDialogs>();
    installDialogs(dialogs_.get());
}

void TestNameChecks::cleanup()
{
    // Uninstalls the recorder before destroying it, so nothing is left pointing at a freed object,
    // then drops the texts: the reverse of init's order.
    installDialogs(nullptr);
    dialogs_.reset();
    texts_.reset();
}

void TestNameChecks::identifier_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("anyCase");   // isIdentifierName with the flag clear
    QTest::addColumn<bool>("lowerCase"); // isIdentifierName with the flag set, and isLowerIdentifier

    // "Acme_01" holds capitals, so it is an identifier when case is free but not when lower case
    // is required.
    QTest::newRow("mixed case") << "Acme_01" << true << false;
    QTest::newRow("lower case") << "acme_01" << true << true;
    QTest::newRow("underscore only") << "_" << true << true;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("blank") << "a b" << false << false;
    QTest::newRow("hyphen") << "a-b" << false << false;
    QTest::newRow("dot") << "a.b" << false << false;
    // A line feed at either end makes the text fail, so the check covers the whole text, not just
    // one line of it.
    QTest::newRow("final line feed") << "abc\n" << false << false;
    QTest::newRow("leading line feed") << "\nabc" << false << false;
    // Letters and digits outside ASCII fail both checks, although they are letters and digits to
    // Unicode.
    QTest::newRow("letter outside ASCII") << QString::fromUtf8("caf\u00e9") << false << false;
    QTest::newRow("digit outside ASCII") << QString::fromUtf8("a\u0663") << false << false;
}

void TestNameChecks::identifier()
{
    QFETCH(QString, text);
    QFETCH(bool, anyCase);
    QFETCH(bool, lowerCase);
    // lowerCase serves both isIdentifierName(text, true) and isLowerIdentifier, so the two must
    // agree on every row.
    QCOMPARE(isIdentifierName(text, false), anyCase);
    QCOMPARE(isIdentifierName(text, true), lowerCase);
    QCOMPARE(isLowerIdentifier(text), lowerCase);
    // The identifier checks raise no dialog, whether the text passes or not.
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestNameChecks::newName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("lower-case identifier") << "my_repo1" << true;
    QTest::newRow("one character") << "a" << true;
    // 50 characters is the longest name accepted; one more fails.
    QTest::newRow("50 characters") << QString(50, QLatin1Char('a')) << true;
    QTest::newRow("51 characters") << QString(51, QLatin1Char('a')) << false;
    QTest::newRow("capital letter") << "My_repo" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("hyphen") << "a-b" << false;
    QTest::newRow("blank") << "a b" << false;
    QTest::newRow("final line feed") << "shop\n" << false;
}

void TestNameChecks::newName()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(validateNewName(text), valid);
    // A rejected name shows exactly one message, the "[name]" text of msg081b; an accepted name
    // shows none.
    QCOMPARE(dialogs_->messages(), valid ? QStringList() : QStringList{QStringLiteral("[name]")});
}

void TestNameChecks::commitTexts_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("valid");

    QTest::newRow("no quotes, empty description") << "Fix the menu" << "" << true;
    // In this source "\\\"" is a backslash followed by a quote, so these rows hold escaped quotes,
    // which pass when they come in pairs.
    QTest::newRow("escaped pair") << "a \\\"b\\\" c" << "" << true;
    QTest::newRow("escaped pairs in both") << "a \\\"b\\\"" << "\\\"c\\\" d" << true;
    QTest::newRow("one bare quote") << "a \"b" << "" << false;
    QTest::newRow("two bare quotes") << "a \"b\" c" << "" << false;
    QTest::newRow("escaped and bare quote") << "a \\\"b\" c" << "" << false;
    QTest::newRow("bare quote first") << "\"a\\\"" << "" << false;
    // A single escaped quote on its own is rejected as well.
    QTest::newRow("one escaped quote") << "it\\\"s" << "" << false;
    QTest::newRow("bare quote in the second text") << "ok" << "say \"hi\"" << false;
    QTest::newRow("quotes in both texts") << "a \"b" << "c \"d\" e" << false;
    QTest::newRow("single quotes") << "it's" << "don't" << true;
    // Backslashes with no quote anywhere pass.
    QTest::newRow("backslashes without quotes") << "C:\\dir\\" << "\\n" << true;
}

void TestNameChecks::commitTexts()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, valid);
    QCOMPARE(validateCommitTexts(first, second), valid);
    // One message at most, however many rules the texts break.
    QCOMPARE(dialogs_->messages(), valid ? QStringList() : QStringList{QStringLiteral("[quotes]")});
}

void TestNameChecks::oddQuotes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("odd");
    QTest::newRow("none") << "abc" << false;
    QTest::newRow("one") << "a\"" << true;
    QTest::newRow("two") << "\"a\"" << false;
    // The text is \"a\"" in full: the two escaped quotes count, giving three quotes in all, an odd
    // number.
    QTest::newRow("three, escaped ones count") << "\\\"a\\\"\"" << true;
}

void TestNameChecks::oddQuotes()
{
    QFETCH(QString, text);
    QFETCH(bool, odd);
    QCOMPARE(hasOddQuotes(text), odd);
}

void TestNameChecks::trim_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");

    QTest::newRow("tab and line break") << "\tabc\r\n" << "abc";
    QTest::newRow("inner blanks kept") << "  a b  " << "a b";
    // Control characters 0x01 and 0x1f are trimmed from both ends, like blanks.
    QTest::newRow("control characters") << QString::fromUtf8("\x01x\x1f") << "x";
    // The no-break space and DEL (0x7f) are kept, even at the ends of the text.
    QTest::newRow("no-break space kept") << QString::fromUtf8("\u00a0x\u00a0") << QString::fromUtf8("\u00a0x\u00a0");
    QTest::newRow("DEL kept") << QString::fromUtf8("\x7fx") << QString::fromUtf8("\x7fx");
    QTest::newRow("only blanks") << " \t\r\n " << "";
    QTest::newRow("empty") << "" << "";
}

void TestNameChecks::trim()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    // trimCtl returns the result, while trimInPlace changes its argument; both must give the same
    // text for every row.
    QCOMPARE(trimCtl(text), trimmed);
    // Works on a copy, so the fetched row stays as it was.
    QString variable = text;
    trimInPlace(variable);
    QCOMPARE(variable, trimmed);
}

QTEST_GUILESS_MAIN(TestNameChecks)
#include "tst_namechecks.moc"
