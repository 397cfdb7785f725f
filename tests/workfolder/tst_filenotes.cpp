// Notes on files against the fake service on a real data folder: loading the own and the others'
// notes, saving the own note (whatever characters it holds), the question about a note not saved
// when the selection moves, automatic loading, and the report of a renamed file.
#include "core/Translations.h"
#include "tests/support/FakeService.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/workfolder/TestFileContext.h"
#include "tests/workfolder/WorkFixture.h"
#include "workfolder/FileNotes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <utility>

// Registers FakeReply with Qt's meta-type system, which QTest::addColumn<FakeReply> and QFETCH
// need before a reply can be carried in a data row.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// The whole refusal text is compared word for word in saveRefused, so any change to the wording
// FileNotes uses must be made here too.
const QString blankRefusal =
    QStringLiteral("Cannot save blank note. To delete a note, write --delete-- into the notes editor and save it.");

// The "notes" value the service reads from a request body; a body that is no JSON object fails.
QString sentNote(const RecordedRequest& request)
{
    QJsonParseError error{};
    // On a parse failure, object() yields an empty object, so the error code checked next is what
    // tells a bad body apart from one without "notes".
    const QJsonObject body = QJsonDocument::fromJson(request.body, &error).object();
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("<no JSON: %1>").arg(request.bodyText());
    // A body without a "notes" key gives an empty string here, which fails against any non-empty
    // expectation.
    return body.value(QStringLiteral("notes")).toString();
}

} // namespace

// Qt Test runs each private slot as a test function. A slot ending in _data supplies the rows for
// the slot of the same name.
class TestFileNotes : public QObject, public FileLogicTest {
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function and before each data row, so every case starts
    // from a freshly built folder and service.
    void init();
    // Runs after each test function and each row, and tears down what init built.
    void cleanup();

    void decodeAndEncode_data();
    void decodeAndEncode();
    void insideDataFolder_data();
    void insideDataFolder();

    void load_data();
    void load();
    void loadRequest();
    void loadSendsNothing_data();
    void loadSendsNothing();

    void save();
    void saveRoundTrip_data();
    void saveRoundTrip();
    void saveRefused_data();
    void saveRefused();
    void saveOfSeveralSelectedGoesToTheCurrentOne();
    void saveReplyIsLogged_data();
    void saveReplyIsLogged();

    void unsavedNoteOnMove_data();
    void unsavedNoteOnMove();
    void listMovedWhileAsking();
    void unsavedNoteKeptWhenTheSaveFails_data();
    void unsavedNoteKeptWhenTheSaveFails();
    void keptNoteSavedForItsFile();
    void refreshKeepsTheNote();
    void noQuestionWithoutATypedNote_data();
    void noQuestionWithoutATypedNote();
    void autoLoadOff();
    void autoLoadSwitched();
    void clickKeepsANoteBeingTyped();

    void renameReported();
    void renameNotReported_data();
    void renameNotReported();

};

void TestFileNotes::init()
{
    // A failing QVERIFY inside init aborts the current test function, so no test runs on a
    // half-built fixture.
    QVERIFY(makeFixture());
    // The second repository is created with an organisation other than the "acme" that appears in
    // the request bodies. Every "another organisation" row relies on this.
    QVERIFY(data_->makeRepo(QStringLiteral("other"), QStringLiteral("acme2")));
    // plain/c.txt lies in no repository created here, which the "no repository" rows use.
    for (const char* file : {"repo/docs/plan.txt", "repo/docs/other.txt", "other/x.txt", "plain/c.txt"})
        QVERIFY(data_->write(QString::fromUtf8(file)));
    // These session values reappear as sessionid, latitude and longitude in the body of every
    // save.
    context_->sessionValues.sessionId = QStringLiteral("s9");
    context_->sessionValues.latitude = QStringLiteral("52.5");
    context_->sessionValues.longitude = QStringLiteral("13.4");
    // The default load reply gives an own note of "mine" and others' notes of "theirs". Several
    // later tests compare against exactly these two texts.
    service_->setDefault(QStringLiteral("loadUserNotes"), FakeReply::text(QStringLiteral("ME=mine\nOTHER=theirs")));
    // "Saved" is the reply text the save tests expect to find logged, and after it the own note no
    // longer counts as changed.
    service_->setDefault(QStringLiteral("saveUserNotes"), FakeReply::text(QStringLiteral("Saved")));
    service_->setDefault(QStringLiteral("renameReposFile"), FakeReply::text(QStringLiteral("Renamed")));
}

void TestFileNotes::cleanup()
{
    dropFixture();
}

// ---- the texts -------------------------------------------------------------------------------------

void TestFileNotes::decodeAndEncode_data()
{
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    // "<BR>" becomes a line break when shown, and "\r\n" shrinks to "\n" when kept. The encoder
    // never turns line breaks back into "<BR>".
    QTest::newRow("marker") << "a<BR>b<BR>" << "a\nb\n" << "a\r\nb" << "a\nb";
    // Only the upper-case marker is decoded. A lone "\r" counts as a line break of its own when
    // encoding.
    QTest::newRow("marker in lower case stays") << "a<br>b<Br>c" << "a<br>b<Br>c" << "a\rb" << "a\nb";
    QTest::newRow("nothing to change") << R"(say "hi" C:\new)" << R"(say "hi" C:\new)" << R"(say "hi" C:\new)"
                                       << R"(say "hi" C:\new)";
    // Traced through the encoder: "1\r\n2\r3\n4\r\r\n" gives "1\n2\n3\n4\n\n". A "\r\n" pair
    // counts once, so the trailing "\r\r\n" yields two breaks.
    QTest::newRow("mixed line ends") << "x" << "x" << "1\r\n2\r3\n4\r\r\n" << "1\n2\n3\n4\n\n";
}

void TestFileNotes::decodeAndEncode()
{
    QFETCH(QString, received);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    // Both conversions are static and need no context, so they can be tested without a fixture.
    QCOMPARE(FileNotes::decodeNote(received), shown);
    QCOMPARE(FileNotes::encodeNote(typed), kept);
}

void TestFileNotes::insideDataFolder_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("dataFolder");
    QTest::addColumn<bool>("inside");

    // The comparison is a prefix test on the path that folds letter case.
    QTest::newRow("below") << "/home/ann/Data/repo/a.txt" << "/home/ann/Data/" << true;
    // Folding ASCII case makes "data" match "DATA" and "ann" match "Ann".
    QTest::newRow("other letter case") << "/home/ann/data/repo/a.txt" << "/HOME/Ann/DATA/" << true;
    QTest::newRow("elsewhere") << "/srv/repo/a.txt" << "/home/ann/Data/" << false;
    // Only A to Z fold: Ä and ä are different letters here.
    QTest::newRow("no folding beyond A to Z") << "/home/ä/repo/a.txt" << "/home/Ä/" << false;
}

void TestFileNotes::insideDataFolder()
{
    QFETCH(QString, file);
    QFETCH(QString, dataFolder);
    QFETCH(bool, inside);
    QCOMPARE(FileNotes::insideDataFolder(file, dataFolder), inside);
}

// ---- loading ---------------------------------------------------------------------------------------

void TestFileNotes::load_data()
{
    // The reply column needs the meta-type registered at the top of the file.
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("others");

    // Lines may end in "\r\n", and each value has its "<BR>" markers decoded into line breaks.
    QTest::newRow("own and others") << FakeReply::text(QStringLiteral("ME=mine<BR>more\r\nOTHER=bob: hello<BR>alice: hi"))
                                    << "mine\nmore" << "bob: hello\nalice: hi";
    // Names match in any case. The value starts after the first "=", so "other=x=y" gives "x=y".
    QTest::newRow("names in any case") << FakeReply::text(QStringLiteral("me=text\nother=x=y")) << "text" << "x=y";
    // When a name repeats, the first line is kept. With no OTHER line, the others' pane ends up
    // empty.
    QTest::newRow("first line of a name wins") << FakeReply::text(QStringLiteral("ME=first\nME=second")) << "first" << "";
    QTest::newRow("no notes") << FakeReply::text(QString()) << "" << "";
    // A reply with status 500 fills neither pane, and no dialog is shown.
    QTest::newRow("error page") << FakeReply::text(QStringLiteral("Error: no such repository"), 500) << "" << "";
}

void TestFileNotes::load()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, own);
    QFETCH(QString, others);
    service_->setDefault(QStringLiteral("loadUserNotes"), reply);
    show(QStringLiteral("repo/docs/"), {QStringLiteral("plan.txt")});
    // Both panes are pre-filled, so the comparisons below prove that loading replaces or clears
    // them. type() also marks the note as changed, which loading must reset.
    context_->type(QStringLiteral("old"));
    context_->others = QStringLiteral("older");

    // FileNotes is built anew for each call on the shared context. Anything that must last between
    // calls, such as notes.file, lives in context_.
    FileNotes(*context_).loadUserNotes();

    QCOMPARE(context_->own, own);
    QCOMPARE(context_->others, others);
    QVERIFY(!context_->ownNoteChanged());
    QCOMPARE(service_->requestCount(QStringLiteral("loadUserNotes")), 1);
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestFileNotes::loadRequest()
{
    show(QStringLiteral("repo/docs/"), {QStringLiteral("plan.txt")});
    FileNotes(*context_).loadUserNotes();
    const RecordedRequest request = service_->lastRequest(QStringLiteral("loadUserNotes"));
    // The body is compared byte for byte, so key order and the lack of spaces matter. filepath is
    // relative to the repository root and uses forward slashes.
    QCOMPARE(request.body, QByteArray(R"({"orgname":"acme","reposname":"repo","username":"u","filepath":"docs/plan.txt"})"));
    QCOMPARE(request.authorization(), QStringLiteral("t1"));
    // After a load, notes.file holds the absolute path of the file whose notes are shown.
    QCOMPARE(context_->notes.file, data(QStringLiteral("repo/docs/plan.txt")));
}

void TestFileNotes::loadSendsNothing_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("dataFolder"); // empty: the real one

    // Loading needs exactly one selected file in a repository of the same organisation inside the
    // data folder. Each row breaks one of these conditions.
    QTest::newRow("two files") << "repo/docs/" << QStringList{"plan.txt", "other.txt"} << "";
    QTest::newRow("no file") << "repo/docs/" << QStringList() << "";
    QTest::newRow("no repository") << "plain/" << QStringList{"c.txt"} << "";
    QTest::newRow("another organisation") << "other/" << QStringList{"x.txt"} << "";
    // Setting the root elsewhere leaves the real file outside the data folder.
    QTest::newRow("outside the data folder") << "repo/docs/" << QStringList{"plan.txt"} << "/srv/elsewhere/";
}

void TestFileNotes::loadSendsNothing()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, selected);
    QFETCH(QString, dataFolder);
    if (!dataFolder.isEmpty())
        context_->settingsValues.workFolderRoot = dataFolder;
    show(folder, selected);
    // Stale texts are set so the checks below show the panes get cleared even though nothing is
    // sent.
    context_->own = QStringLiteral("old");
    context_->others = QStringLiteral("older");

    FileNotes(*context_).loadUserNotes();

    QVERIFY(context_->own.isEmpty());
    QVERIFY(context_->others.isEmpty());
    QCOMPARE(service_->requestCount(), 0);
    QVERIFY(dialogs_->calls().isEmpty()); // the hook check stays silent here
}

// ---- saving ----------------------------------------------------------------------------------------

void TestFileNotes::save()
{
    show(QStringLiteral("repo/docs/"), {QStringLiteral("plan.txt")});
    // Leading and trailing blanks and mixed line ends are here to show the trimming and conversion
    // done on save.
    context_->type(QStringLiteral("  first\r\nsecond \n"));

    FileNotes(*context_).savefileNotes();

    const RecordedRequest request = service_->lastRequest(QStringLiteral("saveUserNotes"));
    // The note is trimmed and "\r\n" becomes "\n", so "  first\r\nsecond \n" is sent as
    // "first\nsecond".
    QCOMPARE(request.body,
             QByteArray(R"({"orgname":"acme","reposname":"repo","username":"u","filepath":"docs/plan.txt",)"
                        R"("sessionid":"s9","latitude":"52.5","longitude":"13.4","notes":"first\nsecond"})"));
    QCOMPARE(request.authorization(), QStringLiteral("t1"));
    // After the save the pane holds the trimmed text with its line breaks written as "\r\n".
    QCOMPARE(context_->own, QStringLiteral("first\r\nsecond"));
    QVERIFY(!context_->ownNoteChanged());
    // The service's reply text is appended to the log as it came.
    QCOMPARE(context_->logLines, QStringList{"Saved"});
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestFileNotes::saveRoundTrip_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("quotes and backslashes") << R"(say "hi" C:\new \\server\share \u0041)"
                                            << R"(say "hi" C:\new \\server\share \u0041)";
    QTest::newRow("backslash last") << "ends with \\" << "ends with \\";
    QTest::newRow("line breaks of every kind") << "a\r\nb\rc\nd" << "a\nb\nc\nd";
    // The string literal is split after "\x01" so that the hex escape does not swallow the
    // following "c".
    QTest::newRow("tab and other control characters inside") << "a\tb\x01" "c" << "a\tb\x01" "c";
    QTest::newRow("not ASCII") << "Ärger 😀 ünd €" << "Ärger 😀 ünd €";
    // The delete marker passes through saving unchanged; no special handling of it shows in these
    // results.
    QTest::newRow("delete marker") << "--delete--" << "--delete--";
    // Braces and an upper-case marker are sent as typed, because encoding does not touch "<BR>".
    QTest::newRow("braces and a marker") << "{\"x\":1}<BR>" << "{\"x\":1}<BR>";
}

void TestFileNotes::saveRoundTrip()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    show(QStringLiteral("repo/docs/"), {QStringLiteral("plan.txt")});
    context_->type(typed);
    FileNotes(*context_).savefileNotes();
    QCOMPARE(service_->requestCount(QStringLiteral("saveUserNotes")), 1);
    QCOMPARE(sentNote(service_->lastRequest(QStringLiteral("saveUserNotes"))), stored);
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestFileNotes::saveRefused_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // a key shown, or empty
    QTest::addColumn<QString>("refusal"); // the refusal shown through the context, or empty
    QTest::addColumn<QString>("kept");    // the own note afterwards

    // With no file selected, the refusal goes through the context and the typed text stays exactly
    // as it was, blanks included.
    QTest::newRow("no file selected") << "repo/docs/" << QStringList() << " x " << ""
                                      << "Please select a file in a repository first" << " x ";
    // A note of only whitespace is refused, and the pane is left empty because the text was
    // trimmed first.
    QTest::newRow("blank note") << "repo/docs/" << QStringList{"plan.txt"} << " \r\n\t " << "" << blankRefusal << "";
    // Without a repository, a message keyed "msg095" is shown. Here the note has already been
    // trimmed to "x", while the other refusals leave it untouched.
    QTest::newRow("no repository") << "plain/" << QStringList{"c.txt"} << " x " << "msg095" << "" << "x";
    QTest::newRow("another organisation") << "other/" << QStringList{"x.txt"} << " x " << "msg018b" << "" << " x ";
}

void TestFileNotes::saveRefused()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, selected);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, refusal);
    QFETCH(QString, kept);
    show(folder, selected);
    context_->type(typed);
    // A message is expected only for rows that name a key. Any other dialog makes the scripted
    // dialogs fail.
    if (!message.isEmpty())
        dialogs_->expectMsg(TextMatch::key(message));

    FileNotes(*context_).savefileNotes();

    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->calls().size(), message.isEmpty() ? 0 : 1);
    QCOMPARE(context_->refusals, refusal.isEmpty() ? QStringList() : QStringList{refusal});
    QCOMPARE(context_->own, kept);
    // Nothing was saved, so the typed note must still count as changed.
    QVERIFY(context_->ownNoteChanged());
    QCOMPARE(service_->requestCount(), 0);
    QVERIFY(context_->logLines.isEmpty());
}

void TestFileNotes::saveOfSeveralSelectedGoesToTheCurrentOne()
{
    show(QStringLiteral("repo/docs/"), {QStringLiteral("plan.txt"), QStringLiteral("other.txt")});
    // With several files selected, the save uses the current item, here other.txt, not the first
    // in the selection.
    context_->item = QStringLiteral("other.txt");
    context_->type(QStringLiteral("n"));
    FileNotes(*context_).savefileNotes();
    QVERIFY(service_->lastRequest(QStringLiteral("saveUserNotes")).bodyText().contains(R"("filepath":"docs/other.txt")"));
}

void TestFileNotes::saveReplyIsLogged_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<bool>("stillChanged"); // the note counts as not saved

    QTest::newRow("taken") << FakeReply::text(QStringLiteral("Saved")) << "Saved" << false;
    // A reply of the form "/smsg/<number>/<text>" is logged as just its text.
    QTest::newRow("server message") << FakeReply::text(QStringLiteral("/smsg/12/Note kept")) << "Note kept" << false;
    // An error status still gets its body logged, but the note stays unsaved.
    QTest::newRow("error") << FakeReply::text(QStringLiteral("Error: too long"), 500) << "Error: too long" << true;
    // An empty reply logs an empty line and also leaves the note counting as unsaved.
    QTest::newRow("empty reply, an empty line") << FakeReply::text(QString()) << "" << true;
}

void TestFileNotes::saveReplyIsLogged()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, logged);
    QFETCH(bool, stillChanged);
    service_->setDefault(QStringLiteral("saveUserNotes"), reply);
    show(QStringLiteral("repo/docs/"), {QStringLiteral("plan.txt")});
    context_->type(QStringLiteral("n"));
    FileNotes(*context_).savefileNotes();
    QCOMPARE(context_->logLines, QStringList{logged});
    QCOMPARE(context_->ownNoteChanged(), stillChanged);
}

// ---- the selection moves ---------------------------------------------------------------------------

void TestFileNotes::unsavedNoteOnMove_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");

    // The column holds the button as an int; DlgButton(answer) turns it back into a button.
    QTest::newRow("yes saves for the file it was written for") << int(DlgButton::Yes) << true;
    QTest::newRow("no lets it go") << int(DlgButton::No) << false;
}

void TestFileNotes::unsavedNoteOnMove()
{
    QFETCH(int, answer);
    QFETCH(bool, saved);
    // This reply has only an own note, so the own pane's final text shows which load happened
    // last.
    service_->setDefault(QStringLiteral("loadUserNotes"), FakeReply::text(QStringLiteral("ME=theirs is mine")));
    show(QStringLiteral("repo/docs/"), {QStringLiteral("plan.txt")});
    // The first move loads the notes for plan.txt and records it as the file the note belongs to.
    FileNotes(*context_).selectionChanged();
    context_->type(QStringLiteral("for the plan"));

    const QString plan = data(QStringLiteral("repo/docs/plan.txt"));
    // The question names the absolute path of the file the note was typed for, not the newly
    // selected one, and offers only Yes and No.
    dialogs_->expectBox(TextMatch::exact(trFmt(QStringLiteral("msg661"), {plan})), DlgButton(answer))
        .buttons({DlgButton::Yes, DlgButton::No});
    context_->select({QStringLiteral("other.txt")});
    FileNotes(*context_).selectionChanged();

    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(service_->requestCount(QStringLiteral("saveUserNotes")), saved ? 1 : 0);
    if (saved) {
        const RecordedRequest request = service_->lastRequest(QStringLiteral("saveUserNotes"));
        QVERIFY(request.bodyText().contains(R"("filepath":"docs/plan.txt")"));
        QCOMPARE(sentNote(request), QStringLiteral("for the plan"));
        // The save came before the notes of the file now selected were asked for.
        QVERIFY(request.sequence < service_->lastRequest(QStringLiteral("loadUserNotes")).sequence);
    }
    // Whatever the answer, the notes of the newly selected file are loaded afterwards.
    QCOMPARE(service_->lastRequest(QStringLiteral("loadUserNotes")).bodyText(),
             QStringLiteral(R"({"orgname":"acme","reposname":"repo","username":"u","filepath":"docs/other.txt"})"));
    QCOMPARE(context_->own, QStringLiteral("theirs is mine"));
    // notes.file now points at other.txt, so a later save targets it.
    QCOMPARE(context_->notes.file, data(QStringLiteral("repo/docs/other.txt")));
}

void TestFileNotes::listMovedWhileAsking()
{
    show(QStringLiteral("repo/docs/"), {QStringLiteral("plan.txt")});
    FileNotes(*context_).selectionChanged();
    const int loads = service_->requestCount(QStringLiteral("loadUserNotes"));
    context_->type(QStringLiteral("typed"));
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg661")), DlgButton::Yes);
    // While the question is open, the watcher's event moves the list to another folder.
    bool moved = false;
    // Runs just before the box opens. std::exchange returns the old flag and sets it, so the list
    // is moved only on the first call.
    dialogs_->beforeBox = [this, &moved] {
        if (std::exchange(moved, true))
            return;
        show(QStringLiteral("plain/"));
        // This nested call comes while the question is still open. Exactly one question is
        // expected, so it must not ask a second time.
        FileNotes(*context_).selectionChanged();
    };

    context_->select({QStringLiteral("other.txt")});
    FileNotes(*context_).selectionChanged();

    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->questions().size(), 1);
    // A Yes still saves for plan.txt even though the list has since moved away from it.
    QCOMPARE(service_->requestCount(QStringLiteral("saveUserNotes")), 1);
    QVERIFY(service_->lastRequest(QStringLiteral("saveUserNotes")).bodyText().contains(R"("filepath":"docs/plan.txt")"));
    // The panes follow what the list shows after the answer: nothing selected, nothing loaded.
    QCOMPARE(service_->requestCount(QStringLiteral("loadUserNotes")), loads);
    QVERIFY(context_->notes.selection.isEmpty());
    // The asking state must be cleared once the answer is handled, or later moves could stay
    // blocked.
    QVERIFY(!context_->notes.asking);
}

void TestFileNotes::unsavedNoteKeptWhenTheSaveFails_data()
{
    QTest::addColumn<bool>("reached"); // false: nothing listens where the service should be
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("reason");

    // The "/smsg/<number>/" part is removed even when it sits after an "Error: " prefix, which
    // gives "Error: Too long".
    QTest::newRow("refused, a server message") << true << FakeReply::text(QStringLiteral("Error: /smsg/12/Too long"))
                                               << "msg662" << "Error: Too long";
    // A body with quotes and backslashes appears in the message unchanged.
    QTest::newRow("refused, an error status") << true << FakeReply::text(QStringLiteral("Internal error: \"x\"\\"), 500)
                                              << "msg662" << "Internal error: \"x\"\\";
    // A default FakeReply is never served; this row fails at the connection instead and expects
    // the message keyed "msg663".
    QTest::newRow("connection refused") << false << FakeReply() << "msg663" << "";
}

void TestFileNotes::unsavedNoteKeptWhenTheSaveFails()
{
    QFETCH(bool, reached);
    QFETCH(FakeReply, reply);
    QFETCH(QString, told);
    QFETCH(QString, reason);
    show(QStringLiteral("repo/docs/"), {QStringLiteral("plan.txt")});
    FileNotes(*context_).selectionChanged();
    context_->type(QStringLiteral("for the plan"));
    const QString plan = data(QStringLiteral("repo/docs/plan.txt"));
    // The base URL is kept so it can be restored before the second move below.
    const QString apiBase = context_->settingsValues.systemApiUrl;
    if (!reached)
        context_->settingsValues.systemApiUrl = QStringLiteral("http://127.0.0.1:1/v1/api/");
    else
        service_->enqueue(QStringLiteral("saveUserNotes"), reply);
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg661")), DlgButton::Yes);
    dialogs_->expectMsg(TextMatch::key(told));

    context_->select({QStringLiteral("other.txt")});
    FileNotes(*context_).selectionChanged();
    // A click after the failure must not load over the kept note either.
    FileNotes(*context_).listClicked();

    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages().size(), 1);
    // The message must name the file the note belongs to and, where there is one, the reason the
    // service gave.
    QVERIFY2(dialogs_->messages().first().contains(plan), qPrintable(dialogs_->messages().first()));
    QVERIFY2(dialogs_->messages().first().contains(reason), qPrintable(dialogs_->messages().first()));
    QCOMPARE(context_->own, QStringLiteral("for the plan"));
    // The others' pane still shows the notes loaded for plan.txt, and only that first load was
    // sent.
    QCOMPARE(context_->others, QStringLiteral("theirs"));
    QVERIFY(context_->ownNoteChanged());
    QCOMPARE(context_->notes.file, plan);
    QCOMPARE(service_->requestCount(QStringLiteral("loadUserNotes")), 1);

    // The list read again with the same selection asks nothing.
    FileNotes(*context_).selectionChanged();
    QCOMPARE(dialogs_->questions().size(), 1);

    // Another move asks again about the same note, for the same file; a No lets it go.
    context_->settingsValues.systemApiUrl = apiBase;
    // The same question about plan.txt comes again because the note is still unsaved; this time No
    // drops it.
    dialogs_->expectBox(TextMatch::exact(trFmt(QStringLiteral("msg661"), {plan})), DlgButton::No);
    show(QStringLiteral("repo/docs/"));
    FileNotes(*context_).selectionChanged();
    VERIFY_DIALOGS_DONE(*dialogs_);
    // After the No, the own pane is cleared and the note no longer counts as changed.
    QVERIFY(context_->own.isEmpty());
    QVERIFY(!context_->ownNoteChanged());
}

void TestFileNotes::keptNoteSavedForItsFile()
{
    show(QStringLiteral("repo/docs/"), {QStringLiteral("plan.txt")});
    FileNotes(*context_).selectionChanged();
    context_->type(QStringLiteral("for the plan"));
    // The queued reply makes the Yes-triggered save fail, so the note stays tied to plan.txt.
    service_->enqueue(QStringLiteral("saveUserNotes"), FakeReply::text(QStringLiteral("Error: busy")));
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg661")), DlgButton::Yes);
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg662")));
    context_->select({QStringLiteral("other.txt")});
    FileNotes(*context_).selectionChanged();
    VERIFY_DIALOGS_DONE(*dialogs_);

    // The explicit save goes to notes.file, which is still plan.txt, even though other.txt is now
    // selected. It receives the default "Saved" reply.
    FileNotes(*context_).savefileNotes();

    const QList<RecordedRequest> saves = service_->requests(QStringLiteral("saveUserNotes"));
    QCOMPARE(saves.size(), 2);
    QVERIFY(saves[1].bodyText().contains(R"("filepath":"docs/plan.txt")"));
    QCOMPARE(sentNote(saves[1]), QStringLiteral("for the plan"));
    QVERIFY(!context_->ownNoteChanged());
    // Saved, the panes follow the list at its next move.
    context_->select({QStringLiteral("plan.txt"), QStringLiteral("other.txt")});
    FileNotes(*context_).selectionChanged();
    QVERIFY(context_->own.isEmpty());
    QCOMPARE(dialogs_->questions().size(), 1);
}

void TestFileNotes::refreshKeepsTheNote()
{
    show(QStringLiteral("repo/docs/"), {QStringLiteral("plan.txt")});
    FileNotes(*context_).selectionChanged();
    context_->type(QStringLiteral("typing"));
    // The request count is taken here so the check below shows the second selectionChanged sent
    // nothing.
    const int requests = service_->requestCount();

    // The list read again, the same file still selected.
    FileNotes(*context_).selectionChanged();

    // The list read again with the same file selected must not replace a note still being typed.
    QCOMPARE(context_->own, QStringLiteral("typing"));
    QVERIFY(context_->ownNoteChanged());
    QCOMPARE(service_->requestCount(), requests);
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestFileNotes::noQuestionWithoutATypedNote_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("changed");

    // The loaded text unchanged, or a note changed only to blanks, never triggers the question on
    // a move.
    QTest::newRow("loaded, not changed") << "mine" << false;
    QTest::newRow("changed to blanks") << " \n " << true;
}

void TestFileNotes::noQuestionWithoutATypedNote()
{
    QFETCH(QString, typed);
    QFETCH(bool, changed);
    show(QStringLiteral("repo/docs/"), {QStringLiteral("plan.txt")});
    FileNotes(*context_).selectionChanged();
    // The pane and its flag are set directly, without type(), to build each case exactly.
    context_->own = typed;
    context_->ownChanged = changed;

    context_->select({QStringLiteral("other.txt")});
    FileNotes(*context_).selectionChanged();

    QVERIFY(dialogs_->calls().isEmpty());
    QCOMPARE(service_->requestCount(QStringLiteral("saveUserNotes")), 0);
    // The notes of other.txt are then loaded from the default reply, which gives "mine".
    QCOMPARE(context_->own, QStringLiteral("mine"));
}

void TestFileNotes::autoLoadOff()
{
    // With automatic loading off, a move or a click clears both panes and sends nothing.
    context_->autoLoad = false;
    show(QStringLiteral("repo/docs/"), {QStringLiteral("plan.txt")});
    context_->own = QStringLiteral("old");
    context_->others = QStringLiteral("older");

    FileNotes(*context_).selectionChanged();
    FileNotes(*context_).listClicked();

    QVERIFY(context_->own.isEmpty());
    QVERIFY(context_->others.isEmpty());
    QCOMPARE(service_->requestCount(), 0);
    // The member may still write a note for the file and save it.
    context_->type(QStringLiteral("n"));
    // Saving still works with loading off, which shows the switch affects only loading.
    FileNotes(*context_).savefileNotes();
    QCOMPARE(service_->requestCount(QStringLiteral("saveUserNotes")), 1);
}

void TestFileNotes::autoLoadSwitched()
{
    show(QStringLiteral("repo/docs/"), {QStringLiteral("plan.txt")});
    context_->autoLoad = false;
    context_->own = QStringLiteral("kept");
    // Switching loading off leaves the pane as it is and sends nothing.
    FileNotes(*context_).autoLoadSwitched();
    QCOMPARE(context_->own, QStringLiteral("kept"));
    QCOMPARE(service_->requestCount(), 0);

    context_->autoLoad = true;
    // Switching it on loads at once for the file already selected.
    FileNotes(*context_).autoLoadSwitched();
    QCOMPARE(context_->own, QStringLiteral("mine"));
    QCOMPARE(context_->others, QStringLiteral("theirs"));
    QCOMPARE(service_->requestCount(QStringLiteral("loadUserNotes")), 1);
}

void TestFileNotes::clickKeepsANoteBeingTyped()
{
    show(QStringLiteral("repo/docs/"), {QStringLiteral("plan.txt")});
    FileNotes(*context_).selectionChanged();
    QCOMPARE(service_->requestCount(QStringLiteral("loadUserNotes")), 1);

    // A click loads again...
    FileNotes(*context_).listClicked();
    QCOMPARE(service_->requestCount(QStringLiteral("loadUserNotes")), 2);
    // ...but not over a note being typed.
    context_->type(QStringLiteral("typing"));
    // Once the note is changed, the click neither sends a request nor overwrites the pane.
    FileNotes(*context_).listClicked();
    QCOMPARE(service_->requestCount(QStringLiteral("loadUserNotes")), 2);
    QCOMPARE(context_->own, QStringLiteral("typing"));
}

// ---- renames ---------------------------------------------------------------------------------------

void TestFileNotes::renameReported()
{
    // The smsg part is stripped in the middle of the reply as well, so "Error: /smsg/7/gone" is
    // logged as "Error: gone".
    service_->setDefault(QStringLiteral("renameReposFile"), FakeReply::text(QStringLiteral("Error: /smsg/7/gone")));
    FileNotes(*context_).renameReposFile(data(QStringLiteral("repo/docs/plan.txt")),
                                         data(QStringLiteral("repo/docs/plan2.txt")));
    const RecordedRequest request = service_->lastRequest(QStringLiteral("renameReposFile"));
    // Both paths are sent relative to the repository root under the keys "old" and "new".
    QCOMPARE(request.body,
             QByteArray(R"({"orgname":"acme","reposname":"repo","username":"u","old":"docs/plan.txt","new":"docs/plan2.txt"})"));
    QCOMPARE(request.authorization(), QStringLiteral("t1"));
    QCOMPARE(context_->logLines, QStringList{"Error: gone"});
}

void TestFileNotes::renameNotReported_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("message");

    // A rename outside any repository is dropped silently. A rename in another organisation's
    // repository shows the message keyed "msg018b".
    QTest::newRow("no repository") << "plain/c.txt" << "";
    QTest::newRow("another organisation") << "other/x.txt" << "msg018b";
}

void TestFileNotes::renameNotReported()
{
    QFETCH(QString, from);
    QFETCH(QString, message);
    if (!message.isEmpty())
        dialogs_->expectMsg(TextMatch::key(message));
    // The new name only needs to sit in the same folder; the test does not write a file at that
    // path.
    FileNotes(*context_).renameReposFile(data(from), data(from + QStringLiteral(".bak")));
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(service_->requestCount(), 0);
    QVERIFY(context_->logLines.isEmpty());
}

// Runs the tests under QCoreApplication without a GUI; every dialog goes through the scripted
// dialogs.
QTEST_GUILESS_MAIN(TestFileNotes)
#include "tst_filenotes.moc"
