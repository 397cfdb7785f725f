// The change handler, the engagement checks, the pull offer and the lock commands inside the running
// main window: events from the real watcher after a login, the generation of the watcher that
// delivered an event, the lock commands from the menus, and the pull offer waiting for its pull.
#include "core/window/BottomBar.h"
#include "core/window/MainActions.h"
#include "core/MainThreadGate.h"
#include "core/window/TForm1.h"
#include "core/Translations.h"
#include "git/BatchRun.h"
#include "git/GitContext.h"
#include "git/window/GitRuns.h"
#include "git/window/LogPage.h"
#include "git/RepoEvents.h"
#include "git/Scripts.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowSystemInput.h"
#include "watcher/WatcherFactory.h"
#include "workfolder/EngagementChecks.h"
#include "workfolder/FileListModel.h"
#include "workfolder/window/PaintPacer.h"
#include "workfolder/WorkContext.h"
#include "workfolder/window/WorkPage.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <atomic>
#include <thread>

namespace {

const QByteArray okReply = "success=TRUE\r\npbtoken=t1\r\nipaddress=1.2.3.4\r\nsessionid=s1\r\nusermagic=m1\r\n"
                           "username=u\r\nfullname=U Ser\r\ncredits=10\r\n";

// A watcher the test drives: it keeps the callback of every watcher the window built.
class FakeWatcher final : public IDirectoryWatcher {
public:
    explicit FakeWatcher(QString directory) : directory_(std::move(directory)) {}
    void Start() override {}
    QString GetDirectory() const override { return directory_; }
    bool GetRecursive() const override { return true; }

private:
    QString directory_;
};

class FakeBuilder final : public IDirectoryWatcherBuilder {
public:
    explicit FakeBuilder(QList<TDirectoryEventCallback>& built) : built_(built) {}
    IDirectoryWatcherBuilder& WatchDirectory(const QString& d) override { directory_ = d; return *this; }
    IDirectoryWatcherBuilder& Recursively(bool) override { return *this; }
    IDirectoryWatcherBuilder& OnChangeTrigger(TDirectoryEventCallback c) override { callback_ = c; return *this; }
    IDirectoryWatcherBuilder& OnOverflow(TDirectoryOverflowCallback) override { return *this; }
    IDirectoryWatcherBuilder& OnUnwatchedFolders(TDirectoryUnwatchedCallback) override { return *this; }
    IDirectoryWatcherBuilder& SkipFoldersNamed(const QStringList&) override { return *this; }
    IDirectoryWatcherPtr Build() override
    {
        built_.append(callback_);
        return std::make_shared<FakeWatcher>(directory_);
    }

private:
    QList<TDirectoryEventCallback>& built_;
    QString directory_;
    TDirectoryEventCallback callback_;
};

QString engagementOf(const RecordedRequest& request)
{
    return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("engagement_type")).toString();
}

QStringList engagements(const FakeService& service)
{
    QStringList types;
    for (const RecordedRequest& request : service.requests(QStringLiteral("setUserEngagement")))
        types.append(engagementOf(request));
    return types;
}

bool writeFile(const QString& path, const QByteArray& content, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    return file.open(mode) && file.write(content) == content.size();
}

} // namespace

class TestChangeHandler : public QObject, public WindowTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void filesChangedAfterLogin();
    void eventsOfAReleasedWatcherAreDropped();
    void burstInOneFolderReadsItOnce();
    void changedFileUpdatesItsRow();
    void logLinesOfABurstGoInWithItsDrawing();
    void clickDuringABacklogIsHandledBeforeItsEnd();
    void engagementChecksOfTheWindow();
    void lockCommandsFromTheMenus();
    void pullOfferWaitsForThePull();
    void pullOfferAnswers();

private:
    [[nodiscard]] QString data(const QString& relative = {}) const { return fixture_->data(relative); }
    [[nodiscard]] TForm1* start();
    // Started with watchers the test drives: the callback of each one the window builds lands in `built`.
    [[nodiscard]] TForm1* startWithTestWatcher(QList<TDirectoryEventCallback>& built)
    {
        installDirectoryWatcherFactory([&built] { return std::make_shared<FakeBuilder>(built); });
        return start();
    }
    [[nodiscard]] QStringList logLines(const TForm1& form) const
    {
        return form.logPage().MemoLog->toPlainText().split(QLatin1Char('\n'));
    }
};

void TestChangeHandler::init()
{
    WindowOptions options;
    options.shippedEnglish = false;
    options.ini = QStringLiteral("[System]\nCountRepo=0\nHelpSite=http://127.0.0.1:1/help/\n");
    options.install.extraFiles.insert(QStringLiteral("gPull.sh"), "echo pulled \"$1\"\n");
    QVERIFY(makeFixture(options));
    TempInstall& install = *install_;
    QVERIFY(install.writeDataFile(QStringLiteral("repo/.git/hooks/pre-push"),
                                  "#!/bin/sh\ncurl https://x/handlePrePush/acme/repo/u/\n"));
    QVERIFY(install.writeDataFile(QStringLiteral("repo/.git/config"), "[remote \"origin\"]\n\turl = x/repo.git\n"));
    QVERIFY(install.writeDataFile(QStringLiteral("repo/.gitignore"), "*.log\n"));
    for (const char* name : {"a.txt", "my notes.txt", "b.txt"})
        QVERIFY(install.writeDataFile(QStringLiteral("repo/docs/") + QString::fromUtf8(name), "x"));

    api_->setDefault(QStringLiteral("silentLogin"), FakeReply::bytes(okReply));
    api_->setDefault(QStringLiteral("getUserMemberships"), FakeReply::text(QStringLiteral("Team A:17")));
    api_->setDefault(QStringLiteral("unintg"), FakeReply::text(QStringLiteral("OK")));
    api_->setDefault(QStringLiteral("checkFileEngagement"), FakeReply::text(QStringLiteral("NOTENGAGED")));
    api_->setDefault(QStringLiteral("setUserEngagement"), FakeReply::text(QStringLiteral("OK")));
}

void TestChangeHandler::cleanup()
{
    dropFixture();
    installDirectoryWatcherFactory({});
}

TForm1* TestChangeHandler::start()
{
    return fixture_->startShown();
}

void TestChangeHandler::filesChangedAfterLogin()
{
    auto form = start();
    QVERIFY(form);
    QCOMPARE(form->session().orgName, QStringLiteral("acme"));
    form->bottomBar().usernameEdit->setText(QStringLiteral("u"));
    form->bottomBar().passwordEdit->setText(QStringLiteral("pw"));
    QTest::mouseClick(form->bottomBar().ButtonStartStop, Qt::LeftButton);
    QVERIFY(form->loggedIn());
    VERIFY_NO_UNEXPECTED_REQUESTS(*api_);
    api_->clearRequests();

    // Each change is waited for before the next, so the watcher cannot fold two into one. The file
    // is moved in whole, so that its arrival is one addition and nothing else.
    const QString file = data(QStringLiteral("repo/docs/new file.txt"));
    QVERIFY(writeFile(fixture_->install().root() + QStringLiteral("new file.txt"), "one"));
    QVERIFY(QFile::rename(fixture_->install().root() + QStringLiteral("new file.txt"), file));
    QTRY_COMPARE(engagements(*api_), QStringList{"ADDED docs/new file.txt"});
    QVERIFY(writeFile(file, "two", QIODevice::Append));
    QTRY_COMPARE(engagements(*api_), QStringList({"ADDED docs/new file.txt", "MODIFIED docs/new file.txt"}));
    QVERIFY(writeFile(fixture_->install().root() + QStringLiteral("debug.log"), "ignored"));
    QVERIFY(QFile::rename(fixture_->install().root() + QStringLiteral("debug.log"), data(QStringLiteral("repo/debug.log"))));
    QVERIFY(QFile::remove(file));
    QTRY_COMPARE(engagements(*api_),
                 QStringList({"ADDED docs/new file.txt", "MODIFIED docs/new file.txt", "REMOVED docs/new file.txt"}));
    // The ignored file was asked about, between the modification and the removal, and not reported.
    QTRY_COMPARE(api_->requestCount(), 7);

    const QList<RecordedRequest> requests = api_->requests();
    const QStringList checked{"docs/new file.txt", "docs/new file.txt", "debug.log", "docs/new file.txt"};
    int check = 0;
    for (int i = 0; i < requests.size(); ++i) {
        const RecordedRequest& request = requests.at(i);
        QCOMPARE(request.authorization(), QStringLiteral("t1"));
        if (request.endpoint == QLatin1String("setUserEngagement")) {
            QCOMPARE(requests.at(i - 1).endpoint, QStringLiteral("checkFileEngagement"));
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            QCOMPARE(body.value(QStringLiteral("sessionid")).toString(), QStringLiteral("s1"));
            QCOMPARE(body.value(QStringLiteral("username")).toString(), QStringLiteral("u"));
            QCOMPARE(body.value(QStringLiteral("orgname")).toString(), QStringLiteral("acme"));
            QCOMPARE(body.value(QStringLiteral("version")).toString(), form->session().versionText.trimmed());
            continue;
        }
        QCOMPARE(request.endpoint, QStringLiteral("checkFileEngagement"));
        QCOMPARE(QJsonDocument::fromJson(request.body).object().value(QStringLiteral("filepath")).toString(),
                 checked.value(check++));
    }
    QCOMPARE(check, checked.size());

    // The last events may have come close together, as a burst: their lines go into the log with the
    // Work page's next drawing.
    const QStringList reportedLines{"In Repos: repo ADDED docs/new file.txt", "In Repos: repo MODIFIED docs/new file.txt",
                                    "In Repos: repo REMOVED docs/new file.txt"};
    QTRY_COMPARE(logLines(*form).filter(QStringLiteral("In Repos: ")), reportedLines);
    const QStringList log = logLines(*form);
    const QStringList reported = log.filter(QStringLiteral("In Repos: "));
    QCOMPARE(log.filter(QStringLiteral("==>EVENT @")).size(), 3);
    QCOMPARE(log.at(log.indexOf(reported.first()) - 1).left(10), QStringLiteral("==>EVENT @"));
    QCOMPARE(getRepoEvents(QStringLiteral("repo")),
             QStringLiteral("ADDED docs/new file.txt\r\nMODIFIED docs/new file.txt\r\nREMOVED docs/new file.txt\r\n"));
    QVERIFY(form->session().isRepoModified(data(QStringLiteral("repo/"))));
    // The Work page shows the folder of the last change; the label names it without the mark.
    QCOMPARE(form->workPage().treeFolder(), data(QStringLiteral("repo/docs/")));
    QCOMPARE(form->workPage().listFolder(), data(QStringLiteral("repo/docs/")));
    QCOMPARE(form->currFolder->text(), data(QStringLiteral("repo/docs/")));
    QVERIFY(dialogs_->calls().isEmpty());
    VERIFY_NO_UNEXPECTED_REQUESTS(*api_);
}

void TestChangeHandler::eventsOfAReleasedWatcherAreDropped()
{
    QList<TDirectoryEventCallback> built;
    auto form = startWithTestWatcher(built);
    QVERIFY(form);
    QCOMPARE(built.size(), 1);
    const QString plan = data(QStringLiteral("repo/docs/a.txt"));

    // Around a batch: the released watcher's events are dropped, also after the next start.
    form->workPage().stopDirectoryWatcher();
    std::thread([&] { built[0](plan, detModified); }).join();
    form->workPage().startDirectoryWatcher();
    QCOMPARE(built.size(), 2);
    std::thread([&] { built[0](plan, detRemoved); }).join();
    // The new watcher's event comes after them: once it is handled, they would have been.
    std::thread([&] { built[1](plan, detAdded); }).join();
    QTRY_COMPARE(api_->requestCount(QStringLiteral("setUserEngagement")), 1);
    QCOMPARE(engagements(*api_), QStringList{"ADDED docs/a.txt"});
    QCOMPARE(api_->requestCount(), 2);
    QCOMPARE(logLines(*form).filter(QStringLiteral("In Repos: ")), QStringList{"In Repos: repo ADDED docs/a.txt"});
}

void TestChangeHandler::burstInOneFolderReadsItOnce()
{
    QList<TDirectoryEventCallback> built;
    auto form = startWithTestWatcher(built);
    QVERIFY(form);
    // The window's first activation selects the tree's folder again, which reads the list: a member's
    // window has long had it before a burst, so it comes and goes first here too (the gate runs its
    // pieces in order: once the sentinel ran, so did the activation's).
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    bool activationHandled = false;
    MainThreadGate::run([&activationHandled] { activationHandled = true; });
    QTRY_VERIFY(activationHandled);
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("repo/"))));
    QSignalSpy reads(form->workPage().fileListModel, &FileListModel::folderRead);
    QStringList added;
    for (int i = 0; i < 30; ++i) {
        added << QStringLiteral("new %1.txt").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(install_->writeDataFile(QStringLiteral("repo/docs/") + added.last(), "x"));
    }
    std::thread([&] {
        for (const QString& name : added)
            built[0](data(QStringLiteral("repo/docs/")) + name, detAdded);
    }).join();
    QTRY_COMPARE(api_->requestCount(QStringLiteral("setUserEngagement")), int(added.size()));

    // The tree moved to the folder once, which read it; the rest of the burst did not.
    QCOMPARE(reads.count(), 1);
    QCOMPARE(reads.first().first().toString(), data(QStringLiteral("repo/docs/")));
    QCOMPARE(form->workPage().listFolder(), data(QStringLiteral("repo/docs/")));
    // During the burst the list's rows change as it is drawn, at a steady pace: the last ones come
    // with the drawing after it.
    QTRY_COMPARE(WindowFixture::listed(*form), QStringList({"a.txt", "b.txt", "my notes.txt"}) + added);
    QCOMPARE(reads.count(), 1);
}

void TestChangeHandler::changedFileUpdatesItsRow()
{
    QList<TDirectoryEventCallback> built;
    auto form = startWithTestWatcher(built);
    QVERIFY(form);
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("repo/docs/"))));
    WindowFixture::selectFiles(*form, {"b.txt"});
    QSignalSpy reads(form->workPage().fileListModel, &FileListModel::folderRead);
    const auto sizeOf = [&](const QString& name) {
        return form->workPage().fileListModel->data(form->workPage().fileListModel->index(form->workPage().fileListModel->rowOf(name), 0), FileListModel::SizeRole);
    };

    QVERIFY(install_->writeDataFile(QStringLiteral("repo/docs/a.txt"), "a longer text"));
    std::thread([&] { built[0](data(QStringLiteral("repo/docs/a.txt")), detModified); }).join();
    QTRY_COMPARE(sizeOf(QStringLiteral("a.txt")), QVariant(qint64(13)));
    QVERIFY(QFile::remove(data(QStringLiteral("repo/docs/my notes.txt"))));
    std::thread([&] { built[0](data(QStringLiteral("repo/docs/my notes.txt")), detRemoved); }).join();
    QTRY_COMPARE(WindowFixture::listed(*form), QStringList({"a.txt", "b.txt"}));

    QCOMPARE(reads.count(), 0);
    QCOMPARE(form->workPage().selectedFileNames(), QStringList{"b.txt"});
    QCOMPARE(engagements(*api_), QStringList({"MODIFIED docs/a.txt", "REMOVED docs/my notes.txt"}));
}

void TestChangeHandler::logLinesOfABurstGoInWithItsDrawing()
{
    QList<TDirectoryEventCallback> built;
    auto form = startWithTestWatcher(built);
    QVERIFY(form);
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("repo/docs/"))));
    // The member looks at the log meanwhile.
    form->PageControl1->setCurrentWidget(&form->logPage());
    form->logPage().MemoLog->clear();
    form->logLine(QStringLiteral("before the burst"));
    QStringList reports;
    // The window's steady clock stands still: each event after the first comes within the drawing
    // interval, however long this machine takes over one.
    fixture_->clock().steady = 0;
    // Events one right after another, as a burst brings them, until the Work page's drawing is held
    // back; the report line of the last one.
    const auto burst = [&]() -> QString {
        for (int i = 0; i < 20; ++i) {
            const QString name = QStringLiteral("new \"%1\" ü.txt").arg(reports.size());
            if (!install_->writeDataFile(QStringLiteral("repo/docs/") + name, "x"))
                return {};
            form->workPage().OnDirectoryChange(data(QStringLiteral("repo/docs/")) + name, detAdded);
            reports.append(QStringLiteral("In Repos: repo ADDED docs/") + name);
            if (form->workPage().eventPaints->holding())
                return reports.last();
        }
        return {};
    };

    const QString held = burst();
    QVERIFY(!held.isEmpty());
    QVERIFY(!logLines(*form).contains(held));
    // A script's output logged meanwhile comes after the lines that waited.
    form->logLarge(QStringLiteral("output of a script\r\nits last line"));
    QStringList lines = logLines(*form);
    QCOMPARE(lines.mid(lines.size() - 3), QStringList({held, "output of a script", "its last line"}));

    // Cleared while lines wait: they go with the rest of the log, and come back with it.
    const QString heldAgain = burst();
    QVERIFY(!heldAgain.isEmpty());
    QVERIFY(!logLines(*form).contains(heldAgain));
    form->logPage().clrLogBtn->click();
    QTRY_VERIFY(!form->workPage().eventPaints->holding());
    QVERIFY(logLines(*form).filter(QStringLiteral("In Repos: ")).isEmpty());
    QTest::mouseRelease(form->logPage().clrLogBtn, Qt::RightButton);
    lines = logLines(*form);
    QCOMPARE(lines.filter(QStringLiteral("In Repos: ")), reports);
    QVERIFY(lines.indexOf(QStringLiteral("before the burst")) < lines.indexOf(reports.first()));
    QVERIFY(lines.indexOf(QStringLiteral("its last line")) < lines.indexOf(reports.at(reports.indexOf(held) + 1)));
    // Each report follows its event's time stamp.
    for (const QString& report : std::as_const(reports))
        QVERIFY(lines.at(lines.indexOf(report) - 1).startsWith(QStringLiteral("==>EVENT @")));
    QCOMPARE(engagements(*api_).size(), reports.size());
}

void TestChangeHandler::clickDuringABacklogIsHandledBeforeItsEnd()
{
    QList<TDirectoryEventCallback> built;
    auto form = startWithTestWatcher(built);
    QVERIFY(form);
    fixture_->showPages();
    QTabWidget* pages = form->PageControl1;
    pages->setCurrentWidget(&form->workPage());
    const QueuedClick onLogTab = clickOn(pages->tabBar(), pages->tabBar()->tabRect(pages->indexOf(&form->logPage())).center());
    int reportsWhenClicked = -1;
    connect(pages, &QTabWidget::currentChanged, this, [&] {
        if (reportsWhenClicked < 0)
            reportsWhenClicked = api_->requestCount(QStringLiteral("setUserEngagement"));
    });

    constexpr int backlog = 200;
    const QString file = data(QStringLiteral("repo/docs/a.txt"));
    std::thread([&] {
        for (int i = 0; i < backlog; ++i)
            built[0](file, i % 2 ? detAdded : detModified);
    }).join();
    // The member clicks once the window is busy with the backlog, as the window system hands it on.
    std::atomic<bool> stop{false};
    std::thread member([&] {
        while (!stop && api_->requestCount(QStringLiteral("setUserEngagement")) < 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        queueClick(onLogTab);
    });
    const bool done = QTest::qWaitFor([&] { return api_->requestCount(QStringLiteral("setUserEngagement")) >= backlog; }, 60000);
    stop = true;
    member.join();
    QVERIFY(done);
    QTRY_VERIFY(reportsWhenClicked >= 0);
    QCOMPARE(pages->currentWidget(), &form->logPage());
    QVERIFY2(reportsWhenClicked < backlog, qPrintable(QString::number(reportsWhenClicked)));
}

void TestChangeHandler::engagementChecksOfTheWindow()
{
    auto form = start();
    QVERIFY(form);
    form->workPage().stopDirectoryWatcher(); // the test's own files are not events here
    api_->enqueue(QStringLiteral("checkFileEngagement"), FakeReply::text(QString()));
    api_->enqueue(QStringLiteral("checkFileEngagement"), FakeReply::text(QStringLiteral("NOTENGAGED")));
    QVERIFY(EngagementChecks(form->workContext()).file(data(QStringLiteral("repo/docs/a.txt"))) != Engagement::Free); // no answer is not free
    QCOMPARE(EngagementChecks(form->workContext()).file(data(QStringLiteral("repo/docs/a.txt"))), Engagement::Free);

    api_->setDefault(QStringLiteral("checkReposEngagement"), FakeReply::text(QStringLiteral("ACTION=NotEngaged")));
    const RepoLocation repo = form->repoModel().findRepoOfPath(data(QStringLiteral("repo/dummy.txt")));
    QVERIFY(EngagementChecks(form->workContext()).repositoryFree(repo.name));
    QCOMPARE(api_->lastRequest().body, QByteArray(R"({"orgname":"acme","username":"","reposname":"repo"})"));
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestChangeHandler::lockCommandsFromTheMenus()
{
    auto form = start();
    QVERIFY(form);
    form->workPage().stopDirectoryWatcher();
    api_->setDefault(QStringLiteral("addRemoveFileLocks"), FakeReply::text(QStringLiteral("OK")));
    for (QAction* action : {form->actions().putFileLock, form->actions().removeFileLock, form->actions().userPutsFolderLock, form->actions().remFolderLockByUser})
        QVERIFY2(action->isVisible(), qPrintable(action->objectName()));

    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("repo/docs/"))));
    QCOMPARE(form->workPage().listFolder(), data(QStringLiteral("repo/docs/")));
    WindowFixture::selectFiles(*form, {"a.txt", "my notes.txt"});
    dialogs_->expectMsg(TextMatch::exact(QStringLiteral("OK")));
    form->actions().putFileLock->trigger();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(api_->lastRequest().body,
             QByteArray(R"({"reposname":"repo","orgname":"acme","filepaths":"docs/a.txt|docs/my notes.txt","isadmin":false,"remove":false})"));
    QCOMPARE(logLines(*form).last(), QStringLiteral(R"(Locked: docs/a.txt,"docs/my notes.txt")"));

    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg005")), DlgButton::Yes);
    dialogs_->expectMsg(TextMatch::exact(QStringLiteral("OK")));
    form->actions().remFolderLockByUser->trigger();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(api_->lastRequest().body,
             QByteArray(R"({"reposname":"repo","orgname":"acme","filepaths":"*","isadmin":false,"remove":true})"));
    QCOMPARE(logLines(*form).last(), QStringLiteral("Unlocked folder: ") + data(QStringLiteral("repo/docs/")));
    QCOMPARE(api_->requestCount(QStringLiteral("addRemoveFileLocks")), 2);
}

void TestChangeHandler::pullOfferWaitsForThePull()
{
    auto form = start();
    QVERIFY(form);
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("repo/"))));
    QSignalSpy finished(form, &TForm1::batchFinished);
    const auto pull = [&] { form->gitRuns().RunExeBatch(scripts::pull, QString(), QStringLiteral("repo"), BatchEnd::Everyday); };
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg008a")), DlgButton::Yes)
        .caption(TextMatch::key(QStringLiteral("msg008")))
        .buttons({DlgButton::Yes, DlgButton::No, DlgButton::Cancel});

    QVERIFY(form->gitRuns().askPullIfNotPulledWith(QStringLiteral("repo"), pull));

    // Back only once the pull's completion was handled.
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(finished.size(), 1);
    QVERIFY(logLines(*form).contains(QStringLiteral("pulled ") + data(QStringLiteral("repo/"))));
    QVERIFY(!form->gitRuns().batchRunning());
    // Pulled now: the next file of the repository opens without the question.
    QVERIFY(form->gitRuns().askPullIfNotPulledWith(QStringLiteral("repo"), [] { QFAIL("no pull expected"); }));

    // A pull that its guards refuse returns at once.
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg008a")), DlgButton::Yes);
    QVERIFY(form->gitRuns().askPullIfNotPulledWith(QStringLiteral("other"), [] {}));
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(finished.size(), 1);

    // Under a synchronous wait the completion cannot come before that wait ends: no waiting then.
    {
        const MainThreadGate::Wait wait;
        dialogs_->expectBox(TextMatch::key(QStringLiteral("msg008a")), DlgButton::Yes);
        QVERIFY(form->gitRuns().askPullIfNotPulledWith(QStringLiteral("other"), pull));
        VERIFY_DIALOGS_DONE(*dialogs_);
        QVERIFY(form->gitRuns().batchRunning());
    }
    QTRY_COMPARE(finished.size(), 2);
}

void TestChangeHandler::pullOfferAnswers()
{
    auto form = start();
    QVERIFY(form);
    form->workContext().session().pulledRepos.markPulled(QStringLiteral("website"));
    int pulls = 0;
    const auto pull = [&pulls] { ++pulls; };

    // Names are whole: "web" was not pulled because "website" was.
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg008a")), DlgButton::No);
    QVERIFY(form->gitRuns().askPullIfNotPulledWith(QStringLiteral("web"), pull));
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg008a")), DlgButton::Cancel);
    QVERIFY(!form->gitRuns().askPullIfNotPulledWith(QStringLiteral("web"), pull));
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg008a")), DlgButton::Yes);
    QVERIFY(form->gitRuns().askPullIfNotPulledWith(QStringLiteral("web"), pull));
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(pulls, 1);
    QVERIFY(form->gitRuns().askPullIfNotPulledWith(QStringLiteral("website"), pull));
    QCOMPARE(dialogs_->questions().size(), 3);
}

QTEST_MAIN(TestChangeHandler)
#include "tst_changehandler.moc"
