// The main window coming up and going down: creation steps, close query, destruction and the
// application-wide exception handler.
#include "admin/window/ManagePage.h"
#include "core/AppErrors.h"
#include "core/AppException.h"
#include "core/window/BottomBar.h"
#include "core/window/InfoPage.h"
#include "core/window/MainActions.h"
#include "core/window/TForm1.h"
#include "core/Translations.h"
#include "platform/AppControl.h"
#include "platform/Clock.h"
#include "platform/VersionInfo.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempInstall.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestFiles.h"
#include "tools/window/CompanionWindows.h"
#include "tools/HtmlView.h"
#include "tools/TcaptureFrm.h"
#include "tools/ThtmlViewHelper.h"
#include "workfolder/WorkContext.h"
#include "workfolder/window/WorkPage.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

namespace {

// A minimal language so that the default language code "ml" loads.
const QByteArray mlTranslations = "msg000d=Data folder missing\n"
                                  "msg000e=No folder %s\n"
                                  "msg0000=Press F1\n"
                                  "msg001=Failure: %s\n"
                                  "msg011=Unpushed\n"
                                  "msg011a=Repositories:\\n%s\n"
                                  "msg017=Captures\n"
                                  "msg017a=Many captures\n";

// The session files of a running instance: an aborted start must leave them in place, and
// FormDestroy of a started instance removes all three.
const char* const sessionFiles[] = {".zav-sshpriv-key", ".zav-git-token", ".zav-pb-token"};

} // namespace

// Each test builds its own temporary install and TForm1, drives FormCreate and ends with
// FormDestroy; init and cleanup swap the clock, the scripted dialogs and the translation table in
// and out around every test function and data row.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // Gives every test a fresh control state, the test clock, an empty dialog script and an empty
    // translation table.
    void init();
    // Undoes init and also clears the version override, which captionWithoutVersionNumbers sets.
    void cleanup();

    void firstStartWithoutIniUsesDefaults();
    void settingsReachTheWindow_data();
    void settingsReachTheWindow();
    void missingDataFolderAbortsAndTouchesNothing();
    void missingTranslationEndsButFinishesStartup();
    void captionWithoutVersionNumbers();
    void upBoxKeepsTheWindowOnTop();
    void copyrightText();
    void closeQuery_data();
    void closeQuery();
    void destructionRemovesSessionFiles();
    void membersFolderIsMadePrivateAtStart();
    void exceptionHandler_data();
    void exceptionHandler();
    void exceptionHandlerSurvivesABrokenTranslation();

private:
    // A null ini keeps TempInstallOptions' default (firstStartWithoutIniUsesDefaults checks that
    // this means no ini file); any other string, even an empty one, is passed on as the ini text.
    std::unique_ptr<TempInstall> install(const QString& ini = QString());

    // Lives as long as the test object, across all tests, so its recorded sleeps are cleared in
    // init.
    TestClock clock_;
    std::unique_ptr<InstalledDialogs> dialogs_;
    std::unique_ptr<Translations> table_;
};

void TestStartup::init()
{
    platform::AppControl::reset();
    platform::installClock(&clock_);
    // Without this, the sleeps of an earlier test would still be in the list that
    // missingDataFolderAbortsAndTouchesNothing compares.
    clock_.sleeps.clear();
    // A new script per test, so expectations left over from one test cannot satisfy or fail the
    // next.
    dialogs_ = std::make_unique<InstalledDialogs>();
    table_ = std::make_unique<Translations>();
    // The table installed here is the one the exception tests fill with loadFile before calling
    // guarded.
    Translations::install(table_.get());
}

void TestStartup::cleanup()
{
    dialogs_.reset();
    // Uninstalled before the table is destroyed, so the installed pointer never refers to a freed
    // table.
    Translations::install(nullptr);
    table_.reset();
    platform::installClock(nullptr);
    platform::VersionInfo::setOverride(std::nullopt);
    platform::AppControl::reset();
    setShutdownReportSink(nullptr);
}

std::unique_ptr<TempInstall> TestStartup::install(const QString& ini)
{
    TempInstallOptions options;
    // No languages of the install's own: the only translation present is the minimal ml file added
    // next.
    options.languages = QStringList{};
    options.extraFiles.insert(QStringLiteral("translations/ml.translations.txt"), mlTranslations);
    options.dataName = QStringLiteral("app/data"); // the default data folder lies beside the executable
    // isNull rather than isEmpty, so install(QString("")) still writes an empty ini.
    if (!ini.isNull())
        options.ini = ini;
    auto result = std::make_unique<TempInstall>(options);
    return result;
}

void TestStartup::firstStartWithoutIniUsesDefaults()
{
    auto inst = install();
    QVERIFY2(inst->isValid(), qPrintable(inst->errorString()));
    // Precondition of this test: no ini beside the executable, so every value checked below is a
    // built-in default.
    QVERIFY(!QFile::exists(inst->exeFile(QStringLiteral("duvarezi.ini"))));

    TForm1 form;
    QCOMPARE(form.FormCreate(), StartupResult::Ok);

    QCOMPARE(form.settings().trLanguage, QStringLiteral("ml"));
    // The default root is the data folder beside the executable, with a trailing slash; it matches
    // dataName "app/data" of install().
    QCOMPARE(form.settings().workFolderRoot, inst->exeDir() + QStringLiteral("data/"));
    QVERIFY(form.settings().systemApiUrl.endsWith(QLatin1String("/v1/api/")));
    QVERIFY(form.settings().dashboardUrl.endsWith(QLatin1String("/dashboard.html")));
    QCOMPARE(form.settings().infoHtml, inst->exeDir() + QStringLiteral("defaultOffice.html"));
    QCOMPARE(form.settings().gitSys, QStringLiteral("Gitlab"));
    QVERIFY(form.settings().workFolderWarn);
    QVERIFY(form.settings().greeting);
    QVERIFY(form.settings().greetMessage.startsWith(QLatin1String("Do not forget to do a \"Git Pull\"")));
    // The session starts in the work folder root.
    QCOMPARE(form.session().currentFolder, form.settings().workFolderRoot);
    QCOMPARE(form.session().helpTopic, QStringLiteral("start"));
    QVERIFY(form.workPage().skipHistoryPush);
    QVERIFY(form.actions().doAutoLoadNotes->isChecked());

    // The Info page in front, showing the local start page, and no page tab before login.
    QCOMPARE(form.PageControl1->currentWidget(), &form.infoPage());
    // The tab bar stays hidden until login; the Info page is the only page showing.
    QVERIFY(form.PageControl1->tabBar()->isHidden());
    QVERIFY(!form.infoPage().isHidden());
    form.showPageTabs(); // as the login does
    // Every page's tab is shown after showPageTabs; its text names the failing tab.
    for (int i = 0; i < form.PageControl1->count(); ++i)
        QVERIFY2(form.PageControl1->isTabVisible(i), qPrintable(form.PageControl1->tabText(i)));
    QVERIFY(!form.PageControl1->tabBar()->isHidden());
    QCOMPARE(form.PageControl1->currentWidget(), &form.infoPage());
    // Through the start page's helper, with a history entry: Reload and Back come back to it.
    QCOMPARE(form.infoPage().startViewHelper->currentUrl(), inst->exeFile(QStringLiteral("duvarezi.html")));
    // One history entry, the start page itself.
    QCOMPARE(form.infoPage().startViewHelper->history().size(), 1);
    QVERIFY(form.infoPage().start->toPlainText().contains(QLatin1String("Welcome to Git Brolt")));
    // Before a login these controls are hidden, and with status hints off so is the status bar.
    QVERIFY(form.currFolder->isHidden());
    QVERIFY(form.bottomBar().dataFolderBtn->isHidden());
    QVERIFY(form.bottomBar().search->isHidden());
    QVERIFY(form.bottomBar().StatusBar1->isHidden());

    // Menu captions are the built-in texts when no menu key is translated.
    QCOMPARE(form.actions().gitaddSend->text(), QStringLiteral("Add n' Push"));
    QCOMPARE(form.actions().actDeleteFile->text(), QStringLiteral("Delete selected files(s)"));
    QCOMPARE(form.actions().doAutoLoadNotes->text(), QStringLiteral("Auto Load Notes?"));
    QCOMPARE(form.actions().setunsetmanager->text(), QStringLiteral("Set/Unset Manager..."));

    // Caption and title from the version block.
    QVERIFY2(form.windowTitle().contains(QStringLiteral(" Version: 1.0.0.1      Press F1")),
             qPrintable(form.windowTitle()));
    QCOMPARE(appTitle(), QStringLiteral("Git Brolt - Version: 1.0.0.1"));
    // A clean first start asks and tells nothing.
    QVERIFY(dialogs_->calls().isEmpty());
    // Destruction is run explicitly while the install still exists; the destructor's later pass
    // does nothing, as destructionRemovesSessionFiles checks.
    form.FormDestroy();
}

void TestStartup::settingsReachTheWindow_data()
{
    // managerHelp is the ManagerHelp1 label after the window has put the git system's name into
    // the translated text.
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("statusBarVisible");
    QTest::addColumn<QString>("managerHelp");

    // The install replaces ${DATA} with its data folder, as settingsReachTheWindow checks against
    // dataDir().
    const QString base = QStringLiteral("[system]\nTRLANGUAGE=ml\n[Work]\nWorkFolderRoot=${DATA}\n");
    QTest::newRow("hints off") << base << false << QStringLiteral("Ask Gitlab; Gitlab keys; gitlab");
    QTest::newRow("hints only") << base + QStringLiteral("[System]\nShowHints=1\n") << false
                                << QStringLiteral("Ask Gitlab; Gitlab keys; gitlab");
    QTest::newRow("status hints only") << base + QStringLiteral("[System]\nShowStatusHints=1\n") << false
                                       << QStringLiteral("Ask Gitlab; Gitlab keys; gitlab");
    // Both keys are needed for the status bar, and each must be exactly 1: "true" leaves the bar
    // hidden.
    QTest::newRow("both, true is not 1") << base + QStringLiteral("[System]\nShowHints=1\nShowStatusHints=true\n")
                                         << false << QStringLiteral("Ask Gitlab; Gitlab keys; gitlab");
    // With GitSys set, the name replaces the default name in its two capitalised places; the
    // lower-case word at the end stays.
    QTest::newRow("both") << base + QStringLiteral("[System]\nShowHints=1\nShowStatusHints=1\nGitSys=Gitea\n")
                          << true << QStringLiteral("Ask Gitea; Gitea keys; gitlab");
}

void TestStartup::settingsReachTheWindow()
{
    QFETCH(QString, ini);
    QFETCH(bool, statusBarVisible);
    QFETCH(QString, managerHelp);

    // Built by hand rather than with install() because this test also needs a labels file and
    // keeps the install's default data folder.
    TempInstallOptions options;
    options.languages = QStringList{};
    options.extraFiles.insert(QStringLiteral("translations/ml.translations.txt"), mlTranslations);
    options.extraFiles.insert(QStringLiteral("translations/ml.labels.txt"),
                              "ManagerHelp1=Ask Gitlab; Gitlab keys; gitlab\n");
    options.ini = ini;
    TempInstall inst(options);
    QVERIFY2(inst.isValid(), qPrintable(inst.errorString()));

    TForm1 form;
    QCOMPARE(form.FormCreate(), StartupResult::Ok);
    QCOMPARE(form.settings().workFolderRoot, inst.dataDir());
    // The bar's visibility follows the row: shown only in the "both" row.
    QCOMPARE(!form.bottomBar().StatusBar1->isHidden(), statusBarVisible);
    QCOMPARE(form.managePage().ManagerHelp1->text(), managerHelp);
    form.FormDestroy();
}

void TestStartup::missingDataFolderAbortsAndTouchesNothing()
{
    // ${ROOT} becomes "${DATA}../", so the root is a folder named nowhere beside the data folder,
    // and it does not exist.
    auto inst = install(QStringLiteral("[System]\nTrLanguage=ml\n[Work]\nWorkFolderRoot=${ROOT}nowhere\n")
                            .replace(QStringLiteral("${ROOT}"), QStringLiteral("${DATA}../")));
    QVERIFY2(inst->isValid(), qPrintable(inst->errorString()));
    // Session files as a running instance would hold them; an aborted start must not remove them.
    for (const char* name : sessionFiles)
        QVERIFY(inst->writeProfileFile(QString::fromLatin1(name), "session of the running instance"));
    // The caption names the cleaned path: "data/../nowhere" collapses to "nowhere" beside data,
    // with a trailing slash.
    const QString missing = QDir::cleanPath(inst->dataDir() + QStringLiteral("../nowhere")) + QLatin1Char('/');
    dialogs_->expectBox(TextMatch::exact(QStringLiteral("Data folder missing")), DlgButton::Ok)
        .caption(TextMatch::exact(QStringLiteral("No folder ") + missing))
        .icon(DlgIcon::Error);

    {
        TForm1 form;
        QCOMPARE(form.FormCreate(), StartupResult::Aborted);
        // The abort makes exactly one recorded sleep, of 10000 ms.
        QCOMPARE(clock_.sleeps, QList<int>{10000});
        QVERIFY(form.workPage().watcherStopped); // the watcher was never started
        form.FormDestroy();
    }
    VERIFY_DIALOGS_DONE(*dialogs_);
    for (const char* name : sessionFiles)
        QVERIFY2(QFile::exists(inst->profileDir() + QString::fromLatin1(name)), name);
    QCOMPARE(clock_.sleeps, QList<int>{10000}); // no wait for a browser that was never started
}

void TestStartup::missingTranslationEndsButFinishesStartup()
{
    auto inst = install(QStringLiteral("[System]\nTrLanguage=xx\n[Work]\nWorkFolderRoot=${DATA}\n"));
    QVERIFY2(inst->isValid(), qPrintable(inst->errorString()));
    // The error box names the missing file xx.translations.txt, since TrLanguage=xx has no
    // translation file.
    dialogs_->expectBox(TextMatch::contains(QStringLiteral("xx.translations.txt")), DlgButton::Ok)
        .caption(TextMatch::exact(QStringLiteral("Fatal Error")));

    TForm1 form;
    // The missing translation does not abort: FormCreate asks for termination and still returns
    // after its other steps.
    QCOMPARE(form.FormCreate(), StartupResult::TerminateRequested);
    QVERIFY(platform::AppControl::terminateRequested());
    // The remaining steps still ran.
    QCOMPARE(form.session().helpTopic, QStringLiteral("start"));
    QCOMPARE(form.actions().GitPull->text(), QStringLiteral("Git Pull"));
    QCOMPARE(form.settings().workFolderRoot, inst->dataDir());
    // An instance that is ending before it ran owns no session: it leaves the session files alone.
    QVERIFY(inst->writeProfileFile(QStringLiteral(".zav-git-token"), "token"));
    form.FormDestroy();
    VERIFY_DIALOGS_DONE(*dialogs_);
    // The token written after FormCreate is unchanged after FormDestroy.
    QCOMPARE(readAll(inst->profileDir() + QStringLiteral(".zav-git-token")), QByteArray("token"));
}

void TestStartup::captionWithoutVersionNumbers()
{
    platform::VersionBlock block;
    block.values.insert(QStringLiteral("ProductName"), QStringLiteral("Product"));
    block.values.insert(QStringLiteral("LegalCopyright"), QStringLiteral("(c) Someone"));
    platform::VersionInfo::setOverride(block);
    auto inst = install(QStringLiteral("[Work]\nWorkFolderRoot=${DATA}\n"));

    TForm1 form;
    QCOMPARE(form.FormCreate(), StartupResult::Ok);
    QCOMPARE(form.windowTitle(), QStringLiteral("Product\u2122  - \u00A9 Someone"));
    QCOMPARE(form.session().versionText, QString());
    // The title keeps its "Version: " prefix with nothing after it.
    QCOMPARE(appTitle(), QStringLiteral("Git Brolt - Version: "));
    form.FormDestroy();
}

void TestStartup::upBoxKeepsTheWindowOnTop()
{
    auto inst = install(QStringLiteral("[Work]\nWorkFolderRoot=${DATA}\n"));
    TForm1 form;
    QCOMPARE(form.FormCreate(), StartupResult::Ok);
    // Shown first: changing window flags hides a visible Qt window, and the isVisible checks show
    // that the window comes back after each toggle.
    form.show();
    form.bottomBar().onTop->setChecked(true);
    QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(form.isVisible());
    form.bottomBar().onTop->setChecked(false);
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(form.isVisible());
    // The bottom bar's and the Manage page's controls can be used.
    QVERIFY(form.bottomBar().usernameEdit->isEnabled());
    QVERIFY(form.bottomBar().search->isEnabled());
    QVERIFY(form.managePage().saveMemSessionBtn1->isEnabled());
    QVERIFY(form.managePage().hashtagvalues->isEnabled());
    form.FormDestroy();
}

void TestStartup::copyrightText()
{
    QCOMPARE(buildCopyrightText(QStringLiteral("(c) 2026 Org")), QStringLiteral("\u2122  - \u00A9 2026 Org"));
    QCOMPARE(buildCopyrightText(QStringLiteral("Org (c)")), QStringLiteral("\u2122  - Org (c)"));
    QCOMPARE(buildCopyrightText(QString()), QStringLiteral("\u2122  - "));
}

void TestStartup::closeQuery_data()
{
    QTest::addColumn<QStringList>("modified");
    // 15 captures ask nothing, 16 ask the Yes/Cancel captures question.
    QTest::addColumn<int>("captures");
    QTest::addColumn<QList<DlgButton>>("answers"); // msg011 first when asked, then msg017
    QTest::addColumn<bool>("granted");
    QTest::addColumn<QByteArray>("earlierWork"); // the file afterwards

    const QStringList two{QStringLiteral("/data/zeta"), QStringLiteral("/data/Alpha")};
    const QByteArray old("old list\r\n");
    // The written list is sorted and each line ends in CRLF: "/data/zeta" was added before
    // "/data/Alpha" but is written after it.
    const QByteArray written("/data/Alpha\r\n/data/zeta\r\n");
    using B = DlgButton;
    QTest::newRow("nothing to ask") << QStringList{} << 15 << QList<B>{} << true << old;
    QTest::newRow("modified, yes") << two << 15 << QList<B>{B::Yes} << true << written;
    QTest::newRow("modified, no") << two << 15 << QList<B>{B::No} << true << old;
    // Cancel on the first question refuses the close, and the file keeps its old contents.
    QTest::newRow("modified, cancel") << two << 15 << QList<B>{B::Cancel} << false << old;
    QTest::newRow("16 captures, yes") << QStringList{} << 16 << QList<B>{B::Yes} << true << old;
    QTest::newRow("16 captures, cancel") << QStringList{} << 16 << QList<B>{B::Cancel} << false << old;
    QTest::newRow("both, yes then yes") << two << 16 << QList<B>{B::Yes, B::Yes} << true << written;
    // Yes to the repositories and then Cancel to the captures leaves the old file: the list is
    // written only when the close is granted.
    QTest::newRow("both, yes then cancel") << two << 16 << QList<B>{B::Yes, B::Cancel} << false << old;
    // No keeps the old list while the close goes ahead.
    QTest::newRow("both, no then yes") << two << 16 << QList<B>{B::No, B::Yes} << true << old;
    QTest::newRow("both, cancel asks no more") << two << 16 << QList<B>{B::Cancel} << false << old;
}

void TestStartup::closeQuery()
{
    QFETCH(QStringList, modified);
    QFETCH(int, captures);
    QFETCH(QList<DlgButton>, answers);
    QFETCH(bool, granted);
    QFETCH(QByteArray, earlierWork);

    auto inst = install(QStringLiteral("[System]\nTrLanguage=ml\n[Work]\nWorkFolderRoot=${DATA}\n"));
    QVERIFY(inst->writeExeFile(QStringLiteral("earlierwork.txt"), "old list\r\n"));
    TForm1 form;
    QCOMPARE(form.FormCreate(), StartupResult::Ok);
    // The capture window lives under the companions' host; the items in its list box are the
    // capture count the close query looks at.
    TcaptureFrm capture(form.companions().captureHost());
    for (int i = 0; i < captures; ++i)
        capture.capListBox->addItem(QStringLiteral("clip %1").arg(i));
    for (const QString& folder : modified)
        form.workContext().addModifiedRepo(folder);

    // next walks through answers: the repositories box comes first, and only when some repository
    // is modified.
    int next = 0;
    if (!modified.isEmpty()) {
        // The translation's literal \n becomes CRLF after "Repositories:", and the repositories
        // are joined with LF.
        dialogs_->expectBox(TextMatch::exact(QStringLiteral("Repositories:\r\n/data/Alpha\n/data/zeta")), answers[next++])
            .caption(TextMatch::exact(QStringLiteral("Unpushed")))
            .buttons({DlgButton::Yes, DlgButton::No, DlgButton::Cancel});
    }
    // The captures box is expected whenever answers remain; the data rows give a second answer
    // only where the first was not Cancel and there are 16 captures.
    if (next < answers.size()) {
        dialogs_->expectBox(TextMatch::exact(QStringLiteral("Many captures")), answers[next++])
            .caption(TextMatch::exact(QStringLiteral("Captures")))
            .buttons({DlgButton::Yes, DlgButton::Cancel});
    }

    QCOMPARE(form.FormCloseQuery(), granted);
    VERIFY_DIALOGS_DONE(*dialogs_);
    // No question beyond the scripted answers was asked.
    QCOMPARE(dialogs_->questions().size(), answers.size());
    QCOMPARE(readAll(inst->exeFile(QStringLiteral("earlierwork.txt"))), earlierWork);
    form.FormDestroy();
}

void TestStartup::destructionRemovesSessionFiles()
{
    auto inst = install(QStringLiteral("[System]\nTrLanguage=ml\n[Work]\nWorkFolderRoot=${DATA}\n"));
    // Files left by a crashed run go as soon as the local server holds its port.
    QVERIFY(inst->writeProfileFile(QStringLiteral(".zav-sshpriv-key"), "stale"));
    auto form = std::make_unique<TForm1>();
    QCOMPARE(form->FormCreate(), StartupResult::Ok);
    QVERIFY(!QFile::exists(inst->profileDir() + QStringLiteral(".zav-sshpriv-key")));
    // The session's own files go at the end.
    QVERIFY(inst->writeProfileFile(QStringLiteral(".zav-git-token"), "t"));
    QVERIFY(inst->writeProfileFile(QStringLiteral(".zav-pb-token"), "p"));
    QVERIFY(inst->writeProfileFile(QStringLiteral("keep.txt"), "k"));
    // The files are removed even without a login; only a start that requested termination leaves
    // them alone.
    QVERIFY(!form->loggedIn());
    form->FormDestroy();
    QVERIFY(form->closing);
    for (const char* name : sessionFiles)
        QVERIFY2(!QFile::exists(inst->profileDir() + QString::fromLatin1(name)), name);
    // Only the three session files go; other files in the profile folder stay.
    QVERIFY(QFile::exists(inst->profileDir() + QStringLiteral("keep.txt")));

    // A second destruction (the destructor) changes nothing and asks nothing.
    QVERIFY(inst->writeProfileFile(QStringLiteral(".zav-git-token"), "new"));
    form.reset();
    QVERIFY(QFile::exists(inst->profileDir() + QStringLiteral(".zav-git-token")));
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestStartup::membersFolderIsMadePrivateAtStart()
{
    auto inst = install(QStringLiteral("[System]\nTrLanguage=ml\n[Work]\nWorkFolderRoot=${DATA}\n"));
    // As an earlier version left it: private keys in a folder every user may list and read.
    QVERIFY(inst->writeExeFile(QStringLiteral("members/shop_Ann.priv"), "key"));
    const QString members = inst->exeFile(QStringLiteral("members"));
    // Mode 0755: the owner has all rights and group and others may list and read.
    QVERIFY(QFile::setPermissions(members, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                               | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                               | QFileDevice::ExeOther));
    TForm1 form;
    QCOMPARE(form.FormCreate(), StartupResult::Ok);
    // After FormCreate the members folder is 0700, and the key file inside keeps its contents.
    QCOMPARE(modeOf(members), 0700);
    QCOMPARE(readAll(members + QStringLiteral("/shop_Ann.priv")), QByteArray("key"));
    QVERIFY(dialogs_->calls().isEmpty());
    form.FormDestroy();
}

namespace {
// Subclasses that inherit the constructors check that the handler treats derived types like their
// bases.
struct DerivedListError : ListIndexError {
    using ListIndexError::ListIndexError;
};
struct DerivedDivError : DivByZeroError {
    using DivByZeroError::DivByZeroError;
};
} // namespace

void TestStartup::exceptionHandler_data()
{
    // Each row's raise throws one kind of exception inside guarded.
    QTest::addColumn<std::function<void()>>("raise");
    QTest::addColumn<QString>("shown"); // empty: nothing shown

    QTest::newRow("list index") << std::function<void()>([] { throw ListIndexError(QStringLiteral("index 3")); })
                                << QString();
    QTest::newRow("other list error") << std::function<void()>([] { throw ListError(QStringLiteral("sorted")); })
                                      << QString();
    QTest::newRow("derived list") << std::function<void()>([] { throw DerivedListError(QStringLiteral("x")); })
                                  << QString();
    QTest::newRow("division") << std::function<void()>([] { throw DivByZeroError(QStringLiteral("div")); })
                              << QString();
    QTest::newRow("derived division") << std::function<void()>([] { throw DerivedDivError(QStringLiteral("d")); })
                                      << QString();
    // vector::at on an empty vector throws std::out_of_range, which shows nothing, like the list
    // and division errors.
    QTest::newRow("std out of range") << std::function<void()>([] { (void)std::vector<int>().at(2); })
                                      << QString();
    QTest::newRow("runtime error") << std::function<void()>([] { throw std::runtime_error("boom"); })
                                   << QStringLiteral("Failure: boom");
    // "%d" in the message is shown as it stands: the message goes in as the %s argument, not as a
    // format.
    QTest::newRow("format error") << std::function<void()>([] { throw FormatError(QStringLiteral("bad %d")); })
                                  << QStringLiteral("Failure: bad %d");
    // A thrown value that is not an exception class is shown as "Unknown error".
    QTest::newRow("not an exception class") << std::function<void()>([] { throw 42; })
                                            << QStringLiteral("Failure: Unknown error");
}

void TestStartup::exceptionHandler()
{
    QFETCH(std::function<void()>, raise);
    QFETCH(QString, shown);
    // A failed load comes first; the table must still take the file that follows.
    QVERIFY(table_->loadFile(QStringLiteral(":/missing")) == false);
    QTemporaryFile file;
    QVERIFY(file.open());
    // The only key present is msg001, so every shown text comes from it.
    file.write("msg001=Failure: %s\n");
    file.close();
    QVERIFY(table_->loadFile(file.fileName()));
    if (!shown.isEmpty())
        dialogs_->expectBox(TextMatch::exact(shown), DlgButton::Ok).icon(DlgIcon::Error);

    guarded(raise);

    VERIFY_DIALOGS_DONE(*dialogs_);
    // Exactly one box when something is shown, none otherwise.
    QCOMPARE(dialogs_->calls().size(), shown.isEmpty() ? 0 : 1);
}

void TestStartup::exceptionHandlerSurvivesABrokenTranslation()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    // The translation has %d where the message would go; the box then shows the bare message,
    // "disk full".
    file.write("msg001=Failure number %d\n");
    file.close();
    QVERIFY(table_->loadFile(file.fileName()));
    dialogs_->expectBox(TextMatch::exact(QStringLiteral("disk full")), DlgButton::Ok);

    guarded([] { throw AppError(QStringLiteral("disk full")); });
    VERIFY_DIALOGS_DONE(*dialogs_);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
