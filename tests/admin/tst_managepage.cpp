// The Manage page in the running window after a login: its controls drive the Git-host scripts and
// the service, and the page takes no input while one of its commands runs; no script it runs has
// a secret on its command line. One test runs against the reference Git-host scripts and their
// fake host.
#include "admin/window/ManagePage.h"
#include "admin/ManagerKey.h"
#include "admin/ProjectData.h"
#include "core/window/MainActions.h"
#include "core/window/TForm1.h"
#include "core/Translations.h"
#include "git/window/LogPage.h"
#include "tests/support/FakeGitHostScripts.h"
#include "tests/support/GitFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowFixture.h"
#include "tools/window/CompanionWindows.h"
#include "tools/TcaptureFrm.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QStyle>
#include <QTimer>

#include <memory>

namespace {

// Collects the item texts in row order, so a QCOMPARE against the result checks both which
// repositories or members show and their order; an empty list gives an empty QStringList.
QStringList entries(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

// A click on the entry of the list with that text, where the member would click.
void clickEntry(QListWidget* list, const QString& text)
{
    // The match is exact and case-sensitive. A QVERIFY failure only returns from this helper: the
    // calling test keeps running, already marked failed.
    const QList<QListWidgetItem*> hits = list->findItems(text, Qt::MatchExactly);
    QVERIFY(!hits.isEmpty());
    // Clicks the centre of the item's rectangle in viewport coordinates. This goes through the
    // list's own mouse handling (current item, selection, click signals) as a member's click
    // would, which setCurrentItem would not. With duplicate texts, only the first match is
    // clicked.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(hits.constFirst()).center());
}

} // namespace

// Each private slot is one test, run between init and cleanup. The WindowTest base supplies
// install_, api_, dialogs_, fixture_, makeFixture and dropFixture. Dialogs are answered from the
// queue that dialogs_ holds, and service replies come from api_.
class TestManagePage : public QObject, public WindowTest {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listChooseAndCreate();
    void repositoryChosenByKeysOrClicks();
    void pageTakesNoInputWhileAScriptRuns();
    void everyButtonHasACaption();
    void withTheReferenceGitHost();
    void membersThroughThePage();
    void managerKeyThroughThePage();
    void tokenFieldThroughThePage();
    void noSecretOnAnyScriptsCommandLine();

private:
    [[nodiscard]] bool openManagePage(TForm1& form);
    // Made fresh in init for every test and reset in cleanup before the fixture is dropped, the
    // reverse of the order it was made in.
    std::unique_ptr<FakeGitHostScripts> scripts_;
};

void TestManagePage::init()
{
    // If the fixture cannot be built, init fails and the test function that follows is not run.
    QVERIFY(makeFixture());
    // install_ only exists once makeFixture has succeeded, so the scripts are set up after it, in
    // the install's executable directory.
    scripts_ = std::make_unique<FakeGitHostScripts>(install_->exeDir());
}

void TestManagePage::cleanup()
{
    scripts_.reset();
    dropFixture();
}

// Returns a bool instead of using QVERIFY, because QVERIFY only works in functions returning void.
// Callers wrap it in QVERIFY, and [[nodiscard]] warns if a result is dropped.
bool TestManagePage::openManagePage(TForm1& form)
{
    form.show();
    // The window must be mapped before clicks, item rectangles and focus checks have real geometry
    // to work with.
    if (!QTest::qWaitForWindowExposed(&form))
        return false;
    form.PageControl1->setCurrentWidget(&form.managePage());
    // True only if switching the page control actually showed the page and left it enabled for
    // input.
    return form.managePage().isVisible() && form.managePage().isEnabled();
}

// Lists, chooses and creates a repository with scripted output. The listing accepts quoted fields
// and CRLF line ends. The first entry shows as "shop" although the script's first field is "Shop".
void TestManagePage::listChooseAndCreate()
{
    QVERIFY(scripts_->install(QStringLiteral("listRepos.bat"),
                              "\"Shop\",42,\"git@h:ns/shop.git\",\"ns/shop\",\"ns\"\r\n\"docs\",7,\"git@h:ns/docs.git\",\"ns/docs\",\"ns\"\r\n"));
    // The creation output is unquoted with LF ends; its second field (9) and third field (the
    // clone URL) are used below.
    QVERIFY(scripts_->install(QStringLiteral("create_repos.bat"), "plans,9,git@h:ns/plans.git,https://h/ns/plans,ns\n"));
    QVERIFY(scripts_->install(QStringLiteral("add_webhook.bat"), "{\"id\":1}\n"));
    // The members come back as "zed" then "ann"; the check further down expects "ann" before
    // "zed".
    api_->setDefault(QStringLiteral("getRepoActiveUsers"), FakeReply::text(QStringLiteral("zed\nann\n")));
    api_->setDefault(QStringLiteral("checkCredits/createRepo"), FakeReply::text(QStringLiteral("ok")));
    api_->setDefault(QStringLiteral("checkUniqueOrgRepo"), FakeReply::text(QStringLiteral("OK")));
    api_->setDefault(QStringLiteral("createRepoSecret"), FakeReply::text(QStringLiteral("s3cr3t")));
    TForm1* form = fixture_->startLoggedIn();
    QVERIFY(form);
    QVERIFY(openManagePage(*form));

    // Spaces around the token are typed on purpose: the refresh leaves "tok" in the field, and
    // only "tok" reaches the script.
    QTest::keyClicks(form->managePage().gitlabApiToken1, QStringLiteral(" tok "));
    QTest::mouseClick(form->managePage().btnRefreshRepos1, Qt::LeftButton);
    QCOMPARE(entries(form->managePage().repoList1), (QStringList{QStringLiteral("shop"), QStringLiteral("docs")}));
    QCOMPARE(form->managePage().gitlabApiToken1->text(), QStringLiteral("tok"));
    // The script gets a single argument on its command line; the token travels in its environment,
    // as the next line checks.
    QCOMPARE(scripts_->runs(QStringLiteral("listRepos.bat")), (QList<QStringList>{{QStringLiteral("Gitlab")}}));
    QCOMPARE(scripts_->secrets(QStringLiteral("listRepos.bat")), (QList<QStringList>{{QStringLiteral("DUV_GITHOST_TOKEN=tok")}}));

    clickEntry(form->managePage().repoList1, QStringLiteral("docs"));
    QCOMPARE(form->managePage().memberCloneUrl1->text(), QStringLiteral("git@h:ns/docs.git"));
    QCOMPARE(entries(form->managePage().repoGroup1), (QStringList{QStringLiteral("ann"), QStringLiteral("zed")}));
    // The org name "acme" is not set here: it comes from the session the fixture logged in with.
    QCOMPARE(api_->lastRequest(QStringLiteral("getRepoActiveUsers")).body, QByteArray(R"({"orgname":"acme","reposname":"docs"})"));

    // Expectations are queued before the click because the dialogs open modally inside it and are
    // answered in order. msg128 is formatted with "Gitlab." and an empty second argument.
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg137a")), QStringLiteral("plans"));
    dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg128"), {QStringLiteral("Gitlab."), QString()})));
    QTest::mouseClick(form->managePage().btnAddRepo1, Qt::LeftButton);
    VERIFY_DIALOGS_DONE(*dialogs_);
    // The new repository is appended after the listed ones rather than sorted in, and it becomes
    // the one shown.
    QCOMPARE(entries(form->managePage().repoList1), (QStringList{QStringLiteral("shop"), QStringLiteral("docs"), QStringLiteral("plans")}));
    QCOMPARE(form->managePage().memberCloneUrl1->text(), QStringLiteral("git@h:ns/plans.git"));
    // The webhook script gets the host name, the new repository's id 9 from the creation output,
    // and the service's base URL with "GigPostPush".
    QCOMPARE(scripts_->runs(QStringLiteral("add_webhook.bat")),
             (QList<QStringList>{{QStringLiteral("Gitlab"), QStringLiteral("9"), api_->baseUrl() + QStringLiteral("GigPostPush")}}));
    QCOMPARE(scripts_->secrets(QStringLiteral("add_webhook.bat")),
             (QList<QStringList>{{QStringLiteral("DUV_GITHOST_TOKEN=tok"), QStringLiteral("DUV_WEBHOOK_SECRET=s3cr3t")}}));
    // The service call that makes the webhook secret carries its own authorization value, "tok-1".
    QCOMPARE(api_->lastRequest(QStringLiteral("createRepoSecret")).authorization(), QStringLiteral("tok-1"));
    const QString log = form->logPage().MemoLog->toPlainText();
    QVERIFY(!log.contains(QLatin1String("s3cr3t")));
    // The token "tok" is short enough to appear inside other words, so only a line ending in it is
    // checked for.
    QVERIFY(!log.contains(QLatin1String("tok\n")));
    // Every request the page made went to an endpoint this test set up.
    VERIFY_NO_UNEXPECTED_REQUESTS(*api_);
}

// Every way of choosing a repository should fetch its members once. The first members request is
// answered "ann" from the queue, and every later one "bob" from the default.
void TestManagePage::repositoryChosenByKeysOrClicks()
{
    QVERIFY(scripts_->install(QStringLiteral("listRepos.bat"),
                              "shop,42,git@h:ns/shop.git,ns/shop,ns\ndocs,7,git@h:ns/docs.git,ns/docs,ns\n"));
    api_->enqueue(QStringLiteral("getRepoActiveUsers"), FakeReply::text(QStringLiteral("ann\n")));
    api_->setDefault(QStringLiteral("getRepoActiveUsers"), FakeReply::text(QStringLiteral("bob\n")));
    TForm1* form = fixture_->startLoggedIn();
    QVERIFY(form);
    QVERIFY(openManagePage(*form));
    form->managePage().gitlabApiToken1->setText(QStringLiteral("tok"));
    QTest::mouseClick(form->managePage().btnRefreshRepos1, Qt::LeftButton);
    QCOMPARE(entries(form->managePage().repoList1), (QStringList{QStringLiteral("shop"), QStringLiteral("docs")}));
    // The repository names of all member requests so far, in order: one request for each time a
    // repository is shown.
    const auto asked = [&] {
        QStringList repos;
        for (const RecordedRequest& request : api_->requests(QStringLiteral("getRepoActiveUsers")))
            repos.append(QJsonDocument::fromJson(request.body).object().value(QStringLiteral("reposname")).toString());
        return repos;
    };

    // A click chooses a repository once; a click on it again shows it afresh.
    clickEntry(form->managePage().repoList1, QStringLiteral("shop"));
    QCOMPARE(asked(), QStringList{QStringLiteral("shop")});
    QCOMPARE(entries(form->managePage().repoGroup1), QStringList{QStringLiteral("ann")});
    // The item is already current, so a handler that ran only on a change of current row would not
    // fire. The second "shop" shows that the click itself triggers a fresh fetch.
    clickEntry(form->managePage().repoList1, QStringLiteral("shop"));
    QCOMPARE(asked(), (QStringList{QStringLiteral("shop"), QStringLiteral("shop")}));

    // The arrow key moves on to the next repository: its address and members show.
    QTest::keyClick(form->managePage().repoList1, Qt::Key_Down);
    QCOMPARE(form->managePage().repoList1->currentItem()->text(), QStringLiteral("docs"));
    // One arrow press adds exactly one request, for "docs"; a selection change and a current-item
    // change would not each fetch.
    QCOMPARE(asked(), (QStringList{QStringLiteral("shop"), QStringLiteral("shop"), QStringLiteral("docs")}));
    QCOMPARE(form->managePage().memberCloneUrl1->text(), QStringLiteral("git@h:ns/docs.git"));
    // The queue held only one reply, so "docs" gets the default "bob".
    QCOMPARE(entries(form->managePage().repoGroup1), QStringList{QStringLiteral("bob")});

    // Removing the member shown names the repository shown.
    clickEntry(form->managePage().repoGroup1, QStringLiteral("bob"));
    // The confirmation names both the member and the repository being shown. Cancel stops it, and
    // no removeRepoUser reply is set up, so any removal request would fail the last check.
    dialogs_->expectBox(TextMatch::exact(trFmt(QStringLiteral("msg141c"), {QStringLiteral("bob"), QStringLiteral("docs")})),
                        DlgButton::Cancel);
    QTest::mouseClick(form->managePage().btnRemoveGroupMember1, Qt::LeftButton);
    VERIFY_DIALOGS_DONE(*dialogs_);
    VERIFY_NO_UNEXPECTED_REQUESTS(*api_);
}

// The listing script blocks until the file "go" exists. The single-shot callback can only fire
// while the click below is still inside the listing, so it also proves the page keeps processing
// events while it waits.
void TestManagePage::pageTakesNoInputWhileAScriptRuns()
{
    const QString go = install_->root() + QStringLiteral("go");
    QVERIFY(scripts_->install(QStringLiteral("listRepos.bat"), "shop,42,git@h:ns/shop.git,x,ns\n", FakeGitHostScripts::waitFor(go)));
    TForm1* form = fixture_->startLoggedIn();
    QVERIFY(form);
    QVERIFY(openManagePage(*form));
    // An entry that exists before the listing; the end of the test expects only "shop", so a
    // listing replaces the entries rather than adding to them.
    form->managePage().addRepo({QStringLiteral("old"), {}});
    form->managePage().gitlabApiToken1->setText(QStringLiteral("tok"));

    bool checkedDuringRun = false;
    bool disabledDuringRun = false;
    QTimer::singleShot(0, form, [&] {
        checkedDuringRun = true;
        // Read inside the run, the one moment at which the page must be disabled.
        disabledDuringRun = !form->managePage().isEnabled();
        // The script may end once this callback returns; a second listing would not wait.
        QVERIFY(TempInstall::writeFile(go, "go"));
        // A second click, and a click on another command, while the first listing runs.
        QTest::mouseClick(form->managePage().btnRefreshRepos1, Qt::LeftButton);
        // Both clicks land on a disabled page. The checks below expect one listing run and no
        // creation dialog, so neither click may be queued for later.
        QTest::mouseClick(form->managePage().btnAddRepo1, Qt::LeftButton);
    });
    QTest::mouseClick(form->managePage().btnRefreshRepos1, Qt::LeftButton);

    QVERIFY(checkedDuringRun);
    QVERIFY(disabledDuringRun);
    QCOMPARE(scripts_->runs(QStringLiteral("listRepos.bat")).size(), 1);
    QVERIFY(dialogs_->questions().isEmpty()); // no creation began
    QCOMPARE(entries(form->managePage().repoList1), QStringList{QStringLiteral("shop")});
    QVERIFY(form->managePage().isEnabled());
    // The button clicked keeps the focus it had before the page was disabled.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->managePage().btnRefreshRepos1));
}

// findChildren searches the whole page recursively, so nested tool buttons count too. The failing
// button's object name is printed.
void TestManagePage::everyButtonHasACaption()
{
    TForm1* form = fixture_->startLoggedIn();
    QVERIFY(form);
    const QList<QAbstractButton*> buttons = form->managePage().findChildren<QAbstractButton*>();
    // Guards against passing with nothing checked.
    QVERIFY(!buttons.isEmpty());
    for (const QAbstractButton* button : buttons)
        QVERIFY2(!button->text().trimmed().isEmpty(), qPrintable(button->objectName()));
}

// Runs against the reference scripts with their own fixture. The per-test fixture is dropped
// first, and English is the only language, so message keys resolve to one text.
void TestManagePage::withTheReferenceGitHost()
{
    dropFixture();
    TempInstallOptions options;
    options.languages = QStringList{QStringLiteral("en")};
    GitFixture git(options);
    QVERIFY2(git.isValid(), qPrintable(git.errorString()));
    WindowFixture fixture(git.install());
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    FakeService& api = fixture.api();
    api.setDefault(QStringLiteral("getRepoActiveUsers"), FakeReply::text(QStringLiteral("Ann_Lee\n")));
    api.setDefault(QStringLiteral("checkCredits/createRepo"), FakeReply::text(QStringLiteral("ok")));
    api.setDefault(QStringLiteral("checkUniqueOrgRepo"), FakeReply::text(QStringLiteral("OK")));
    api.setDefault(QStringLiteral("createRepoSecret"), FakeReply::text(QStringLiteral("hook-secret")));
    TForm1* form = fixture.startLoggedIn();
    QVERIFY(form);
    QVERIFY(openManagePage(*form));

    form->managePage().gitlabApiToken1->setText(QStringLiteral("host-token"));
    QTest::mouseClick(form->managePage().btnRefreshRepos1, Qt::LeftButton);
    // The reference host starts with exactly the fixture's repository.
    QCOMPARE(entries(form->managePage().repoList1), QStringList{GitFixture::repoName()});
    clickEntry(form->managePage().repoList1, GitFixture::repoName());
    QCOMPARE(form->managePage().memberCloneUrl1->text(), GitFixture::cloneUrl());

    fixture.dialogs().expectInput(TextMatch::key(QStringLiteral("msg137a")), QStringLiteral("plans"));
    fixture.dialogs().expectMsg(TextMatch::key(QStringLiteral("msg128")));
    QTest::mouseClick(form->managePage().btnAddRepo1, Qt::LeftButton);
    VERIFY_DIALOGS_DONE(fixture.dialogs());
    // Creation made a bare repository under group/ in the host's root, and the URL shown is the
    // one the reference host gives for it.
    QVERIFY(QFileInfo(git.remoteRoot() + QStringLiteral("group/plans.git")).isDir());
    QCOMPARE(form->managePage().memberCloneUrl1->text(), QStringLiteral("git@githost.example:group/plans.git"));
    const QStringList hooks = GitFixture::fileLines(git.remoteRoot() + QStringLiteral(".webhooks"));
    // Each webhook line is tab-separated: the project path, the hook URL and the secret the
    // service returned.
    QCOMPARE(hooks, QStringList{QStringLiteral("group/plans\t") + api.baseUrl() + QStringLiteral("GigPostPush\thook-secret")});
    QCOMPARE(entries(form->managePage().repoList1), (QStringList{GitFixture::repoName(), QStringLiteral("plans")}));

    // Names the host has given already: it prints its failure record, also for names that are
    // parts of the word in it.
    for (const QString& taken : {QStringLiteral("l"), QStringLiteral("nu"), QStringLiteral("null")}) {
        // Each name is created on the host first, so the page's attempt is refused. "l", "nu" and
        // "null" are prefixes of one another, and each must still lead to msg124.
        QVERIFY(git.git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"),
                         git.remoteRoot() + QStringLiteral("group/") + taken + QStringLiteral(".git")})
                    .ok());
        fixture.dialogs().expectInput(TextMatch::key(QStringLiteral("msg137a")), taken);
        fixture.dialogs().expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg124"), {QStringLiteral("Gitlab")})));
        QTest::mouseClick(form->managePage().btnAddRepo1, Qt::LeftButton);
        VERIFY_DIALOGS_DONE(fixture.dialogs());
    }
    // The refused names were not added to the list.
    QCOMPARE(entries(form->managePage().repoList1), (QStringList{GitFixture::repoName(), QStringLiteral("plans")}));
    // The host's scripts got the token and the secret, but not on their command lines.
    QFile cmdlines(git.remoteRoot() + QStringLiteral(".cmdlines"));
    // The reference host records each script's command line in this file.
    QVERIFY(cmdlines.open(QIODevice::ReadOnly));
    const QByteArray seen = cmdlines.readAll();
    for (const char* script : {"/listRepos.sh", "/create_repos.sh", "/add_webhook.sh"})
        QVERIFY2(seen.contains(script), script);
    QVERIFY(!seen.contains("host-token"));
    QVERIFY(!seen.contains("hook-secret"));
    // Stops the window fixture explicitly before the local fixtures leave scope.
    fixture.stop();
}

// Covers making a member key, adding and removing a member, copying the clone URL, and the list's
// mouse shortcuts.
void TestManagePage::membersThroughThePage()
{
    const QString members = install_->exeDir() + QStringLiteral("members/");
    QVERIFY(scripts_->install(QStringLiteral("listRepos.bat"), "shop,42,git@h:ns/shop.git,x,ns\n"));
    QVERIFY(scripts_->install(QStringLiteral("genkey.bat"), "Key pair made\n",
                              "printf 'pub' >\"$1$2.pub\"\nprintf 'priv' >\"$1$2.priv\"\n"));
    QVERIFY(scripts_->install(QStringLiteral("create-deploy-key.bat"), "{\"id\":12}\n"));
    QVERIFY(scripts_->install(QStringLiteral("delete-deploy-key.bat"), "Done.\n"));
    api_->setDefault(QStringLiteral("getRepoActiveUsers"), FakeReply::text(QStringLiteral("Ann_Lee\n")));
    api_->setDefault(QStringLiteral("checkIfMemberExistsAndReturnOwner"), FakeReply::text(QStringLiteral("ns")));
    api_->setDefault(QStringLiteral("setRepoUser"), FakeReply::text(QStringLiteral("Saved")));
    api_->setDefault(QStringLiteral("removeRepoUser"), FakeReply::text(QStringLiteral("Removed")));
    TForm1* form = fixture_->startLoggedIn();
    QVERIFY(form);
    QVERIFY(openManagePage(*form));
    form->managePage().gitlabApiToken1->setText(QStringLiteral("tok"));
    QTest::mouseClick(form->managePage().btnRefreshRepos1, Qt::LeftButton);
    clickEntry(form->managePage().repoList1, QStringLiteral("shop"));

    // Typed as "Ann Lee"; the space becomes an underscore in file names and script arguments.
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg135a")), QStringLiteral("Ann Lee"));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg120")));
    QTest::mouseClick(form->managePage().btnMkey, Qt::LeftButton);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(readAll(members + QStringLiteral("shop_Ann_Lee.priv")), QByteArray("priv"));

    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg108a")), QStringLiteral("true"));
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg116a")), QStringLiteral("Ann Lee"));
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg125a")), QStringLiteral("ns"));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg106")));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg109")));
    QTest::mouseClick(form->managePage().btnAddGroupMember1, Qt::LeftButton);
    VERIFY_DIALOGS_DONE(*dialogs_);
    // Arguments: the name with an underscore, the public key path, namespace and repository joined
    // by an encoded slash, and the "true" given to msg108a.
    QCOMPARE(scripts_->runs(QStringLiteral("create-deploy-key.bat")),
             (QList<QStringList>{{QStringLiteral("Gitlab"), QStringLiteral("Ann_Lee"), members + QStringLiteral("shop_Ann_Lee.pub"),
                                  QStringLiteral("ns%2Fshop"), QStringLiteral("true")}}));
    // The session id "s1" comes from the fixture's login; both coordinate fields are sent empty.
    QCOMPARE(api_->lastRequest(QStringLiteral("setRepoUser")).body,
             QByteArray(R"({"orgname":"acme","reposname":"shop","member":"Ann_Lee","sessionid":"s1","lat":"","long":""})"));

    clickEntry(form->managePage().repoGroup1, QStringLiteral("Ann_Lee"));
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg141c")), DlgButton::Yes);
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg138a")), QStringLiteral("ns"));
    // The service's reply text is shown exactly as received.
    dialogs_->expectMsg(TextMatch::exact(QStringLiteral("Removed")));
    QTest::mouseClick(form->managePage().btnRemoveGroupMember1, Qt::LeftButton);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(scripts_->runs(QStringLiteral("delete-deploy-key.bat")),
             (QList<QStringList>{{QStringLiteral("Gitlab"), QStringLiteral("Ann_Lee"), QStringLiteral("ns%2Fshop")}}));
    QCOMPARE(api_->lastRequest(QStringLiteral("removeRepoUser")).body,
             QByteArray(R"({"orgname":"acme","reposname":"shop","member":"Ann_Lee"})"));

    // The clone URL goes to the clipboard for the new member.
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg082")));
    // A click on the URL field copies it, selects all of it and stores it in the session, as the
    // three checks show.
    QTest::mouseClick(form->managePage().memberCloneUrl1, Qt::LeftButton);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("git@h:ns/shop.git"));
    QCOMPARE(form->managePage().memberCloneUrl1->selectedText(), QStringLiteral("git@h:ns/shop.git"));
    QCOMPARE(form->session().lastRepoText, QStringLiteral("git@h:ns/shop.git"));

    // A right-click empties the members list (also one on the help text); a double-click on the empty
    // list asks for a repository.
    QCOMPARE(form->managePage().repoGroup1->count(), 1);
    // The clear happens locally: no request is set up for it.
    QTest::mouseClick(form->managePage().repoGroup1->viewport(), Qt::RightButton);
    QCOMPARE(form->managePage().repoGroup1->count(), 0);
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg032a")), QStringLiteral("docs"));
    // A double-click on the empty list asks for a repository by name; "docs" is fetched although
    // it is not in the repository list.
    QTest::mouseDClick(form->managePage().repoGroup1->viewport(), Qt::LeftButton);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(entries(form->managePage().repoGroup1), QStringList{QStringLiteral("Ann_Lee")});
    QCOMPARE(api_->lastRequest(QStringLiteral("getRepoActiveUsers")).body, QByteArray(R"({"orgname":"acme","reposname":"docs"})"));
    // A right-click on the help text clears the members list in the same way.
    QTest::mouseClick(form->managePage().ManagerHelp1, Qt::RightButton);
    QCOMPARE(form->managePage().repoGroup1->count(), 0);
    VERIFY_NO_UNEXPECTED_REQUESTS(*api_);
}

// The designation flow is started by a right-click on the token field while a token is in it, then
// exercised through its own button.
void TestManagePage::managerKeyThroughThePage()
{
    api_->setDefault(QStringLiteral("checkIfRegisteredUser"), FakeReply::text(QStringLiteral("OK")));
    api_->setDefault(QStringLiteral("checkCredits/createRepo"), FakeReply::text(QStringLiteral("ok")));
    api_->setDefault(QStringLiteral("setunsetmanager"), FakeReply::text(QStringLiteral("Bob Smith manages shop")));
    TForm1* form = fixture_->startLoggedIn();
    QVERIFY(form);
    QVERIFY(openManagePage(*form));
    QVERIFY(form->actions().setunsetmanager->isVisible());
    QVERIFY(form->managePage().setUnsetMan->isEnabled());
    // The capture window keeps every text copied, but not the key the owner is to hand on.
    TcaptureFrm capture(form->companions().captureHost());
    form->managePage().gitlabApiToken1->setText(QStringLiteral("glpat-AbCdEf1234567890xyz"));

    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg078a")), QStringLiteral("Bob Smith"));
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg091")), DlgButton::Yes);
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg149b")), QStringLiteral("shop"));
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg148a")), QStringLiteral("Bob Smith"));
    dialogs_->expectMsg(TextMatch::exact(QStringLiteral("Bob Smith manages shop")));
    QTest::mouseClick(form->managePage().gitlabApiToken1, Qt::RightButton);
    VERIFY_DIALOGS_DONE(*dialogs_);
    // The clipboard text is the label followed by the encrypted key, pinned exactly.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("Encrypted Manager Key:tr6YCd+aD3ENszu22a7wdTTEg+4oYyvV7B4G00tCgQU="));
    QCOMPARE(api_->lastRequest(QStringLiteral("setunsetmanager")).body,
             QByteArray(R"({"manager":"Bob Smith","reposname":"shop","orgname":"acme"})"));
    // The encrypted key must not reach the log.
    QVERIFY(!form->logPage().MemoLog->toPlainText().contains(QLatin1String("tr6YCd")));

    // The designation's own button, with no key on the clipboard: the token field gets the focus.
    QGuiApplication::clipboard()->setText(QStringLiteral("hello"));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg149a")));
    QTest::mouseClick(form->managePage().setUnsetMan, Qt::LeftButton);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->managePage().gitlabApiToken1));
    // The capture window holds only "hello": the key copied above was kept out of it and out of
    // captures.txt.
    QTRY_COMPARE(capture.capListBox->count(), 1);
    QCOMPARE(capture.capListBox->item(0)->data(Qt::UserRole).toString(), QStringLiteral("hello"));
    QVERIFY(!readAll(install_->exeFile(QStringLiteral("captures.txt"))).contains("tr6YCd"));
    VERIFY_NO_UNEXPECTED_REQUESTS(*api_);
}

// The field starts masked; each double-click toggles visibility. After leaving and coming back to
// the page it is masked again, even though it was left visible.
void TestManagePage::tokenFieldThroughThePage()
{
    TForm1* form = fixture_->startLoggedIn();
    QVERIFY(form);
    QVERIFY(openManagePage(*form));
    QLineEdit* field = form->managePage().gitlabApiToken1;
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    // Masked with "*" whatever the style's own character is.
    QCOMPARE(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field), int('*'));
    QTest::mouseDClick(field, Qt::LeftButton);
    QCOMPARE(field->echoMode(), QLineEdit::Normal);
    QTest::mouseDClick(field, Qt::LeftButton);
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QTest::mouseDClick(field, Qt::LeftButton);
    WindowFixture::choosePage(*form, &form->logPage());
    WindowFixture::choosePage(*form, &form->managePage());
    QCOMPARE(field->echoMode(), QLineEdit::Password);

    // A right-click on an empty field says what is missing and changes nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg156")));
    QTest::mouseClick(field, Qt::RightButton);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    // The right-click opens no edit menu (which would offer to copy the token).
    bool looked = false;
    bool menuOpened = false;
    QTimer::singleShot(0, form, [&] {
        looked = true;
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuOpened = true;
            popup->close();
        }
    });
    // Positions are in the field's coordinates and in global coordinates, as the event requires.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), field->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(field, &request);
    // Waits until the timer has run, so a pass cannot come from the callback never running.
    QTRY_VERIFY(looked);
    QVERIFY(!menuOpened);
}

// Runs every command of the page, first with the field token and then with a token from a pasted
// manager key, and checks where each secret went.
void TestManagePage::noSecretOnAnyScriptsCommandLine()
{
    // The token typed into the field, the one an owner's encrypted manager key holds, and the
    // webhook secret the service makes. Each script that gets one prints it back, as a script
    // dumping a failed request with its headers would.
    const QString fieldToken = QStringLiteral("glpat-Field-Token-1");
    const QString keyToken = QStringLiteral("glpat-Key-Token-2");
    const QString secret = QStringLiteral("whsec-Service-Secret-3");
    const QStringList everySecret{fieldToken, keyToken, secret};
    const QString listRepos = QStringLiteral("listRepos.bat");
    const QString createRepo = QStringLiteral("create_repos.bat");
    const QString addWebhook = QStringLiteral("add_webhook.bat");
    const QString genKey = QStringLiteral("genkey.bat");
    const QString createKey = QStringLiteral("create-deploy-key.bat");
    const QString deleteKey = QStringLiteral("delete-deploy-key.bat");
    // The extra shell line prints the token from the environment, so the log check below sees it
    // masked.
    QVERIFY(scripts_->install(listRepos, "shop,42,git@h:ns/shop.git,x,ns\n",
                              "printf 'curl,PRIVATE-TOKEN: %s,u,x,ns\\n' \"$DUV_GITHOST_TOKEN\"\n"));
    QVERIFY(scripts_->install(createRepo, "plans,9,git@h:ns/plans.git,https://h/ns/plans,ns\n"));
    QVERIFY(scripts_->install(addWebhook, "{\"id\":1}\n"));
    QVERIFY(scripts_->install(genKey, "Key pair made\n", "printf 'pub' >\"$1$2.pub\"\nprintf 'priv' >\"$1$2.priv\"\n"));
    QVERIFY(scripts_->install(createKey, "{\"id\":12}\n"));
    // The delete script echoes its token, which the log check below expects to find masked.
    QVERIFY(scripts_->install(deleteKey, "Done.\n", "echo \"DELETE PRIVATE-TOKEN: $DUV_GITHOST_TOKEN\"\n"));
    api_->setDefault(QStringLiteral("getRepoActiveUsers"), FakeReply::text(QStringLiteral("Ann_Lee\n")));
    api_->setDefault(QStringLiteral("checkCredits/createRepo"), FakeReply::text(QStringLiteral("ok")));
    api_->setDefault(QStringLiteral("checkUniqueOrgRepo"), FakeReply::text(QStringLiteral("OK")));
    api_->setDefault(QStringLiteral("createRepoSecret"), FakeReply::text(secret));
    api_->setDefault(QStringLiteral("checkIfMemberExistsAndReturnOwner"), FakeReply::text(QStringLiteral("ns")));
    api_->setDefault(QStringLiteral("setRepoUser"), FakeReply::text(QStringLiteral("Saved")));
    api_->setDefault(QStringLiteral("removeRepoUser"), FakeReply::text(QStringLiteral("Removed")));
    TForm1* form = fixture_->startLoggedIn();
    QVERIFY(form);
    QVERIFY(openManagePage(*form));

    // Adds "Ann Lee" to "shop". When a manager key is passed, the page also asks for it with
    // msg127a after the namespace.
    const auto addMember = [&](const QString& key) {
        clickEntry(form->managePage().repoList1, QStringLiteral("shop"));
        dialogs_->expectInput(TextMatch::key(QStringLiteral("msg108a")), QStringLiteral("true"));
        dialogs_->expectInput(TextMatch::key(QStringLiteral("msg116a")), QStringLiteral("Ann Lee"));
        dialogs_->expectInput(TextMatch::key(QStringLiteral("msg125a")), QStringLiteral("ns"));
        if (!key.isEmpty())
            dialogs_->expectInput(TextMatch::key(QStringLiteral("msg127a")), key);
        dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg106")));
        dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg109")));
        QTest::mouseClick(form->managePage().btnAddGroupMember1, Qt::LeftButton);
        VERIFY_DIALOGS_DONE(*dialogs_);
    };
    // Removes "Ann_Lee". With a key, the page asks for it with msg139a after the namespace.
    const auto removeMember = [&](const QString& key) {
        clickEntry(form->managePage().repoGroup1, QStringLiteral("Ann_Lee"));
        dialogs_->expectBox(TextMatch::key(QStringLiteral("msg141c")), DlgButton::Yes);
        dialogs_->expectInput(TextMatch::key(QStringLiteral("msg138a")), QStringLiteral("ns"));
        if (!key.isEmpty())
            dialogs_->expectInput(TextMatch::key(QStringLiteral("msg139a")), key);
        dialogs_->expectMsg(TextMatch::exact(QStringLiteral("Removed")));
        QTest::mouseClick(form->managePage().btnRemoveGroupMember1, Qt::LeftButton);
        VERIFY_DIALOGS_DONE(*dialogs_);
    };

    // With the token in the field: every command of the page.
    form->managePage().gitlabApiToken1->setText(fieldToken);
    QTest::mouseClick(form->managePage().btnRefreshRepos1, Qt::LeftButton);
    QCOMPARE(entries(form->managePage().repoList1), QStringList{QStringLiteral("shop")});
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg137a")), QStringLiteral("plans"));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg128")));
    QTest::mouseClick(form->managePage().btnAddRepo1, Qt::LeftButton);
    VERIFY_DIALOGS_DONE(*dialogs_);
    clickEntry(form->managePage().repoList1, QStringLiteral("shop"));
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg135a")), QStringLiteral("Ann Lee"));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg120")));
    QTest::mouseClick(form->managePage().btnMkey, Qt::LeftButton);
    VERIFY_DIALOGS_DONE(*dialogs_);
    // The empty string means no key dialog is expected, because the field supplies the token.
    addMember(QString());
    removeMember(QString());

    // With the field empty, the commands that need a token take it out of a pasted manager key;
    // this time the webhook script fails and prints both secrets.
    form->managePage().gitlabApiToken1->clear();
    // The key is built from the second token and a name; the label in front makes it look like
    // pasted clipboard text.
    const QString key = kManagerKeyLabel + makeManagerKey(keyToken, QStringLiteral("Ann Lee"));
    // Replaced with a script that prints nothing on stdout and both secrets in its failure text;
    // this creation ends with msg129 instead of msg128.
    QVERIFY(scripts_->install(addWebhook, {}, "echo \"error: hook $DUV_WEBHOOK_SECRET refused for $DUV_GITHOST_TOKEN\"\n"));
    // With the field empty, the key is asked for before the repository name.
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg136a")), key);
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg137a")), QStringLiteral("plans"));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg129")));
    QTest::mouseClick(form->managePage().btnAddRepo1, Qt::LeftButton);
    VERIFY_DIALOGS_DONE(*dialogs_);
    addMember(key);
    removeMember(key);

    // No script the page ran had a secret on its command line, as any user of the machine reads it
    // in /proc...
    for (const QString& script : {listRepos, createRepo, addWebhook, genKey, createKey, deleteKey}) {
        const QList<QStringList> commandLines = scripts_->commandLines(script);
        // Equal counts mean every run had its command line recorded.
        QCOMPARE(commandLines.size(), scripts_->runs(script).size());
        // Each ".bat" name is run as the ".sh" file of the same name in the executable directory.
        const QString file = install_->exeDir() + QString(script).replace(QLatin1String(".bat"), QLatin1String(".sh"));
        for (const QStringList& words : commandLines) {
            // The first two words are the shell and the script's path; every word after them is
            // searched for all three secrets.
            QCOMPARE(words.mid(0, 2), (QStringList{QStringLiteral("/bin/sh"), file}));
            for (const QString& word : words)
                for (const QString& text : everySecret)
                    QVERIFY2(!word.contains(text), qPrintable(script + QStringLiteral(": ") + words.join(QLatin1Char(' '))));
        }
    }
    // ...but each got its secrets in its environment.
    const QString token1 = QStringLiteral("DUV_GITHOST_TOKEN=") + fieldToken;
    const QString token2 = QStringLiteral("DUV_GITHOST_TOKEN=") + keyToken;
    const QString hook = QStringLiteral("DUV_WEBHOOK_SECRET=") + secret;
    // One listing, and two runs for each other command, one per token source. The key script ran
    // once with an empty environment list; the webhook script got both the token and the secret
    // each time.
    QCOMPARE(scripts_->secrets(listRepos), (QList<QStringList>{{token1}}));
    QCOMPARE(scripts_->secrets(createRepo), (QList<QStringList>{{token1}, {token2}}));
    QCOMPARE(scripts_->secrets(addWebhook), (QList<QStringList>{{token1, hook}, {token2, hook}}));
    QCOMPARE(scripts_->secrets(genKey), (QList<QStringList>{{}}));
    QCOMPARE(scripts_->secrets(createKey), (QList<QStringList>{{token1}, {token2}}));
    QCOMPARE(scripts_->secrets(deleteKey), (QList<QStringList>{{token1}, {token2}}));
    // What the scripts printed reached the log with the secrets masked.
    const QString log = form->logPage().MemoLog->toPlainText();
    // None of the three secrets is in the log in any form.
    for (const QString& text : everySecret)
        QVERIFY2(!log.contains(text), qPrintable(text));
    // The mask is always eight asterisks: tokens of 19 and 17 characters and a 22-character secret
    // all become "********", so the mask does not give away their lengths.
    QVERIFY(log.contains(QLatin1String("curl,PRIVATE-TOKEN: ********")));
    QVERIFY(log.contains(QLatin1String("DELETE PRIVATE-TOKEN: ********")));
    QVERIFY(log.contains(QLatin1String("error: hook ******** refused for ********")));
    VERIFY_NO_UNEXPECTED_REQUESTS(*api_);
}

// Q_OBJECT is declared in this .cpp, so the moc output included at the end of the file supplies
// its meta-object code.
QTEST_MAIN(TestManagePage)
#include "tst_managepage.moc"
