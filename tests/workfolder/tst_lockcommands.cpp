// Locks on files and repositories against the fake service on a real data folder: the requests,
// how replies are logged and shown, the questions before a repository lock, and the guards.
#include "core/Translations.h"
#include "platform/Clock.h"
#include "tests/support/FakeService.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShippedEnglish.h"
#include "tests/support/TempInstall.h"
#include "tests/workfolder/WorkFixture.h"
#include "workfolder/CommaText.h"
#include "workfolder/LockCommands.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Reports the same moment on every call and returns from sleepMs at once, so the stamp written to
// the log can be compared exactly and no command waits.
class FixedClock final : public platform::Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 5, 6), QTime(9, 15, 7)); }
    void sleepMs(int) override {}
};

// The header line expected before each logged block, built from the moment FixedClock returns
// under the C locale set in init; changing either one means changing the other.
const QString stamp = QStringLiteral("==>EVENT @6 May 2024 09:15:07");

} // namespace

// Each slot gets a fresh data folder and fixture from init, torn down again in cleanup, so no
// request, dialog or log line carries over from one test to the next.
class TestLockCommands : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commaText_data();
    void commaText();
    void selectedFiles();
    void replies_data();
    void replies();
    void noRepository();
    void hookOfAnotherOrganisation();
    void wholeRepository_data();
    void wholeRepository();
    void pathsWithQuotesAndBars();

private:
    // Turns a path relative to the data folder into the full path, used for the shown folder and
    // for expected log text that names folders by full path.
    [[nodiscard]] QString data(const QString& relative = {}) const { return data_.path(relative); }
    void showFolder(const QString& relative, const QStringList& selected = {});

    DataFolder data_;
    FixedClock clock_;
    WorkFixture work_;
    // These three are borrowed from work_ in init and are not owned here.
    FakeService* service_ = nullptr;
    TestWorkContext* context_ = nullptr;
    ScriptedDialogs* dialogs_ = nullptr;
};

void TestLockCommands::init()
{
    // The C locale keeps formatted text in the log the same on every machine; cleanup restores the
    // system locale.
    QLocale::setDefault(QLocale::c());
    // From here on the log stamps come from clock_; cleanup uninstalls it before clock_ is
    // destroyed.
    platform::installClock(&clock_);
    QVERIFY(data_.isValid());
    // repo belongs to organisation acme, which is what the request bodies expect, and holds the
    // three docs files locked below, one of them with a blank in its name.
    QVERIFY(data_.makeRepo(QStringLiteral("repo"), QStringLiteral("acme")));
    for (const char* name : {"a.txt", "my notes.txt", "b.txt"})
        QVERIFY(data_.write(QStringLiteral("repo/docs/") + QString::fromUtf8(name)));
    // A second repository under another organisation, used by hookOfAnotherOrganisation.
    QVERIFY(data_.makeRepo(QStringLiteral("other"), QStringLiteral("acme2")));
    // A folder outside any repository, used by noRepository.
    QVERIFY(data_.write(QStringLiteral("plain/c.txt")));

    QVERIFY(work_.setUp());
    service_ = work_.service.get();
    context_ = work_.context.get();
    dialogs_ = work_.dialogs.get();
    // Every lock request is answered with OK unless a test sets another default, which is why most
    // tests expect an OK message.
    service_->setDefault(QStringLiteral("addRemoveFileLocks"), FakeReply::text(QStringLiteral("OK")));

}

void TestLockCommands::cleanup()
{
    // Teardown runs in the reverse order of init.
    work_.tearDown();
    platform::installClock(nullptr);
    QLocale::setDefault(QLocale::system());
}

// Points both the tree and the list at the same folder and sets the selected names relative to it;
// this is what the commands read as the member's choice.
void TestLockCommands::showFolder(const QString& relative, const QStringList& selected)
{
    context_->tree = data(relative);
    context_->list = data(relative);
    context_->selection = selected;
}

// Items are joined with commas. An item is quoted when it is empty or holds a blank, comma, quote
// or control character, and any quote inside is doubled, so say "hi" becomes "say ""hi""". Other
// characters such as ä, ; or | pass unchanged.
void TestLockCommands::commaText_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringList{"a", "b/c.txt"} << "a,b/c.txt";
    QTest::newRow("a blank") << QStringList{"docs/a.txt", "docs/my notes.txt"} << "docs/a.txt,\"docs/my notes.txt\"";
    QTest::newRow("a comma") << QStringList{"x,y"} << "\"x,y\"";
    QTest::newRow("a quote, doubled") << QStringList{"say \"hi\"", "q\"q"} << "\"say \"\"hi\"\"\",\"q\"\"q\"";
    QTest::newRow("a control character") << QStringList{"tab\there"} << "\"tab\there\"";
    QTest::newRow("other characters as they are") << QStringList{"ä;b|c'd"} << "ä;b|c'd";
    // No items give an empty text while one empty item gives a pair of quotes, so the two cases
    // stay apart.
    QTest::newRow("nothing") << QStringList() << "";
    QTest::newRow("one empty item") << QStringList{""} << "\"\"";
}

void TestLockCommands::commaText()
{
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QCOMPARE(::commaText(items), text);
}

// Locks and then unlocks three files, one request each. The service gets the paths relative to the
// repository and joined by |, while the log joins them with commaText, so only the name with a
// blank is quoted.
void TestLockCommands::selectedFiles()
{
    showFolder(QStringLiteral("repo/docs/"), {"a.txt", "my notes.txt", "b.txt"});
    dialogs_->expectMsg(TextMatch::exact(QStringLiteral("OK")));
    LockCommands(*context_).lockSelectedFiles(false);
    VERIFY_DIALOGS_DONE(*dialogs_);
    RecordedRequest request = service_->lastRequest(QStringLiteral("addRemoveFileLocks"));
    // For a lock, isadmin and remove are both false, and the repository and organisation come from
    // the repository that holds the shown folder.
    QCOMPARE(request.body, QByteArray(R"({"reposname":"repo","orgname":"acme","filepaths":"docs/a.txt|docs/my notes.txt|docs/b.txt","isadmin":false,"remove":false})"));
    // The request carries the authorization the fixture set up.
    QCOMPARE(request.authorization(), QStringLiteral("t1"));
    QCOMPARE(context_->logLines, QStringList({stamp, R"(Locked: docs/a.txt,"docs/my notes.txt",docs/b.txt)"}));

    // The log is cleared so that the second comparison sees only the unlock's lines.
    context_->logLines.clear();
    dialogs_->expectMsg(TextMatch::exact(QStringLiteral("OK")));
    LockCommands(*context_).lockSelectedFiles(true);
    VERIFY_DIALOGS_DONE(*dialogs_);
    request = service_->lastRequest(QStringLiteral("addRemoveFileLocks"));
    QCOMPARE(request.body, QByteArray(R"({"reposname":"repo","orgname":"acme","filepaths":"docs/a.txt|docs/my notes.txt|docs/b.txt","isadmin":false,"remove":true})"));
    QCOMPARE(context_->logLines, QStringList({stamp, R"(Unlocked: docs/a.txt,"docs/my notes.txt",docs/b.txt)"}));
    // Exactly one request per command, with no retry or extra call.
    QCOMPARE(service_->requestCount(), 2);
    VERIFY_NO_UNEXPECTED_REQUESTS(*service_);
}

// An error reply is logged whether or not it is shown, a success is shown only when asked and
// never logged, and an empty reply is still shown as an empty message.
void TestLockCommands::replies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("show");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("logged");

    QTest::newRow("success, shown") << "OK" << true << QStringList{"OK"} << QStringList();
    QTest::newRow("success, quiet") << "OK" << false << QStringList() << QStringList();
    QTest::newRow("error, shown and logged") << "Error: x" << true << QStringList{"Error: x"} << QStringList{"Error: x"};
    QTest::newRow("error, only logged") << "Error: x" << false << QStringList() << QStringList{"Error: x"};
    QTest::newRow("no reply, shown empty") << "" << true << QStringList{""} << QStringList();
    // No translation of the key: the marker is cut out.
    QTest::newRow("a server message marker") << "/smsg/12/Done" << true << QStringList{"Done"} << QStringList();
    // With an error, the marker is cut from both the shown and the logged text, and the Error:
    // prefix stays.
    QTest::newRow("an error with a marker") << "Error: /smsg/12/held by bob" << true
                                            << QStringList{"Error: held by bob"} << QStringList{"Error: held by bob"};
}

void TestLockCommands::replies()
{
    QFETCH(QString, reply);
    QFETCH(bool, show);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, logged);
    service_->setDefault(QStringLiteral("addRemoveFileLocks"), FakeReply::text(reply));

    // Called directly with a repository name and one path; it returns true for the error reply as
    // well.
    QVERIFY(LockCommands(*context_).addRemoveFileLocks(QStringLiteral("repo"), QStringLiteral("a.txt"), false, show));
    QCOMPARE(dialogs_->messages(), shown);
    QCOMPARE(context_->logLines, logged);
    QCOMPARE(service_->requestCount(), 1);
}

// Outside a repository, both commands stop with a message before any request or log line.
void TestLockCommands::noRepository()
{
    showFolder(QStringLiteral("plain/"), {"c.txt"});
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg059")));
    LockCommands(*context_).lockSelectedFiles(false);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(service_->requestCount(), 0);
    QVERIFY2(context_->logLines.isEmpty(), qPrintable(context_->logLines.join(QLatin1Char('\n'))));

    // The repository command asks its question before it finds there is no repository, so the Yes
    // answer is scripted ahead of the message.
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg004a")), DlgButton::Yes);
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg059")));
    LockCommands(*context_).lockSelectedRepository(false);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(service_->requestCount(), 0);
    QVERIFY(context_->logLines.isEmpty());
    // An empty repository name gets false back.
    QVERIFY(!LockCommands(*context_).addRemoveFileLocks(QString(), QStringLiteral("*"), true, false));
}

// In another organisation's repository, all four commands stop with the same message, and the
// repository commands ask no question first.
void TestLockCommands::hookOfAnotherOrganisation()
{
    showFolder(QStringLiteral("other/"), {"x.txt"});
    // One message is scripted for each of the four commands.
    for (int command = 0; command < 4; ++command)
        dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg018b")));
    LockCommands(*context_).lockSelectedFiles(false);
    LockCommands(*context_).lockSelectedFiles(true);
    LockCommands(*context_).lockSelectedRepository(false);
    LockCommands(*context_).lockSelectedRepository(true);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(dialogs_->questions().isEmpty());
    QCOMPARE(service_->requestCount(), 0);
    QVERIFY(context_->logLines.isEmpty());
}

// Locking asks with Yes and Cancel, removing asks with Yes and No, and the request is sent only on
// Yes.
void TestLockCommands::wholeRepository_data()
{
    QTest::addColumn<bool>("remove");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("sent");

    QTest::newRow("lock, yes") << false << int(DlgButton::Yes) << true;
    QTest::newRow("lock, cancel") << false << int(DlgButton::Cancel) << false;
    QTest::newRow("remove engagements, yes") << true << int(DlgButton::Yes) << true;
    QTest::newRow("remove engagements, no") << true << int(DlgButton::No) << false;
}

void TestLockCommands::wholeRepository()
{
    QFETCH(bool, remove);
    QFETCH(int, answer);
    QFETCH(bool, sent);
    // With no selection, the command works on the shown folder rather than on files.
    showFolder(QStringLiteral("repo/docs/"));
    if (remove)
        dialogs_->expectBox(TextMatch::key(QStringLiteral("msg005")), DlgButton(answer))
            .caption(TextMatch::exact(QStringLiteral("Confirm")))
            .buttons({DlgButton::Yes, DlgButton::No});
    else
        dialogs_->expectBox(TextMatch::key(QStringLiteral("msg004a")), DlgButton(answer))
            .caption(TextMatch::key(QStringLiteral("msg004")))
            .buttons({DlgButton::Yes, DlgButton::Cancel});
    if (sent)
        dialogs_->expectMsg(TextMatch::exact(QStringLiteral("OK")));

    LockCommands(*context_).lockSelectedRepository(remove);

    VERIFY_DIALOGS_DONE(*dialogs_);
    // Declining leaves no request and no log line behind.
    if (!sent) {
        QCOMPARE(service_->requestCount(), 0);
        QVERIFY(context_->logLines.isEmpty());
        return;
    }
    // The whole repository is sent as the single path *, and only remove differs between rows; the
    // Yes row for removing ends in "remove":true.
    QCOMPARE(service_->lastRequest().body,
             QByteArray(R"({"reposname":"repo","orgname":"acme","filepaths":"*","isadmin":false,"remove":)")
                 + (remove ? "true" : "false") + "}");
    // The log names the folder by its full path, not by a path relative to the repository.
    QCOMPARE(context_->logLines,
             QStringList({stamp, (remove ? QStringLiteral("Unlocked folder: ") : QStringLiteral("Locked folder: "))
                                     + data(QStringLiteral("repo/docs/"))}));
}

// The name with | is left out of the request and reported in the log, while the names with a quote
// and a backslash are sent and logged.
void TestLockCommands::pathsWithQuotesAndBars()
{
    for (const char* name : {"q\"uote.txt", "a|b.txt", "back\\slash.txt"})
        QVERIFY(data_.write(QStringLiteral("repo/") + QString::fromUtf8(name)));
    showFolder(QStringLiteral("repo/"), {"q\"uote.txt", "a|b.txt", "back\\slash.txt"});
    dialogs_->expectMsg(TextMatch::exact(QStringLiteral("OK")));
    LockCommands(*context_).lockSelectedFiles(false);
    VERIFY_DIALOGS_DONE(*dialogs_);

    // The quote is kept (the service locks the real file); a "|" would split the name in two.
    QJsonParseError error{};
    // Parsing the body checks that the quote and backslash arrive as valid JSON, without depending
    // on how the bytes are escaped.
    const QJsonObject body = QJsonDocument::fromJson(service_->lastRequest().body, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(body.value(QStringLiteral("filepaths")).toString(), QStringLiteral("q\"uote.txt|back\\slash.txt"));
    // The line about a|b.txt comes first and the lock line last.
    QCOMPARE(context_->logLines.size(), 3);
    QVERIFY(context_->logLines.at(0).contains(data(QStringLiteral("repo/a|b.txt"))));
    // In the log commaText quotes and doubles the quote, while the backslash name needs no quotes
    // and stays bare.
    QCOMPARE(context_->logLines.at(2), QStringLiteral(R"(Locked: "q""uote.txt",back\slash.txt)"));
}

QTEST_GUILESS_MAIN(TestLockCommands)
#include "tst_lockcommands.moc"
