// The sessions and hashtag reports and the organisation count against the fake service: the
// requests, the files written, and what the member is told when the reply is an error, empty or
// missing.
#include "admin/OrgRepoCount.h"
#include "admin/Reports.h"
#include "core/AppException.h"
#include "core/Translations.h"
#include "tests/support/FakeService.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShippedEnglish.h"
#include "tests/support/TempInstall.h"
#include "tests/support/TestAreaContext.h"
#include "tests/support/TestFiles.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

#include <memory>

namespace {

// Lets each test choose the repository entry the reports read, by assigning selectedEntry before
// the call; sign-in, sessionValues, settingsValues and logLines come from TestAreaContext.
class TestReportsContext : public TestAreaContext<ReportsContext> {
public:
    QString selectedRepoEntry() const override { return selectedEntry; }
    // An empty value counts as nothing selected, and then saveSessionsReport asks for a repository
    // name through the msg132a input dialog, as sessionsRepositoryAsked shows.
    QString selectedEntry;
};

// Written into a target before a call that must fail; reading the same bytes back afterwards
// proves the failure left the earlier file untouched. It ends in CR LF so the byte comparison is
// exact.
const QByteArray kept = "kept,as,it,was\r\n";

} // namespace

// QtTest runs init before and cleanup after every slot below, once for each row its matching _data
// slot adds, so no state carries over between rows.
class TestReports : public QObject {
    Q_OBJECT

private slots:
    // Every test starts from a fresh install with no languages, a listening fake service, the
    // shipped English texts, scripted dialogs and a context signed in to org "acme" as "ann" with
    // token "tok-1"; the later request checks compare orgname "acme" and authorization "tok-1"
    // from this sign-in.
    void init();
    void cleanup();

    void reportFileBytes_data();
    void reportFileBytes();
    void hashtagList_data();
    void hashtagList();
    void repoNameOfEntry_data();
    void repoNameOfEntry();

    void sessionsReplies_data();
    void sessionsReplies();
    void sessionsRepositoryAsked_data();
    void sessionsRepositoryAsked();
    void sessionsStopBeforeSending_data();
    void sessionsStopBeforeSending();
    void sessionsFileThatCannotBeWritten();
    void fullDiskKeepsTheEarlierReport();

    void hashtagFileSent_data();
    void hashtagFileSent();
    void hashtagReportSaved();
    void hashtagRefusedFiles_data();
    void hashtagRefusedFiles();
    void hashtagBadReplies_data();
    void hashtagBadReplies();
    void hashtagSaveCancelledOrFailing();
    void hashtagUnreadableFile();

    void orgCount_data();
    void orgCount();

private:
    // Joins root() and name with no separator added, so the result lies inside the install folder
    // only when root() ends with one.
    [[nodiscard]] QString out(const QString& name) const { return install_->root() + name; }
    // The sessions report of "shop" saved to `path`, the service answering `reply`.
    void expectSessionsDialogs(const QString& path);
    // Scripts the hashtag file `content` for the open dialog.
    void pickHashtagFile(const QByteArray& content);

    std::unique_ptr<TempInstall> install_;
    std::unique_ptr<FakeService> service_;
    std::unique_ptr<ShippedEnglish> english_;
    std::unique_ptr<InstalledDialogs> dialogs_;
    std::unique_ptr<TestReportsContext> context_;
};

void TestReports::init()
{
    TempInstallOptions options;
    options.languages = QStringList{};
    install_ = std::make_unique<TempInstall>(options);
    QVERIFY2(install_->isValid(), qPrintable(install_->errorString()));
    service_ = std::make_unique<FakeService>();
    QVERIFY(service_->isListening());
    english_ = std::make_unique<ShippedEnglish>();
    QVERIFY(english_->loaded());
    dialogs_ = std::make_unique<InstalledDialogs>();
    context_ = std::make_unique<TestReportsContext>();
    context_->signIn(service_->baseUrl(), QStringLiteral("acme"), QStringLiteral("ann"), QStringLiteral("tok-1"));
}

// Releases the objects in the reverse of the order init created them, the context first.
void TestReports::cleanup()
{
    context_.reset();
    dialogs_.reset();
    english_.reset();
    service_.reset();
    install_.reset();
}

void TestReports::expectSessionsDialogs(const QString& path)
{
    // Scripts one save dialog, known as SaveDialog2, that answers `path` and must open in the
    // install's exe folder; its caption is checked separately, in sessionsReplies.
    dialogs_->expectSaveFile(TextMatch::exact(QStringLiteral("SaveDialog2")), path).folder(TextMatch::exact(install_->exeDir()));
}

void TestReports::pickHashtagFile(const QByteArray& content)
{
    // QVERIFY here returns only from this helper, so a failed write lets the caller carry on and
    // fail later, at the dialog or a comparison.
    QVERIFY(TempInstall::writeFile(out(QStringLiteral("tags.txt")), content));
    dialogs_->expectOpenFile(TextMatch::exact(QStringLiteral("OpenDialog1")), out(QStringLiteral("tags.txt")))
        .caption(TextMatch::exact(QStringLiteral("Open file that has comma-delimited list of hashtags (without #)")));
}

// ---- the pure rules --------------------------------------------------------------------------------

void TestReports::reportFileBytes_data()
{
    // Each line ends in CR LF in the output, whether it was broken by LF, CR or CR LF; a missing
    // final break is added ("x" gives "x\r\n"), an existing one is not doubled, and text is
    // encoded as UTF-8 ("Ü" gives C3 9C). An empty report gives no bytes at all, not a lone CR LF.
    QTest::addColumn<QString>("report");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("LF lines") << "a,b\nc,d" << QByteArray("a,b\r\nc,d\r\n");
    QTest::newRow("CR LF lines, a final break") << "a\r\nb\r\n" << QByteArray("a\r\nb\r\n");
    QTest::newRow("CR lines") << "a\rb" << QByteArray("a\r\nb\r\n");
    QTest::newRow("an empty line inside") << "a\n\nb" << QByteArray("a\r\n\r\nb\r\n");
    QTest::newRow("two final breaks") << "a\n\n" << QByteArray("a\r\n\r\n");
    QTest::newRow("one line") << "x" << QByteArray("x\r\n");
    QTest::newRow("quotes and non-ASCII") << "\"Ünal\",\"日本\"\n" << QByteArray("\"\xC3\x9Cnal\",\"\xE6\x97\xA5\xE6\x9C\xAC\"\r\n");
    QTest::newRow("nothing") << "" << QByteArray();
}

void TestReports::reportFileBytes()
{
    QFETCH(QString, report);
    QFETCH(QByteArray, bytes);
    // The :: qualifier reaches the free function; unqualified, the name would mean this slot.
    QCOMPARE(::reportFileBytes(report), bytes);
}

void TestReports::hashtagList_data()
{
    // A one-line file keeps its inner blanks ("a, b,c" stays as it is). With more lines, each line
    // is trimmed, blank lines are dropped, a trailing comma is not doubled, and the lines are
    // joined by commas, so "a,b,\nc" gives "a,b,c" and not "a,b,,c".
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("list");
    QTest::newRow("one line, as it stands") << "a, b,c" << "a, b,c";
    QTest::newRow("two lines keep their tags apart") << "a,b\nc" << "a,b,c";
    QTest::newRow("CR LF and blanks around lines") << "  a,b  \r\n\r\n c \r\n" << "a,b,c";
    QTest::newRow("a line ending with a comma") << "a,b,\nc" << "a,b,c";
    QTest::newRow("CR alone") << "a\rb" << "a,b";
    QTest::newRow("only line breaks") << "\n\r\n" << "";
}

void TestReports::hashtagList()
{
    QFETCH(QString, file);
    QFETCH(QString, list);
    QCOMPARE(::hashtagList(file), list);
}

void TestReports::repoNameOfEntry_data()
{
    // The name is what follows the last '/', '\\' or ':', whichever comes last: "a:b/c\\shop"
    // gives "shop". A separator at the end gives an empty name, which the sessions report handles
    // the same way as nothing selected.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::newRow("a name") << "shop" << "shop";
    QTest::newRow("a group path") << "acme/web/shop" << "shop";
    QTest::newRow("backslashes") << "acme\\shop" << "shop";
    QTest::newRow("a colon last") << "git@host:shop" << "shop";
    QTest::newRow("the last separator wins") << "a:b/c\\shop" << "shop";
    QTest::newRow("a separator at the end") << "acme/" << "";
    QTest::newRow("nothing selected") << "" << "";
}

void TestReports::repoNameOfEntry()
{
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QCOMPARE(::repoNameOfEntry(entry), name);
}

// ---- the sessions report -----------------------------------------------------------------------

void TestReports::sessionsReplies_data()
{
    // serviceUp false sends the request to a port nothing answers; file is the expected bytes of
    // the target afterwards; msg115 is formatted with the target path; an empty logged means no
    // log line at all, otherwise the log must start with it.
    QTest::addColumn<bool>("serviceUp");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("shownKey"); // empty: `shownText`
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QString>("logged");

    QTest::newRow("a report") << true << "a,b\nc,d" << QByteArray("a,b\r\nc,d\r\n") << "msg115" << "" << "";
    // The /smsg/12/ marker is cut from both the message and the log, and the file keeps its
    // earlier bytes.
    QTest::newRow("an error with a server marker") << true << "Error: no such repo /smsg/12/" << kept << ""
                                                   << "Error: no such repo " << "Error: no such repo ";
    // No reply is a failure, not an empty report: the file the member agreed to replace stays.
    QTest::newRow("an empty reply") << true << "" << kept << "msg117" << "" << "";
    // The service client logs the failure itself.
    QTest::newRow("no service") << false << "" << kept << "msg117" << "" << "";
}

void TestReports::sessionsReplies()
{
    QFETCH(bool, serviceUp);
    QFETCH(QString, reply);
    QFETCH(QByteArray, file);
    QFETCH(QString, shownKey);
    QFETCH(QString, shownText);
    QFETCH(QString, logged);
    const QString target = out(QStringLiteral("sessions.csv"));
    // The target is filled with `kept` first, so a failing row shows up as those bytes remaining.
    QVERIFY(TempInstall::writeFile(target, kept));
    // The group path is dropped: "acme/shop" must be sent as reposname "shop".
    context_->selectedEntry = QStringLiteral("acme/shop");
    if (serviceUp) {
        service_->setDefault(QStringLiteral("getReposSessions"), FakeReply::text(reply));
    } else {
        // The server exists only inside this block. Listening picks a free port, and by the time
        // saveSessionsReport runs the server has been destroyed, so nothing answers on
        // systemApiUrl.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        context_->settingsValues.systemApiUrl = QStringLiteral("http://127.0.0.1:%1/v1/api/").arg(closed.serverPort());
    }
    expectSessionsDialogs(target);

    Reports(*context_).saveSessionsReport();

    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(readAll(target), file);
    // msg115 takes the target path through trFmt; an empty key means the raw shownText is
    // expected; any other key is translated as it stands.
    const QString expected = shownKey == QLatin1String("msg115") ? trFmt(shownKey, {target})
        : shownKey.isEmpty()                                     ? shownText
                                                                 : ::tr(shownKey);
    QCOMPARE(dialogs_->messages(), QStringList{expected});
    if (logged.isEmpty())
        QVERIFY2(context_->logLines.isEmpty(), qPrintable(context_->logLines.join(QLatin1Char('\n'))));
    else
        QVERIFY2(context_->logLines.join(QLatin1Char('\n')).startsWith(logged), qPrintable(context_->logLines.join(QLatin1Char('\n'))));
    // With the service down, no request was recorded, so the checks that follow do not apply.
    if (!serviceUp)
        return;
    const RecordedRequest request = service_->lastRequest(QStringLiteral("getReposSessions"));
    QCOMPARE(request.method, QByteArray("POST"));
    // The body is compared byte for byte, which fixes compact JSON with orgname before reposname.
    QCOMPARE(request.body, QByteArray(R"({"orgname":"acme","reposname":"shop"})"));
    QCOMPARE(request.authorization(), QStringLiteral("tok-1"));
    // With an entry selected, no input is asked, so the first question is the save dialog.
    const DialogCall save = dialogs_->questions().constFirst();
    QCOMPARE(save.file.defaultSuffix, QStringLiteral("csv"));
    QCOMPARE(save.file.filters, (QStringList{QStringLiteral("CSV file (*.csv)"), QStringLiteral("Any file (*)")}));
    QCOMPARE(save.caption, QString());
    VERIFY_NO_UNEXPECTED_REQUESTS(*service_);
}

void TestReports::sessionsRepositoryAsked_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("reposname");
    QTest::newRow("nothing selected, a name typed with blanks") << "" << "  shop  " << QByteArray("shop");
    QTest::newRow("an entry ending with a separator") << "acme/" << "web" << QByteArray("web");
    QTest::newRow("an odd name") << "" << "my \"shop\" \\ ü" << QByteArray(R"(my \"shop\" \\ ü)");
}

void TestReports::sessionsRepositoryAsked()
{
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(QByteArray, reposname);
    context_->selectedEntry = entry;
    service_->setDefault(QStringLiteral("getReposSessions"), FakeReply::text(QStringLiteral("x")));
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg132a")), typed)
        .caption(TextMatch::key(QStringLiteral("msg132")))
        .initial(TextMatch::exact(QString()));
    expectSessionsDialogs(out(QStringLiteral("r.csv")));

    Reports(*context_).saveSessionsReport();

    VERIFY_DIALOGS_DONE(*dialogs_);
    const QByteArray body = service_->lastRequest(QStringLiteral("getReposSessions")).body;
    // The raw bytes fix the escaping; parsing them back on the next line proves they round-trip to
    // the trimmed answer.
    QCOMPARE(body, QByteArray(R"({"orgname":"acme","reposname":")") + reposname + "\"}");
    QCOMPARE(QJsonDocument::fromJson(body).object().value(QStringLiteral("reposname")).toString(), typed.trimmed());
    // Reply "x" is saved as "x\r\n" under the reportFileBytes rule.
    QCOMPARE(readAll(out(QStringLiteral("r.csv"))), QByteArray("x\r\n"));
}

void TestReports::sessionsStopBeforeSending_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("entry");
    // The rows fix the order of the checks. An empty organisation code is refused before the save
    // dialog. A blank answer is refused with msg114. A code of only blanks is accepted until after
    // the query: with "shop" typed, it is still refused with msg148. A cancelled save shows
    // nothing.
    QTest::addColumn<int>("answer"); // 0: cancel the query, 1: a blank answer, 2: "shop"; -1: not asked
    QTest::addColumn<bool>("saveCancelled");
    QTest::addColumn<QString>("shownKey"); // empty: nothing shown

    QTest::newRow("no organisation code") << "" << "shop" << -1 << false << "msg148";
    QTest::newRow("the query cancelled") << "acme" << "" << 0 << false << "msg114";
    QTest::newRow("a blank answer") << "acme" << "" << 1 << false << "msg114";
    QTest::newRow("a blank organisation code, checked after the query") << "  " << "" << 2 << false << "msg148";
    QTest::newRow("the save dialog cancelled") << "acme" << "shop" << -1 << true << "";
}

void TestReports::sessionsStopBeforeSending()
{
    QFETCH(QString, org);
    QFETCH(QString, entry);
    QFETCH(int, answer);
    QFETCH(bool, saveCancelled);
    QFETCH(QString, shownKey);
    context_->sessionValues.orgName = org;
    context_->selectedEntry = entry;
    if (answer == 0)
        dialogs_->expectInputCancel(TextMatch::key(QStringLiteral("msg132a")));
    else if (answer > 0)
        dialogs_->expectInput(TextMatch::key(QStringLiteral("msg132a")), answer == 1 ? QStringLiteral("   ") : QStringLiteral("shop"));
    if (saveCancelled)
        dialogs_->expectSaveFileCancel(TextMatch::exact(QStringLiteral("SaveDialog2")));

    Reports(*context_).saveSessionsReport();

    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages(), shownKey.isEmpty() ? QStringList() : QStringList{::tr(shownKey)});
    // In every row the call stops before anything reaches the service.
    QCOMPARE(service_->requestCount(), 0);
}

void TestReports::sessionsFileThatCannotBeWritten()
{
    context_->selectedEntry = QStringLiteral("shop");
    service_->setDefault(QStringLiteral("getReposSessions"), FakeReply::text(QStringLiteral("a,b")));
    // The folder does not exist, so the write fails: msg117 is shown, exactly one line "Could not
    // write <target>: " plus a reason is logged, and no file is created.
    const QString target = out(QStringLiteral("no such folder/r.csv"));
    expectSessionsDialogs(target);

    Reports(*context_).saveSessionsReport();

    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages(), QStringList{::tr(QStringLiteral("msg117"))});
    QCOMPARE(context_->logLines.size(), 1);
    QVERIFY2(context_->logLines.constFirst().startsWith(QStringLiteral("Could not write ") + target + QStringLiteral(": ")),
             qPrintable(context_->logLines.constFirst()));
    QVERIFY(!QFile::exists(target));
}

void TestReports::fullDiskKeepsTheEarlierReport()
{
    context_->selectedEntry = QStringLiteral("shop");
    // 16 characters of header plus 400 's' come to 419 bytes once CR LF is added to both lines,
    // well above the 128 passed to the limit.
    const QString report = QStringLiteral("member,sessions\n") + QString(400, QLatin1Char('s'));
    service_->setDefault(QStringLiteral("getReposSessions"), FakeReply::text(report));
    const QString target = out(QStringLiteral("r.csv"));
    QVERIFY(TempInstall::writeFile(target, "the report saved last week\r\n"));
    expectSessionsDialogs(target);
    {
        // The new report does not fit: the one the member agreed to replace stays whole.
        const FileSizeLimit full(128);
        QVERIFY(full.ok());
        Reports(*context_).saveSessionsReport();
    }

    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages(), QStringList{::tr(QStringLiteral("msg117"))});
    QCOMPARE(readAll(target), QByteArray("the report saved last week\r\n"));
    // Hidden files are listed too, and r.csv must be the only name containing "r.csv", so no other
    // copy of the report remains beside it.
    QCOMPARE(QDir(install_->root()).entryList(QStringList{QStringLiteral("*r.csv*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("r.csv")});
}

// ---- the hashtag report ------------------------------------------------------------------------

void TestReports::hashtagFileSent_data()
{
    // The bytes are read as UTF-8 with a leading byte-order mark dropped, the lines are joined by
    // the hashtagList rules, and tabs, quotes and backslashes reach the JSON value unchanged.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("hashtags");
    QTest::newRow("one line") << QByteArray("design,release") << "design,release";
    QTest::newRow("two lines") << QByteArray("a,b\nc") << "a,b,c";
    QTest::newRow("CR LF lines, a byte-order mark") << QByteArray("\xEF\xBB\xBF" "a,b\r\nc\r\n") << "a,b,c";
    QTest::newRow("quotes and backslashes") << QByteArray(R"(say "hi",c:\tags,end\)") << R"(say "hi",c:\tags,end\)";
    QTest::newRow("non-ASCII and a tab") << QByteArray("çay,日本,a\tb") << "çay,日本,a\tb";
}

void TestReports::hashtagFileSent()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, hashtags);
    service_->setDefault(QStringLiteral("reportOnHashTags"), FakeReply::text(QStringLiteral("tag,count\nc,1")));
    pickHashtagFile(file);
    // Cancelling the save ends the run, which shows the request is sent before the save dialog
    // opens.
    dialogs_->expectSaveFileCancel(TextMatch::exact(QStringLiteral("SaveDialog3")));

    Reports(*context_).saveHashtagReport();

    VERIFY_DIALOGS_DONE(*dialogs_);
    const RecordedRequest request = service_->lastRequest(QStringLiteral("reportOnHashTags"));
    QCOMPARE(request.authorization(), QStringLiteral("tok-1"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QCOMPARE(body.value(QStringLiteral("hashtags")).toString(), hashtags);
    QCOMPARE(body.value(QStringLiteral("orgname")).toString(), QStringLiteral("acme"));
    // The value is compared after parsing, which allows for escaping, while the prefix and suffix
    // fix key order: hashtags first, orgname last.
    QVERIFY2(request.body.startsWith("{\"hashtags\":") && request.body.endsWith(",\"orgname\":\"acme\"}"),
             request.body.constData());
    QCOMPARE(service_->requestCount(), 1);
}

void TestReports::hashtagReportSaved()
{
    service_->setDefault(QStringLiteral("reportOnHashTags"), FakeReply::text(QStringLiteral("x,y")));
    // Two lines are sent as "a,b,c"; the reply "x,y" replaces the `kept` bytes as "x,y\r\n".
    // msg093 is shown on the way to the save dialog, which asks with the exact caption below.
    pickHashtagFile("a,b\nc");
    const QString target = out(QStringLiteral("tags.csv"));
    QVERIFY(TempInstall::writeFile(target, kept));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg093")));
    dialogs_->expectSaveFile(TextMatch::exact(QStringLiteral("SaveDialog3")), target)
        .caption(TextMatch::exact(QStringLiteral("Enter file name to save the Hashtag Analysis CSV file")));

    Reports(*context_).saveHashtagReport();

    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(service_->lastRequest(QStringLiteral("reportOnHashTags")).body,
             QByteArray(R"({"hashtags":"a,b,c","orgname":"acme"})"));
    QCOMPARE(readAll(target), QByteArray("x,y\r\n"));
    QCOMPARE(dialogs_->messages(), QStringList{::tr(QStringLiteral("msg093"))});
    // The first question is the open dialog, which expects txt; the last is the save dialog, which
    // expects csv.
    const DialogCall open = dialogs_->questions().constFirst();
    QCOMPARE(open.file.defaultSuffix, QStringLiteral("txt"));
    QCOMPARE(open.file.filters, (QStringList{QStringLiteral("Text file (*.txt)"), QStringLiteral("Any file (*)")}));
    QCOMPARE(dialogs_->questions().constLast().file.defaultSuffix, QStringLiteral("csv"));
    // A successful save logs nothing.
    QVERIFY(context_->logLines.isEmpty());
}

void TestReports::hashtagRefusedFiles_data()
{
    QTest::addColumn<QString>("org");
    // An empty organisation code is refused before the open dialog, but a code of blanks only
    // after the file is read. A '#' anywhere, even on a later line, and a file of blanks or no
    // bytes are refused with msg092. A cancelled open shows nothing.
    QTest::addColumn<QByteArray>("file"); // "<cancel>": the open dialog is cancelled; "<none>": not asked
    QTest::addColumn<QString>("shownKey");

    QTest::newRow("no organisation code") << "" << QByteArray("<none>") << "msg148";
    QTest::newRow("the open dialog cancelled") << "acme" << QByteArray("<cancel>") << "";
    QTest::newRow("a # inside") << "acme" << QByteArray("a,#b") << "msg092";
    QTest::newRow("a # on a later line") << "acme" << QByteArray("a,b\n#c") << "msg092";
    QTest::newRow("only blanks") << "acme" << QByteArray("  \r\n \t") << "msg092";
    QTest::newRow("an empty file") << "acme" << QByteArray() << "msg092";
    QTest::newRow("a blank organisation code, checked after the file") << "  " << QByteArray("a") << "msg148";
}

void TestReports::hashtagRefusedFiles()
{
    QFETCH(QString, org);
    QFETCH(QByteArray, file);
    QFETCH(QString, shownKey);
    context_->sessionValues.orgName = org;
    if (file == "<cancel>")
        dialogs_->expectOpenFileCancel(TextMatch::exact(QStringLiteral("OpenDialog1")));
    else if (file != "<none>")
        pickHashtagFile(file);

    Reports(*context_).saveHashtagReport();

    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages(), shownKey.isEmpty() ? QStringList() : QStringList{::tr(shownKey)});
    // No row sends a request.
    QCOMPARE(service_->requestCount(), 0);
}

void TestReports::hashtagBadReplies_data()
{
    // An "Error" reply is shown and logged as it came, with a marker cut out: "Error: /smsg/7/none
    // yet" gives "Error: none yet". An empty reply shows msg640 and logs a line naming org acme.
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("shownKey"); // empty: `shownText`
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QString>("logged");
    QTest::newRow("an error") << "Error: no groups" << "" << "Error: no groups" << "Error: no groups";
    QTest::newRow("an error with a server marker") << "Error: /smsg/7/none yet" << "" << "Error: none yet"
                                                   << "Error: none yet";
    QTest::newRow("an empty reply") << "" << "msg640" << "" << "The hashtag analysis of acme came back empty";
}

void TestReports::hashtagBadReplies()
{
    QFETCH(QString, reply);
    QFETCH(QString, shownKey);
    QFETCH(QString, shownText);
    QFETCH(QString, logged);
    service_->setDefault(QStringLiteral("reportOnHashTags"), FakeReply::text(reply));
    pickHashtagFile("a,b");

    // No save dialog is scripted: one would fail the test.
    Reports(*context_).saveHashtagReport();

    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages(), QStringList{shownKey.isEmpty() ? shownText : ::tr(shownKey)});
    QCOMPARE(context_->logLines, QStringList{logged});
    // Only the open dialog appears among the questions; messages are recorded apart from them.
    QCOMPARE(dialogs_->questions().size(), 1);
}

void TestReports::hashtagSaveCancelledOrFailing()
{
    service_->setDefault(QStringLiteral("reportOnHashTags"), FakeReply::text(QStringLiteral("x,y")));
    pickHashtagFile("a");
    dialogs_->expectSaveFileCancel(TextMatch::exact(QStringLiteral("SaveDialog3")));
    Reports(*context_).saveHashtagReport();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages(), QStringList{::tr(QStringLiteral("msg093"))});

    // Clearing the dialog record lets the second run's messages be compared on their own; the log
    // is not cleared, so its single line below comes from the second run.
    dialogs_->clearRecord();
    // The missing "gone" folder makes the write fail: msg093 is followed by msg094, "Could not
    // write <target>" is logged once, and no file is left.
    const QString target = out(QStringLiteral("gone/tags.csv"));
    pickHashtagFile("a");
    dialogs_->expectSaveFile(TextMatch::exact(QStringLiteral("SaveDialog3")), target);
    Reports(*context_).saveHashtagReport();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages(), (QStringList{::tr(QStringLiteral("msg093")), ::tr(QStringLiteral("msg094"))}));
    QCOMPARE(context_->logLines.size(), 1);
    QVERIFY(context_->logLines.constFirst().startsWith(QStringLiteral("Could not write ") + target));
    QVERIFY(!QFile::exists(target));
}

void TestReports::hashtagUnreadableFile()
{
    // The open dialog answers a path with no file behind it; the test expects an error box with Ok
    // and the Error icon that names this path.
    const QString missing = out(QStringLiteral("missing.txt"));
    dialogs_->expectOpenFile(TextMatch::exact(QStringLiteral("OpenDialog1")), missing);
    dialogs_->expectBox(TextMatch::contains(missing), DlgButton::Ok).icon(DlgIcon::Error);

    // As the button's handler runs it: the application's handler reports the error.
    guarded([this] { Reports(*context_).saveHashtagReport(); });

    VERIFY_DIALOGS_DONE(*dialogs_);
    // The box's text must also match msg001, and no request may be sent.
    QVERIFY(TextMatch::key(QStringLiteral("msg001")).matches(dialogs_->questions().constLast().text));
    QCOMPARE(service_->requestCount(), 0);
}

// ---- the organisation count --------------------------------------------------------------------

void TestReports::orgCount_data()
{
    // The reply reads as "role,count". Only the exact text "owner" is the owner role, so "Owner"
    // gets the member message. Only the exact count "0" counts as none: " 0" and "00" are passed
    // through as text, and fields after the count are ignored. An error, a reply without a comma
    // or an empty reply shows nothing and logs one line, with a marker cut: "Error:/smsg/3/ no,
    // org" gives "Error: no, org".
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("shownKey"); // empty: nothing shown, the reply logged
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("logged");

    QTest::newRow("owner of three") << "owner,3" << "msg155d" << "3" << "";
    QTest::newRow("owner of none") << "owner,0" << "msg155f" << "" << "";
    QTest::newRow("member of five") << "member,5" << "msg155e" << "5" << "";
    QTest::newRow("member of none") << "member,0" << "msg155g" << "" << "";
    QTest::newRow("Owner is another role") << "Owner,2" << "msg155e" << "2" << "";
    QTest::newRow("a blank before the zero") << "owner, 0" << "msg155d" << " 0" << "";
    QTest::newRow("two zeros") << "owner,00" << "msg155d" << "00" << "";
    QTest::newRow("more fields") << "owner,4,x" << "msg155d" << "4" << "";
    QTest::newRow("an error with commas") << "Error: a, b" << "" << "" << "Error: a, b";
    QTest::newRow("an error with a server marker") << "Error:/smsg/3/ no, org" << "" << "" << "Error: no, org";
    QTest::newRow("no comma") << "owner" << "" << "" << "owner";
    QTest::newRow("an empty reply") << "" << "" << "" << "No repository count came for the organisation acme";
}

void TestReports::orgCount()
{
    QFETCH(QString, reply);
    QFETCH(QString, shownKey);
    QFETCH(QString, count);
    QFETCH(QString, logged);
    service_->setDefault(QStringLiteral("countOrgRepo"), FakeReply::text(reply));

    tellOrgRepoCount(*context_);

    const RecordedRequest request = service_->lastRequest(QStringLiteral("countOrgRepo"));
    // The count is asked with GET, with the organisation code as its only parameter.
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.params, QStringList{QStringLiteral("acme")});
    QCOMPARE(request.authorization(), QStringLiteral("tok-1"));
    // Failing replies show no message and leave exactly the expected log line.
    if (shownKey.isEmpty()) {
        QCOMPARE(dialogs_->messages(), QStringList());
        QCOMPARE(context_->logLines, QStringList{logged});
        return;
    }
    const QString code = QStringLiteral("acme");
    // The messages for none take only the organisation code; the others take the code and then the
    // count text.
    const QString expected = count.isEmpty() ? trFmt(shownKey, {code}) : trFmt(shownKey, {code, count});
    QCOMPARE(dialogs_->messages(), QStringList{expected});
    QVERIFY(context_->logLines.isEmpty());
}

// Creates a QCoreApplication, not a widget application, so every dialog goes through the scripted
// dialogs.
QTEST_GUILESS_MAIN(TestReports)
#include "tst_reports.moc"
