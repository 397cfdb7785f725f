// The change handler on a real data folder against the fake service: which events are reported
// and how, what the Work page shows afterwards, the warnings, hostile names, a folder removed with
// its file, and the order of events handed over by the watcher inbox while a message is open.
#include "core/Translations.h"
#include "platform/Clock.h"
#include "tests/support/FakeService.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShippedEnglish.h"
#include "tests/support/TempInstall.h"
#include "tests/workfolder/WorkFixture.h"
#include "workfolder/FileEventHandler.h"
#include "workfolder/WatcherInbox.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTest>

#include <thread>

namespace {

// The first log line of every reported event; the tests expect this exact time, which does not
// depend on when they run.
const QString stamp = QStringLiteral("==>EVENT @6 May 2024 09:15:07");

// The message window as the member meets it: modal, with the event loop running until it closes.
class ModalDialogs final : public Dialogs {
public:
    // The handler calls showMsg, and the test runs whileOpen inside it. While this call is
    // running, the message counts as open, just as a modal window would keep it.
    std::function<void(const QString&)> whileOpen;
    QStringList shown;

    void showMsg(const QString& text) override
    {
        shown.append(text);
        if (whileOpen)
            whileOpen(text);
    }
    // The handler is only expected to show messages, so any question fails the test.
    DlgButton messageBox(DlgIcon, const QString&, const QString& text, const QList<DlgButton>&) override
    {
        QTest::qFail(qPrintable(QStringLiteral("unexpected question: ") + text), __FILE__, __LINE__);
        return DlgButton::None;
    }
    // Input prompts likewise fail the test, because the handler should never ask for text.
    std::optional<QString> inputQuery(const QString&, const QString& prompt, const QString&) override
    {
        QTest::qFail(qPrintable(QStringLiteral("unexpected input query: ") + prompt), __FILE__, __LINE__);
        return std::nullopt;
    }
};

// Lets everything already queued for the main thread run: a queued marker is handled after it.
void runQueuedEvents()
{
    // A marker posted with QueuedConnection runs only after everything queued before it. Three
    // rounds also let work queued by those events run; processEvents waits at most 10 ms per pass.
    for (int round = 0; round < 3; ++round) {
        bool reached = false;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
        while (!reached)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Endpoint names in the order the requests were sent, so the tests can compare both which
// endpoints were called and in what order.
QStringList endpointsOf(const QList<RecordedRequest>& requests)
{
    QStringList names;
    for (const RecordedRequest& request : requests)
        names.append(request.endpoint);
    return names;
}

} // namespace

class TestFileEventHandler : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void events_data();
    void events();
    void reportBody();
    void anotherMemberIsEngaged();
    void serviceUnreachableWarnsNobody();
    void nothingWhileTheWatcherIsStopped();
    void anotherOrganisationsHookTellsEachTime();
    void namesWithQuotesAndBackslashes();
    void ordersEventsBehindAnOpenMessage();
    void anotherRepositoryLookedUpMeanwhile();

private:
    [[nodiscard]] QString data(const QString& relative = {}) const { return data_.path(relative); }

    // data_ is the real folder the events point into, and work_ owns the fake service, the context
    // and the dialogs.
    DataFolder data_;
    WorkFixture work_;
    // These pointers borrow from work_; init sets them after setUp, and they are valid until
    // tearDown.
    FakeService* service_ = nullptr;
    TestWorkContext* context_ = nullptr;
    ScriptedDialogs* dialogs_ = nullptr;
};

void TestFileEventHandler::init()
{
    QVERIFY(data_.isValid());
    // repo belongs to acme and ignores *.log.
    QVERIFY(data_.makeRepo(QStringLiteral("repo"), QStringLiteral("acme"), "*.log\n"));
    QVERIFY(data_.write(QStringLiteral("repo/docs/plan.txt")));
    QVERIFY(data_.write(QStringLiteral("repo/docs/.gitignore"), "*.txt\n")); // not the repository's own
    // other belongs to a second organisation, acme2, and is used for the foreign hook message.
    QVERIFY(data_.makeRepo(QStringLiteral("other"), QStringLiteral("acme2")));
    QVERIFY(data_.makeRepo(QStringLiteral("sync"), QStringLiteral("acme")));
    // The .stfolder marks sync as kept by another synchronisation tool.
    QVERIFY(data_.mkdir(QStringLiteral("sync/.stfolder")));
    // group/proj is a repository nested below a plain folder and ignores *.tmp; loose.txt lies in
    // no repository.
    QVERIFY(data_.makeRepo(QStringLiteral("group/proj"), QStringLiteral("acme"), "*.tmp\n"));
    QVERIFY(data_.mkdir(QStringLiteral("group/proj/src")));
    QVERIFY(data_.write(QStringLiteral("loose.txt")));

    QVERIFY(work_.setUp());
    service_ = work_.service.get();
    context_ = work_.context.get();
    dialogs_ = work_.dialogs.get();
    // Default replies answer every check and report, so only tests that need another answer queue
    // one.
    service_->setDefault(QStringLiteral("checkFileEngagement"), FakeReply::text(QStringLiteral("NOTENGAGED")));
    service_->setDefault(QStringLiteral("setUserEngagement"), FakeReply::text(QStringLiteral("OK")));

    context_->sessionValues.sessionId = QStringLiteral("s1");
    context_->sessionValues.versionText = QStringLiteral(" 1.2.3.4\r\n");
    // Tree and list start at the data folder, so any move made by the handler shows in them.
    context_->tree = data();
    context_->list = data();

}

void TestFileEventHandler::cleanup()
{
    work_.tearDown();
}

void TestFileEventHandler::events_data()
{
    QTest::addColumn<QString>("path"); // below the data folder
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("endpoints");
    QTest::addColumn<QString>("repository"); // of the report; empty: no report
    QTest::addColumn<QString>("eventLine");
    QTest::addColumn<QString>("modified"); // the folder marked, below the data folder
    // "" in the tree column means the data folder itself; "-" means no select request was made at
    // all.
    QTest::addColumn<QString>("tree");     // the folder the tree shows afterwards; "-": not moved
    QTest::addColumn<QString>("caption");  // the current-folder label, "${DATA}" for the data folder

    const QStringList none;
    const QStringList checkOnly{QStringLiteral("checkFileEngagement")};
    const QStringList reported{QStringLiteral("checkFileEngagement"), QStringLiteral("setUserEngagement")};
    // Git's own files are neither questioned nor reported, and the tree stays where it was.
    QTest::newRow("inside .git") << "repo/.git/index" << int(detModified) << none << "" << "" << "" << "-" << "";
    QTest::newRow("a file in a sub-folder")
        << "repo/docs/plan.txt" << int(detModified) << reported << "repo" << "MODIFIED docs/plan.txt" << "repo/"
        << "repo/docs/" << "${DATA}repo/docs/";
    QTest::newRow("a file at the top of the repository")
        << "repo/readme.txt" << int(detAdded) << reported << "repo" << "ADDED readme.txt" << "repo/" << "repo/"
        << "*${DATA}repo/";
    // An ignored file is still checked for engagement and the tree moves to the repository, but
    // nothing is reported or marked.
    QTest::newRow("ignored by the repository's .gitignore")
        << "repo/debug.log" << int(detAdded) << checkOnly << "" << "" << "" << "repo/" << "";
    // The repository's top .gitignore counts as ignored, unlike the one in docs/, which the next
    // row reports.
    QTest::newRow("the repository's .gitignore") << "repo/.gitignore" << int(detModified) << checkOnly << "" << ""
                                                 << "" << "repo/" << "";
    QTest::newRow("a .gitignore in a sub-folder")
        << "repo/docs/.gitignore" << int(detRemoved) << reported << "repo" << "REMOVED docs/.gitignore" << "repo/"
        << "repo/docs/" << "${DATA}repo/docs/";
    // .github at the top of a repository is checked only, never reported.
    QTest::newRow(".github at the top") << "repo/.github/workflows/ci.yml" << int(detAdded) << checkOnly << "" << ""
                                        << "" << "repo/" << "";
    // Only the exact lowercase .git is skipped; .GIT is an ordinary folder.
    QTest::newRow("a .git folder in capitals is not Git's")
        << "repo/.GIT/x" << int(detModified) << reported << "repo" << "MODIFIED .GIT/x" << "repo/" << "repo/"
        << "*${DATA}repo/";
    // The file is still checked and the tree moves to sync/, but the event is not reported.
    QTest::newRow("kept by another synchronisation tool")
        << "sync/a.txt" << int(detModified) << checkOnly << "" << "" << "" << "sync/" << "";
    // Outside any repository the tree shows the data folder.
    QTest::newRow("in no repository") << "loose.txt" << int(detModified) << checkOnly << "" << "" << "" << "" << "";
    // The nested repository's own *.tmp rule applies to a file two folders down.
    QTest::newRow("a nested repository's own ignore file")
        << "group/proj/src/a.tmp" << int(detAdded) << checkOnly << "" << "" << "" << "group/proj/src/" << "";
    // The report uses the nested repository's folder name, proj, and a path relative to
    // group/proj/.
    QTest::newRow("a nested repository")
        << "group/proj/src/b.txt" << int(detAdded) << reported << "proj" << "ADDED src/b.txt" << "group/proj/"
        << "group/proj/src/" << "${DATA}group/proj/src/";
    // The folder went with the file: the tree takes the nearest folder above, the event still counts.
    QTest::newRow("removed with its folder")
        << "repo/gone/deeper/x.txt" << int(detRemoved) << reported << "repo" << "REMOVED gone/deeper/x.txt"
        << "repo/" << "repo/" << "*${DATA}repo/";
    QTest::newRow("blanks around a name are part of it")
        << "repo/docs/ spaced .txt " << int(detAdded) << reported << "repo" << "ADDED docs/ spaced .txt " << "repo/"
        << "repo/docs/" << "${DATA}repo/docs/";
}

void TestFileEventHandler::events()
{
    QFETCH(QString, path);
    QFETCH(int, type);
    QFETCH(QStringList, endpoints);
    QFETCH(QString, repository);
    QFETCH(QString, eventLine);
    QFETCH(QString, modified);
    QFETCH(QString, tree);
    QFETCH(QString, caption);

    // A handler is built for each event over the shared context, so nothing it stores carries over
    // between calls.
    FileEventHandler(*context_).handle(data(path), TDirectoryEventType(type));

    QCOMPARE(endpointsOf(service_->requests()), endpoints);
    if (repository.isEmpty()) {
        QVERIFY2(context_->logLines.isEmpty(), qPrintable(context_->logLines.join(QLatin1Char('\n'))));
        QVERIFY(context_->repoEvents.isEmpty());
        QCOMPARE(context_->refreshes, 0);
    } else {
        // The report is the last request; the engagement check comes before it.
        const QJsonObject report = QJsonDocument::fromJson(service_->lastRequest().body).object();
        QCOMPARE(report.value(QStringLiteral("reposname")).toString(), repository);
        QCOMPARE(report.value(QStringLiteral("engagement_type")).toString(), eventLine);
        // section(' ', 1) keeps everything after the first blank, so "ADDED docs/ spaced .txt "
        // gives "docs/ spaced .txt ", inner and trailing blanks included.
        QCOMPARE(report.value(QStringLiteral("filepath")).toString(), eventLine.section(QLatin1Char(' '), 1));
        QCOMPARE(context_->logLines,
                 QStringList({stamp, QStringLiteral("In Repos: ") + repository + QLatin1Char(' ') + eventLine}));
        QCOMPARE(context_->repoEvents, (QList<QPair<QString, QString>>{{repository, eventLine}}));
        // The list follows the one file; neither it nor the tree is read again.
        QCOMPARE(context_->refreshes, 0);
    }
    // Only a reported event marks its repository as modified.
    QCOMPARE(context_->modifiedRepos, modified.isEmpty() ? QStringList() : QStringList{data(modified)});
    if (tree == QLatin1String("-")) {
        QVERIFY(context_->selectRequests.isEmpty());
    } else {
        QCOMPARE(context_->tree, data(tree));
        QCOMPARE(context_->list, data(tree));
    }
    // The expected caption is written with ${DATA}, which is replaced by the real data folder
    // path.
    QCOMPARE(context_->caption, QString(caption).replace(QLatin1String("${DATA}"), data()));
    // Set once, straight to what it shows afterwards: each change of its text lays the window out.
    QCOMPARE(context_->captionSets, repository.isEmpty() ? 0 : 1);
    QVERIFY(dialogs_->calls().isEmpty());
    // The repository and its hook are read once for the event.
    QCOMPARE(context_->repoLookups, tree == QLatin1String("-") ? 0 : 1);
    // The hook may be looked up once or not at all (for .git paths), never more often.
    QVERIFY2(context_->hookChecks <= 1, qPrintable(QString::number(context_->hookChecks)));
    // Every request that was sent must have matched a reply the test set up.
    VERIFY_NO_UNEXPECTED_REQUESTS(*service_);
}

void TestFileEventHandler::reportBody()
{
    context_->sessionValues.pbToken.clear(); // before a login
    FileEventHandler(*context_).handle(data(QStringLiteral("repo/docs/plan.txt")), detModified);
    // The bytes are compared exactly, so the key order and the empty lat and long count as well.
    QCOMPARE(service_->lastRequest().body,
             QByteArray(R"({"orgname":"acme","reposname":"repo","username":"u","filepath":"docs/plan.txt",)"
                        R"("engagement_type":"MODIFIED docs/plan.txt","sessionid":"s1","lat":"","long":"","version":"1.2.3.4"})"));
    QVERIFY(!service_->lastRequest().hasHeader("Authorization")); // before a login
    // The engagement check is a separate body with its own key order and fewer fields.
    QCOMPARE(service_->requests().first().body,
             QByteArray(R"({"orgname":"acme","username":"u","reposname":"repo","filepath":"docs/plan.txt"})"));

    // After a login and a position from the web application.
    context_->sessionValues.pbToken = QStringLiteral("t1");
    // The position strings are copied into the report as given.
    context_->sessionValues.latitude = QStringLiteral("52.5");
    context_->sessionValues.longitude = QStringLiteral("-13.4");
    FileEventHandler(*context_).handle(data(QStringLiteral("repo/readme.txt")), detRemoved);
    const RecordedRequest report = service_->lastRequest();
    QCOMPARE(report.body,
             QByteArray(R"({"orgname":"acme","reposname":"repo","username":"u","filepath":"readme.txt",)"
                        R"("engagement_type":"REMOVED readme.txt","sessionid":"s1","lat":"52.5","long":"-13.4","version":"1.2.3.4"})"));
    // Once logged in, the token travels in the Authorization header.
    QCOMPARE(report.authorization(), QStringLiteral("t1"));
}

void TestFileEventHandler::anotherMemberIsEngaged()
{
    service_->enqueue(QStringLiteral("checkFileEngagement"),
                      FakeReply::text(QStringLiteral("By=bob\nFilepath=docs/plan.txt\nHow=editing")));
    FileEventHandler(*context_).handle(data(QStringLiteral("repo/docs/plan.txt")), detModified);
    // First the service's engagement text is shown, then a second warning to talk to the other
    // member.
    QCOMPARE(dialogs_->messages(),
             QStringList({QStringLiteral("The file docs/plan.txt is in use by bob (editing). Please agree with them "
                                         "before you change it."),
                          QStringLiteral("Another member is working on the file you just changed. Please talk to "
                                         "them, so that your changes do not clash.")}));
    // The member has changed the file already: it is still reported.
    QCOMPARE(service_->requestCount(QStringLiteral("setUserEngagement")), 1);
    QCOMPARE(context_->repoEvents.size(), 1);
}

void TestFileEventHandler::serviceUnreachableWarnsNobody()
{
    // A closed port: every request fails at once, and the service client logs it.
    context_->settingsValues.systemApiUrl = QStringLiteral("http://127.0.0.1:1/v1/api/");
    FileEventHandler(*context_).handle(data(QStringLiteral("repo/docs/plan.txt")), detModified);
    // The failing requests are not shown to the member, yet the event is logged and the repository
    // is marked.
    QVERIFY(dialogs_->calls().isEmpty());
    QCOMPARE(context_->logLines, QStringList({stamp, QStringLiteral("In Repos: repo MODIFIED docs/plan.txt")}));
    QCOMPARE(context_->repoEvents.size(), 1);
    QCOMPARE(context_->modifiedRepos, QStringList{data(QStringLiteral("repo/"))});
}

// A stopped watcher drops the event before any request, tree move or log line.
void TestFileEventHandler::nothingWhileTheWatcherIsStopped()
{
    context_->stopped = true;
    FileEventHandler(*context_).handle(data(QStringLiteral("repo/docs/plan.txt")), detModified);
    QCOMPARE(service_->requestCount(), 0);
    QVERIFY(context_->selectRequests.isEmpty());
    QVERIFY(context_->logLines.isEmpty());
}

void TestFileEventHandler::anotherOrganisationsHookTellsEachTime()
{
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg018b")));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg018b")));
    // The message about the other organisation's hook comes with each event, not only once, and
    // nothing is sent to the service.
    FileEventHandler(*context_).handle(data(QStringLiteral("other/x.txt")), detAdded);
    FileEventHandler(*context_).handle(data(QStringLiteral("other/y.txt")), detAdded);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages().size(), 2);
    QCOMPARE(service_->requestCount(), 0);
    QCOMPARE(context_->tree, data(QStringLiteral("other/")));
    QVERIFY(context_->logLines.isEmpty());

    // A file in no repository afterwards is asked about, without a word of that other hook.
    FileEventHandler(*context_).handle(data(QStringLiteral("loose.txt")), detModified);
    QCOMPARE(dialogs_->messages().size(), 2);
    QCOMPARE(endpointsOf(service_->requests()), QStringList{"checkFileEngagement"});
}

void TestFileEventHandler::namesWithQuotesAndBackslashes()
{
    // Quotes and backslashes in the member and file names must be escaped so every body still
    // parses as JSON.
    context_->identityText = QStringLiteral("u\"\\");
    const QString name = QStringLiteral("a\"b\\c.txt");
    FileEventHandler(*context_).handle(data(QStringLiteral("repo/") + name), detAdded);
    QCOMPARE(service_->requestCount(), 2);
    for (const RecordedRequest& request : service_->requests()) {
        QJsonParseError error{};
        const QJsonObject body = QJsonDocument::fromJson(request.body, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(body.value(QStringLiteral("filepath")).toString(), name);
        QCOMPARE(body.value(QStringLiteral("username")).toString(), QStringLiteral("u\"\\"));
    }
    const QJsonObject report = QJsonDocument::fromJson(service_->lastRequest().body).object();
    QCOMPARE(report.value(QStringLiteral("engagement_type")).toString(), QStringLiteral("ADDED ") + name);
    QCOMPARE(context_->repoEvents.value(0).second, QStringLiteral("ADDED ") + name);
}

// Events handed over by the watcher inbox must wait while a message from the previous event is
// open, then run in arrival order.
void TestFileEventHandler::ordersEventsBehindAnOpenMessage()
{
    ModalDialogs modal;
    DialogsInstaller installModal(modal);
    service_->enqueue(QStringLiteral("checkFileEngagement"),
                      FakeReply::text(QStringLiteral("By=bob\nFilepath=one.txt\nHow=editing")));
    QStringList started;
    // The inbox calls this on the main thread for each item; started records the order in which
    // handling begins.
    WatcherInbox inbox([&](const WatcherInbox::Item& item) {
        started.append(item.path);
        FileEventHandler(*context_).handle(item.path, item.type);
    });
    // Deliveries come through this callback, which the tests call from other threads, as the
    // watcher would.
    const TDirectoryEventCallback deliver = inbox.eventCallback(inbox.open());
    const QStringList paths{data(QStringLiteral("repo/one.txt")), data(QStringLiteral("repo/docs/two.txt")),
                            data(QStringLiteral("repo/three.txt"))};

    int requestsWhileOpen = -1;
    int requestsAtOpen = -1;
    modal.whileOpen = [&](const QString& text) {
        if (!text.contains(QLatin1String("in use by bob")))
            return;
        requestsAtOpen = service_->requestCount();
        // The watcher delivers the next two while the first event's message is open.
        std::thread([&] {
            deliver(paths[1], detAdded);
            deliver(paths[2], detModified);
        }).join();
        runQueuedEvents();
        requestsWhileOpen = service_->requestCount();
        // While the first message is open, only the first event has started.
        QCOMPARE(started, QStringList{paths[0]});
    };
    // The first event is delivered from another thread; its engagement reply opens the message.
    std::thread([&] { deliver(paths[0], detModified); }).join();

    // The later events run through the event loop after the message closes, so the test waits for
    // them with QTRY.
    QTRY_COMPARE(started, paths);
    QTRY_COMPARE(service_->requestCount(), 6);
    // When the message opens, only the check has been sent; the report follows after the message
    // closes, and nothing new is sent while it is open.
    QCOMPARE(requestsAtOpen, 1);
    QCOMPARE(requestsWhileOpen, 1);
    QCOMPARE(modal.shown.size(), 2); // "msg069", then "msg025"
    QCOMPARE(endpointsOf(service_->requests()),
             QStringList({"checkFileEngagement", "setUserEngagement", "checkFileEngagement", "setUserEngagement",
                          "checkFileEngagement", "setUserEngagement"}));
    QCOMPARE(context_->repoEvents, (QList<QPair<QString, QString>>{{"repo", "MODIFIED one.txt"},
                                                                   {"repo", "ADDED docs/two.txt"},
                                                                   {"repo", "MODIFIED three.txt"}}));
}

void TestFileEventHandler::anotherRepositoryLookedUpMeanwhile()
{
    // While the engagement message is open, the member acts in a repository of another
    // organisation (its hook is looked up then): the event is still its own repository's.
    ModalDialogs modal;
    DialogsInstaller installModal(modal);
    service_->enqueue(QStringLiteral("checkFileEngagement"),
                      FakeReply::text(QStringLiteral("By=bob\nFilepath=docs/plan.txt\nHow=editing")));
    // The lookup runs while the message is open; the report must still name repo, not other.
    modal.whileOpen = [&](const QString&) { (void)context_->findRepoOfPath(data(QStringLiteral("other/x.txt"))); };

    FileEventHandler(*context_).handle(data(QStringLiteral("repo/docs/plan.txt")), detModified);

    QCOMPARE(modal.shown.size(), 2);
    QCOMPARE(endpointsOf(service_->requests()), QStringList({"checkFileEngagement", "setUserEngagement"}));
    const QJsonObject report = QJsonDocument::fromJson(service_->lastRequest().body).object();
    QCOMPARE(report.value(QStringLiteral("reposname")).toString(), QStringLiteral("repo"));
    QCOMPARE(context_->repoEvents, (QList<QPair<QString, QString>>{{"repo", "MODIFIED docs/plan.txt"}}));
}

// Only a core event loop is needed for queued delivery and the network fake.
QTEST_GUILESS_MAIN(TestFileEventHandler)
#include "tst_fileeventhandler.moc"
