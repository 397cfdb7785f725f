#include "tests/support/ScriptedDialogs.h"

#include "core/Translations.h"
#include "tests/support/OwnTranslations.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Translation table in key=text lines, read by OwnTranslations. The texts cover plain text, %s and
// %d specifiers, a doubled %%, indexed %1:s specifiers, and pattern characters such as
// parentheses, brackets and question marks, so key matching is checked on each form a translated
// text can take.
const QByteArray keys = "msg022=Push now?\n"
                        "msg022a=Push %s to %s?\n"
                        "msg033a=Clone URL:\n"
                        "msg050=100%% sure: %d\n"
                        "msg051=%1:s then %0:s\n"
                        "msg052=Cost (%s) [ok]?\n";

// Shared button set. Its order shows up as "[Yes, Cancel]" in failure messages and must equal the
// offered set where an expectation names buttons.
const QList<DlgButton> yesCancel{DlgButton::Yes, DlgButton::Cancel};

} // namespace

// Each slot builds its own ScriptedDialogs, and most build their own OwnTranslations, so no
// expectation, record or translation carries over between tests.
class TestScriptedDialogs : public QObject {
    Q_OBJECT

private slots:
    void matchesTexts_data();
    void matchesTexts();
    void keyLookupLeavesLastTranslatedKey();
    void answersInOrderAndRecords();
    void messagesNeedNoScript();
    void unscriptedQuestionsAreCaught();
    void wrongQuestionIsCaught();
    void answerMustBeOffered();
    void inputChecksOfferedValue();
    void fileDialogsAnswerByName();
    void unscriptedQuestionFailsTheTest();
    void leftoverExpectationsFailTheTest();
    void installerRestoresPrevious();
};

// Each row gives a TextMatch factory (mode), its argument (value), a text and whether it should
// match. In the "formatted" row, msg022a "Push %s to %s?" matches "Push a.txt to origin?" with
// a.txt and origin filling the specifiers. An empty filling also matches, but dropping the final
// "?" does not, because the whole text must fit. A key missing from the table matches only its own
// name.
void TestScriptedDialogs::matchesTexts_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");

    QTest::newRow("any") << "any" << "" << "whatever" << true;
    QTest::newRow("exact") << "exact" << "Hello" << "Hello" << true;
    QTest::newRow("exact, longer text") << "exact" << "Hello" << "Hello!" << false;
    QTest::newRow("contains") << "contains" << "ell" << "Hello" << true;
    QTest::newRow("contains, absent") << "contains" << "xyz" << "Hello" << false;
    QTest::newRow("key, plain") << "key" << "msg022" << "Push now?" << true;
    QTest::newRow("key, key case ignored") << "key" << "MSG022" << "Push now?" << true;
    QTest::newRow("key, formatted") << "key" << "msg022a" << "Push a.txt to origin?" << true;
    QTest::newRow("key, formatted with empty values") << "key" << "msg022a" << "Push  to ?" << true;
    QTest::newRow("key, other text") << "key" << "msg022a" << "Pull a.txt to origin?" << false;
    QTest::newRow("key, text cut short") << "key" << "msg022a" << "Push a.txt to origin" << false;
    QTest::newRow("key, percent sign") << "key" << "msg050" << "100% sure: 7" << true;
    QTest::newRow("key, indexed specifiers") << "key" << "msg051" << "b then a" << true;
    QTest::newRow("key, pattern characters") << "key" << "msg052" << "Cost (3) [ok]?" << true;
    QTest::newRow("key, pattern characters literal") << "key" << "msg052" << "Cost 3 ok?" << false;
    QTest::newRow("key without translation shows itself") << "key" << "msg999" << "msg999" << true;
    QTest::newRow("key without translation, other text") << "key" << "msg999" << "Push now?" << false;
}

// Any mode other than exact, contains or key falls through to any(), so the "any" row ignores its
// value.
void TestScriptedDialogs::matchesTexts()
{
    QFETCH(QString, mode);
    QFETCH(QString, value);
    QFETCH(QString, text);
    QFETCH(bool, matches);

    // The table is loaded before the match is built, so key rows are checked against the
    // translated texts and not against the fallback where a key shows itself.
    OwnTranslations translations(keys);
    QVERIFY(translations.loaded());
    const TextMatch match = mode == QLatin1String("exact")    ? TextMatch::exact(value)
                          : mode == QLatin1String("contains") ? TextMatch::contains(value)
                          : mode == QLatin1String("key")      ? TextMatch::key(value)
                                                              : TextMatch::any();
    QCOMPARE(match.matches(text), matches);
}

// Matching by key must not overwrite lastTranslatedKey. Otherwise a test's own key lookups would
// hide which key the code under test translated last. The value msg777 is set beforehand to make
// any change visible.
void TestScriptedDialogs::keyLookupLeavesLastTranslatedKey()
{
    OwnTranslations translations(keys);
    translations.table().lastTranslatedKey = QStringLiteral("msg777");
    QVERIFY(TextMatch::key(QStringLiteral("msg022")).matches(QStringLiteral("Push now?")));
    QCOMPARE(translations.table().lastTranslatedKey, QStringLiteral("msg777"));
}

void TestScriptedDialogs::answersInOrderAndRecords()
{
    OwnTranslations translations(keys);
    ScriptedDialogs scripted;
    DialogsInstaller installed(scripted);
    // The caption, icon and buttons calls narrow the expectation: all of them, besides the text,
    // must fit for this box to be answered.
    scripted.expectBox(TextMatch::key(QStringLiteral("msg022a")), DlgButton::Yes)
        .caption(TextMatch::key(QStringLiteral("msg022")))
        .icon(DlgIcon::Question)
        .buttons(yesCancel);
    scripted.expectInput(TextMatch::key(QStringLiteral("msg033a")), QStringLiteral("git@githost.example:group/shop.git"))
        .caption(TextMatch::contains(QStringLiteral("data/")));
    scripted.expectInputCancel(TextMatch::exact(QStringLiteral("Name:")));
    scripted.expectBox(TextMatch::any(), DlgButton::No);

    // The caption fits key msg022, and "Push a to b?" fits msg022a with a and b in its two %s.
    QCOMPARE(dialogs().messageBox(DlgIcon::Question, QStringLiteral("Push now?"), QStringLiteral("Push a to b?"), yesCancel),
             DlgButton::Yes);
    // "Clone into /data/" fits contains("data/"), so the scripted URL comes back as the input.
    QCOMPARE(dialogs().inputQuery(QStringLiteral("Clone into /data/"), QStringLiteral("Clone URL:"), QString()),
             std::optional<QString>(QStringLiteral("git@githost.example:group/shop.git")));
    // expectInputCancel answers with nullopt. Below it is recorded as a Cancel answer, with the
    // offered initial value "Ann" kept.
    QCOMPARE(dialogs().inputQuery(QStringLiteral("Member"), QStringLiteral("Name:"), QStringLiteral("Ann")), std::nullopt);
    QCOMPARE(dialogs().messageBox(DlgIcon::Warning, QStringLiteral("c"), QStringLiteral("t"),
                                  {DlgButton::Yes, DlgButton::No, DlgButton::Cancel}),
             DlgButton::No);

    // Each of the four expectations was used exactly once, in order, and each call is recorded as
    // a question.
    QCOMPARE(scripted.pendingExpectations(), 0);
    QVERIFY(scripted.failures().isEmpty());
    const QList<DialogCall> calls = scripted.calls();
    QCOMPARE(calls.size(), 4);
    QCOMPARE(calls.at(0).kind, DialogKind::MessageBox);
    QCOMPARE(calls.at(0).icon, DlgIcon::Question);
    QCOMPARE(calls.at(0).caption, QStringLiteral("Push now?"));
    QCOMPARE(calls.at(0).text, QStringLiteral("Push a to b?"));
    QCOMPARE(calls.at(0).buttons, yesCancel);
    QCOMPARE(calls.at(0).answer, DlgButton::Yes);
    QVERIFY(calls.at(0).scripted);
    QCOMPARE(calls.at(1).kind, DialogKind::InputQuery);
    QCOMPARE(calls.at(1).input, std::optional<QString>(QStringLiteral("git@githost.example:group/shop.git")));
    QCOMPARE(calls.at(2).initial, QStringLiteral("Ann"));
    QCOMPARE(calls.at(2).input, std::nullopt);
    QCOMPARE(calls.at(2).answer, DlgButton::Cancel);
    QCOMPARE(scripted.questions().size(), 4);
    VERIFY_DIALOGS_DONE(scripted);
}

// Messages differ from questions. An unscripted showMsg is only recorded and is no failure, while
// one matching a queued expectMsg uses that expectation up.
void TestScriptedDialogs::messagesNeedNoScript()
{
    OwnTranslations translations(keys);
    ScriptedDialogs scripted;
    DialogsInstaller installed(scripted);
    scripted.expectMsg(TextMatch::contains(QStringLiteral("first")));
    scripted.expectBox(TextMatch::exact(QStringLiteral("Go on?")), DlgButton::Yes);

    showMsg(QStringLiteral("something else"));   // unscripted: only recorded
    showMsg(QStringLiteral("the first message")); // takes the scripted one
    QCOMPARE(dialogs().messageBox(DlgIcon::Question, QString(), QStringLiteral("Go on?"), yesCancel), DlgButton::Yes);
    showMsg(QStringLiteral("Push now?"));

    QVERIFY(scripted.failures().isEmpty());
    QCOMPARE(scripted.messages(),
             (QStringList{QStringLiteral("something else"), QStringLiteral("the first message"), QStringLiteral("Push now?")}));
    // shown() with a plain string finds "else" inside "something else". With a TextMatch it
    // applies that match, here key msg022 against "Push now?".
    QVERIFY(scripted.shown(QStringLiteral("else")));
    QVERIFY(!scripted.shown(QStringLiteral("Go on?"))); // a question is not a message
    QVERIFY(scripted.shown(TextMatch::key(QStringLiteral("msg022"))));
    QVERIFY(!scripted.calls().at(0).scripted);
    QVERIFY(scripted.calls().at(1).scripted);
    // Only the messageBox counts as a question; the three messages do not.
    QCOMPARE(scripted.questions().size(), 1);
    VERIFY_DIALOGS_DONE(scripted);
}

// With nothing queued, messageBox answers None and inputQuery answers nullopt. Each call reports
// one failure to the handler, and the same text is kept in failures().
void TestScriptedDialogs::unscriptedQuestionsAreCaught()
{
    ScriptedDialogs scripted;
    QStringList caught;
    scripted.setFailureHandler([&](const QString& message) { caught.append(message); });

    QCOMPARE(scripted.messageBox(DlgIcon::Error, QStringLiteral("Key missing"), QStringLiteral("Make the key?"), yesCancel),
             DlgButton::None);
    QCOMPARE(scripted.inputQuery(QStringLiteral("Add"), QStringLiteral("What to add:"), QStringLiteral("-A")), std::nullopt);

    QCOMPARE(caught.size(), 2);
    QCOMPARE(scripted.failures(), caught);
    // The message names the kind of call, the quoted text, the offered buttons and the reason, so
    // a failing test shows what was asked.
    QVERIFY2(caught.at(0).contains(QStringLiteral("unscripted messageBox")), qPrintable(caught.at(0)));
    QVERIFY2(caught.at(0).contains(QStringLiteral("\"Make the key?\"")), qPrintable(caught.at(0)));
    QVERIFY2(caught.at(0).contains(QStringLiteral("[Yes, Cancel]")), qPrintable(caught.at(0)));
    QVERIFY2(caught.at(0).contains(QStringLiteral("nothing is scripted")), qPrintable(caught.at(0)));
    QVERIFY2(caught.at(1).contains(QStringLiteral("\"What to add:\"")), qPrintable(caught.at(1)));
    QCOMPARE(scripted.calls().size(), 2);
    QVERIFY(!scripted.calls().at(0).scripted);
    QCOMPARE(scripted.calls().at(0).answer, DlgButton::None);
}

void TestScriptedDialogs::wrongQuestionIsCaught()
{
    ScriptedDialogs scripted;
    QStringList caught;
    scripted.setFailureHandler([&](const QString& message) { caught.append(message); });
    scripted.expectBox(TextMatch::exact(QStringLiteral("Push now?")), DlgButton::Yes);

    // The text does not fit, so the box is answered None and the expectation stays queued. The
    // failure describes the next scripted expectation.
    QCOMPARE(scripted.messageBox(DlgIcon::Question, QString(), QStringLiteral("Delete all?"), yesCancel), DlgButton::None);
    QCOMPARE(caught.size(), 1);
    QVERIFY2(caught.first().contains(QStringLiteral("next scripted: messageBox with text exactly \"Push now?\"")),
             qPrintable(caught.first()));
    QCOMPARE(scripted.pendingExpectations(), 1); // still waiting for its question

    QCOMPARE(scripted.messageBox(DlgIcon::Question, QString(), QStringLiteral("Push now?"), yesCancel), DlgButton::Yes);
    QCOMPARE(caught.size(), 1);
    // verifyDone returns true once nothing is pending and no new failure arose.
    QVERIFY(scripted.verifyDone(__FILE__, __LINE__));
}

// Two ways a scripted box can fail to fit: the scripted answer is not among the offered buttons,
// or buttons() was given and differs from the offered set.
void TestScriptedDialogs::answerMustBeOffered()
{
    ScriptedDialogs scripted;
    QStringList caught;
    scripted.setFailureHandler([&](const QString& message) { caught.append(message); });
    scripted.expectBox(TextMatch::any(), DlgButton::No);
    scripted.expectBox(TextMatch::any(), DlgButton::Yes).buttons({DlgButton::Yes, DlgButton::No});

    // A script that answers No to a Yes/Cancel box has found a fault: the box offers no No.
    QCOMPARE(scripted.messageBox(DlgIcon::Question, QString(), QStringLiteral("Sure?"), yesCancel), DlgButton::None);
    QCOMPARE(caught.size(), 1);
    QVERIFY2(caught.first().contains(QStringLiteral("answer No is not offered")), qPrintable(caught.first()));
    // Expected Yes/No, offered Yes/Cancel: not the scripted box.
    QCOMPARE(scripted.messageBox(DlgIcon::Question, QString(), QStringLiteral("Sure?"), yesCancel), DlgButton::None);
    QCOMPARE(caught.size(), 2);
    // Only a Yes/No box fits the second expectation and gets its Yes; no new failure is added.
    QCOMPARE(scripted.messageBox(DlgIcon::Question, QString(), QStringLiteral("Sure?"), {DlgButton::Yes, DlgButton::No}),
             DlgButton::Yes);
    QCOMPARE(caught.size(), 2);
}

// initial() is checked against the value the dialog offers. exact("-A") rejects "-a", giving
// nullopt and a failure, and accepts "-A", answering "*.txt" with Ok.
void TestScriptedDialogs::inputChecksOfferedValue()
{
    ScriptedDialogs scripted;
    QStringList caught;
    scripted.setFailureHandler([&](const QString& message) { caught.append(message); });
    scripted.expectInput(TextMatch::any(), QStringLiteral("*.txt")).initial(TextMatch::exact(QStringLiteral("-A")));

    QCOMPARE(scripted.inputQuery(QString(), QStringLiteral("Add:"), QStringLiteral("-a")), std::nullopt);
    QCOMPARE(caught.size(), 1);
    QCOMPARE(scripted.inputQuery(QString(), QStringLiteral("Add:"), QStringLiteral("-A")),
             std::optional<QString>(QStringLiteral("*.txt")));
    QCOMPARE(scripted.calls().last().answer, DlgButton::Ok);
    QCOMPARE(caught.size(), 1);
}

// File dialogs are matched by request name and by kind: an open request does not take a scripted
// save. An added folder() check rejects a save offered in another folder.
void TestScriptedDialogs::fileDialogsAnswerByName()
{
    ScriptedDialogs scripted;
    DialogsInstaller installed(scripted);
    QStringList caught;
    scripted.setFailureHandler([&](const QString& message) { caught.append(message); });
    scripted.expectSaveFile(TextMatch::exact(QStringLiteral("SaveDialog2")), QStringLiteral("/tmp/r.csv"))
        .folder(TextMatch::exact(QStringLiteral("/opt/app/")));
    scripted.expectOpenFileCancel(TextMatch::exact(QStringLiteral("OpenDialog1")))
        .caption(TextMatch::contains(QStringLiteral("hashtags")));
    const FileDialogRequest save{QStringLiteral("SaveDialog2"), QString(), QStringLiteral("/opt/app/"), QStringLiteral("csv"),
                              {QStringLiteral("CSV file (*.csv)")}};
    const FileDialogRequest open{QStringLiteral("OpenDialog1"), QStringLiteral("List of hashtags"), QString(),
                              QStringLiteral("txt"), {}};

    // An open dialog where a save dialog of the same name is scripted, or another folder: not it.
    QCOMPARE(dialogs().openFileName(FileDialogRequest{save}), std::nullopt);
    QCOMPARE(dialogs().saveFileName(FileDialogRequest{save.name, save.title, QStringLiteral("/elsewhere/"), {}, {}}),
             std::nullopt);
    QCOMPARE(caught.size(), 2);
    QVERIFY2(caught.at(0).contains(QStringLiteral("unscripted openFile name \"SaveDialog2\"")), qPrintable(caught.at(0)));
    QVERIFY2(caught.at(1).contains(QStringLiteral("folder \"/elsewhere/\"")), qPrintable(caught.at(1)));

    // The two failed calls were still recorded, so the answered save and open are calls 2 and 3.
    // All four count as questions.
    QCOMPARE(dialogs().saveFileName(save), std::optional<QString>(QStringLiteral("/tmp/r.csv")));
    QCOMPARE(dialogs().openFileName(open), std::nullopt);
    QCOMPARE(caught.size(), 2);
    const DialogCall saved = scripted.calls().at(2);
    QCOMPARE(saved.kind, DialogKind::SaveFile);
    // The request's suffix and filters are recorded with the call, so a test can check how the
    // dialog was set up.
    QCOMPARE(saved.file.defaultSuffix, QStringLiteral("csv"));
    QCOMPARE(saved.file.filters, QStringList{QStringLiteral("CSV file (*.csv)")});
    QCOMPARE(saved.answer, DlgButton::Ok);
    QCOMPARE(scripted.calls().at(3).answer, DlgButton::Cancel);
    QCOMPARE(scripted.questions().size(), 4);
    VERIFY_DIALOGS_DONE(scripted);
}

void TestScriptedDialogs::unscriptedQuestionFailsTheTest()
{
    ScriptedDialogs scripted;
    // Without a handler the failure goes to Qt Test; here it is expected. The QVERIFY(true) right
    // after turns into an unexpected pass, and so fails, when nothing was reported.
    QEXPECT_FAIL("", "an unscripted question fails the running test", Continue);
    const DlgButton answer = scripted.messageBox(DlgIcon::Question, QString(), QStringLiteral("Quit?"), yesCancel);
    QVERIFY(true);
    // The answer is None and the failure is kept even though Qt Test received it.
    QCOMPARE(answer, DlgButton::None);
    QCOMPARE(scripted.failures().size(), 1);
}

// The inner scope ends the script while QEXPECT_FAIL is active, so the failure its destructor
// reports for the unused expectation counts as expected.
void TestScriptedDialogs::leftoverExpectationsFailTheTest()
{
    {
        ScriptedDialogs scripted;
        scripted.expectBox(TextMatch::exact(QStringLiteral("Never asked")), DlgButton::Yes);
        QEXPECT_FAIL("", "a scripted question never asked fails the test when the script goes", Continue);
    }
    QVERIFY(true); // an unexpected pass, and so a failure, if the destructor reported nothing

    ScriptedDialogs explicitCheck;
    QStringList caught;
    explicitCheck.setFailureHandler([&](const QString& message) { caught.append(message); });
    explicitCheck.expectMsg(TextMatch::exact(QStringLiteral("Done")));
    // "Not done" does not fit the expectation, so that expectation remains. verifyDone then fails
    // and reports it along with the calls that were made.
    explicitCheck.showMsg(QStringLiteral("Not done"));
    QVERIFY(!explicitCheck.verifyDone(__FILE__, __LINE__));
    QCOMPARE(caught.size(), 1);
    QVERIFY2(caught.first().contains(QStringLiteral("showMsg with text exactly \"Done\"")), qPrintable(caught.first()));
    QVERIFY2(caught.first().contains(QStringLiteral("\"Not done\"")), qPrintable(caught.first())); // the calls made
}

// Installers nest: each one routes dialogs() to its own ScriptedDialogs and, when it ends,
// restores whatever was installed before it. Messages therefore go only to the innermost one.
void TestScriptedDialogs::installerRestoresPrevious()
{
    Dialogs* const before = &dialogs();
    ScriptedDialogs outer;
    ScriptedDialogs inner;
    {
        DialogsInstaller a(outer);
        QCOMPARE(&dialogs(), static_cast<Dialogs*>(&outer));
        {
            DialogsInstaller b(inner);
            showMsg(QStringLiteral("to inner"));
        }
        QCOMPARE(&dialogs(), static_cast<Dialogs*>(&outer));
        showMsg(QStringLiteral("to outer"));
    }
    QCOMPARE(&dialogs(), before);
    QCOMPARE(inner.messages(), QStringList{QStringLiteral("to inner")});
    QCOMPARE(outer.messages(), QStringList{QStringLiteral("to outer")});
}

// Runs with a QCoreApplication only. Every dialog call in these tests goes to a ScriptedDialogs,
// so no window is needed.
QTEST_GUILESS_MAIN(TestScriptedDialogs)
#include "tst_scripteddialogs.moc"
