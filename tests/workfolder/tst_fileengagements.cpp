// The file commands when another member is engaged in a file or the repository, when the pull offer
// is declined, and the locks taken on opening: driven through the service's answers and the member's
// answers, as the engagement checks, the pull offer and the lock request put them.
#include "core/window/MainActions.h"
#include "core/Translations.h"
#include "tests/workfolder/FileCommandsFixture.h"
#include "workfolder/FileListModel.h"
#include "workfolder/WorkContext.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace {

// The service's answer that bob is working on a file.
FakeReply engagedBy(const QString& file)
{
    // The reply is key=value lines; the opening test expects msg069 filled with the file, the
    // member and the way of working, in that order.
    return FakeReply::text(QStringLiteral("By=bob\nFilepath=%1\nHow=editing").arg(file));
}

// The reply for a file nobody else is engaged in. selectEngagedFile gives it to every selected
// file except the engaged one.
const QString notEngaged = QStringLiteral("NOTENGAGED");

} // namespace

// The fixture supplies the fake service (api), the desktop that records opened files, the scripted
// dialogs and the data folder; init and cleanup rebuild it for every test function, so queued
// replies and recorded requests never carry over.
class TestFileEngagements : public QObject, public FileCommandsFixture {
    Q_OBJECT

    // Shows repo/docs/ with the files selected; the service answers that another member is engaged
    // in `engaged`, and in no other.
    void selectEngagedFile(TForm1& form, const QStringList& names, const QString& engaged)
    {
        showFiles(form, QStringLiteral("repo/docs/"), names);
        // One reply is queued per selected name, in selection order, so each file's question gets
        // its own answer.
        for (const QString& name : names)
            api->enqueue(QStringLiteral("checkFileEngagement"), name == engaged ? engagedBy(QStringLiteral("docs/") + name)
                                                                                : FakeReply::text(notEngaged));
    }

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void openSkipsTheEngagedFile_data();
    void openSkipsTheEngagedFile();
    void openAfterThePullOffer_data();
    void openAfterThePullOffer();
    void openWithAnEngagedFile();
    void openWithPullDeclinedLeavesNoLock();

    void deleteLeavesTheEngagedFile();
    void deleteOfOneEngagedFileDoesNothing();
    void deleteInAnEngagedRepository();

private:
    // The absolute path of a file in repo/docs/, in the form the fake desktop records after "file
    // ".
    [[nodiscard]] QString docs(const QString& name) const { return data(QStringLiteral("repo/docs/")) + name; }
    // The "filepath" values of the engagement questions, in order.
    [[nodiscard]] QStringList questionedPaths() const;
};

QStringList TestFileEngagements::questionedPaths() const
{
    QStringList paths;
    for (const RecordedRequest& request : api->requests(QStringLiteral("checkFileEngagement"))) {
        const QString body = request.bodyText();
        const qsizetype at = body.indexOf(QLatin1String("\"filepath\":\""));
        paths.append(at < 0 ? QStringLiteral("<none>") : body.mid(at + 12).section(QLatin1Char('"'), 0, 0));
    }
    return paths;
}

// ---- opening ------------------------------------------------------------------------------------

void TestFileEngagements::openSkipsTheEngagedFile_data()
{
    QTest::addColumn<bool>("lockOnLaunch");
    QTest::newRow("plain") << false;
    QTest::newRow("lock on launch") << true;
}

void TestFileEngagements::openSkipsTheEngagedFile()
{
    QFETCH(bool, lockOnLaunch);
    // The same scenario runs with and without locking on launch; only the lock requests and msg071
    // differ.
    auto form = lockOnLaunch ? startLockingOnLaunch() : start();
    QVERIFY(form);
    selectEngagedFile(*form, {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")},
                      QStringLiteral("b.txt"));

    form->actions().openFile->trigger();
    // Every selected file is questioned, the engaged one too, while only the other two are opened.
    QCOMPARE(questionedPaths(), (QStringList{"docs/a.txt", "docs/b.txt", "docs/c.txt"}));
    QCOMPARE(desktop->opened, (QStringList{"file " + docs("a.txt"), "file " + docs("c.txt")}));
    // Who is engaged was told.
    QVERIFY(dialogs->shown(trFmt(QStringLiteral("msg069"), {QStringLiteral("docs/b.txt"), QStringLiteral("bob"),
                                                            QStringLiteral("editing")})));
    const QList<RecordedRequest> locks = api->requests(QStringLiteral("addRemoveFileLocks"));
    if (lockOnLaunch) {
        // One lock per opened file, by its path below the repository; nothing for the engaged one.
        QCOMPARE(locks.size(), 2);
        // Each lock request carries one path below the repository, in the order the files were
        // opened.
        QVERIFY2(locks[0].bodyText().contains(QLatin1String("\"filepaths\":\"docs/a.txt\"")), qPrintable(locks[0].bodyText()));
        QVERIFY2(locks[1].bodyText().contains(QLatin1String("\"filepaths\":\"docs/c.txt\"")), qPrintable(locks[1].bodyText()));
        for (const RecordedRequest& lock : locks)
            QVERIFY2(lock.bodyText().contains(QLatin1String("\"remove\":false")), qPrintable(lock.bodyText()));
        // msg071 lists the opened names without their folder, each on its own line, with a line
        // break in front of the first.
        QVERIFY(dialogs->messages().contains(trFmt(QStringLiteral("msg071"), {QStringLiteral("\na.txt\nc.txt")})));
    } else {
        QVERIFY(locks.isEmpty());
        QVERIFY(!dialogs->shown(TextMatch::key(QStringLiteral("msg071"))));
    }
}

void TestFileEngagements::openAfterThePullOffer_data()
{
    QTest::addColumn<DlgButton>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("open without pulling") << DlgButton::No << true;
    QTest::newRow("cancelled") << DlgButton::Cancel << false;
}

void TestFileEngagements::openAfterThePullOffer()
{
    QFETCH(DlgButton, answer);
    QFETCH(bool, opened);
    auto form = startLockingOnLaunch();
    QVERIFY(form);
    // With the repository forgotten as pulled in this session, opening offers a pull first
    // (msg008a).
    form->workContext().session().pulledRepos.forget(QStringLiteral("repo"));
    showFiles(*form, QStringLiteral("repo/docs/"), {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    // Asked once for all the files.
    dialogs->expectBox(TextMatch::key(QStringLiteral("msg008a")), answer)
        .caption(TextMatch::key(QStringLiteral("msg008")))
        .buttons({DlgButton::Yes, DlgButton::No, DlgButton::Cancel});

    form->actions().openFile->trigger();
    VERIFY_DIALOGS_DONE(*dialogs);
    // Two files are opened, yet only one question is asked.
    QCOMPARE(dialogs->questions().size(), 1);
    if (opened) {
        QCOMPARE(desktop->opened, (QStringList{"file " + docs("a.txt"), "file " + docs("b.txt")}));
        // With "No" the files open without pulling and are still locked, one request each.
        QCOMPARE(api->requestCount(QStringLiteral("addRemoveFileLocks")), 2);
    } else {
        // Nothing asked of the service, nothing locked, nothing opened.
        QVERIFY(desktop->opened.isEmpty());
        // After Cancel not even the engagement checks are sent: the pull offer comes before any
        // request to the service.
        QCOMPARE(api->requestCount(), 0);
        QVERIFY(dialogs->messages().isEmpty());
    }
}

// A single engaged file opened with another program leaves nothing opened and nothing locked, and
// msg072 is never shown.
void TestFileEngagements::openWithAnEngagedFile()
{
    auto form = startLockingOnLaunch();
    QVERIFY(form);
    selectEngagedFile(*form, {QStringLiteral("b.txt")}, QStringLiteral("b.txt"));

    form->actions().openWith->trigger();
    QCOMPARE(questionedPaths(), QStringList{"docs/b.txt"});
    QVERIFY(desktop->opened.isEmpty());
    QCOMPARE(api->requestCount(QStringLiteral("addRemoveFileLocks")), 0);
    QVERIFY(dialogs->shown(TextMatch::key(QStringLiteral("msg069"))));
    QVERIFY(!dialogs->shown(TextMatch::key(QStringLiteral("msg072"))));
}

// Here the pull is declined through "open with", and the check is that no lock is taken for a file
// that was never opened.
void TestFileEngagements::openWithPullDeclinedLeavesNoLock()
{
    auto form = startLockingOnLaunch();
    QVERIFY(form);
    form->workContext().session().pulledRepos.forget(QStringLiteral("repo"));
    showFiles(*form, QStringLiteral("repo/docs/"), {QStringLiteral("b.txt")});
    dialogs->expectBox(TextMatch::key(QStringLiteral("msg008a")), DlgButton::Cancel);

    form->actions().openWith->trigger();
    VERIFY_DIALOGS_DONE(*dialogs);
    // Locked only what is opened: a declined pull leaves no lock in the member's name.
    QCOMPARE(api->requestCount(QStringLiteral("addRemoveFileLocks")), 0);
    QVERIFY(desktop->opened.isEmpty());
    QVERIFY(!dialogs->shown(TextMatch::key(QStringLiteral("msg072"))));
}

// ---- deleting -----------------------------------------------------------------------------------

void TestFileEngagements::deleteLeavesTheEngagedFile()
{
    auto form = start();
    QVERIFY(form);
    // Only b.txt is engaged, so the delete goes on for a.txt and c.txt.
    selectEngagedFile(*form, {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")},
                      QStringLiteral("b.txt"));
    // The question counts only the files that may go.
    dialogs->expectBox(TextMatch::exact(trFmt(QStringLiteral("msg157"), {QStringLiteral("2")})), DlgButton::Yes)
        .caption(TextMatch::key(QStringLiteral("msg157a")));

    form->actions().actDeleteFile->trigger();
    VERIFY_DIALOGS_DONE(*dialogs);
    // The repository is checked once before the files are questioned one by one.
    QCOMPARE(api->requestCount(QStringLiteral("checkReposEngagement")), 1);
    QCOMPARE(questionedPaths(), (QStringList{"docs/a.txt", "docs/b.txt", "docs/c.txt"}));
    QVERIFY(QFileInfo::exists(trashed(QStringLiteral("a.txt"))));
    QVERIFY(QFileInfo::exists(trashed(QStringLiteral("c.txt"))));
    // The fixture writes each file with its own relative path as content, so b.txt is unchanged.
    QCOMPARE(read(docs(QStringLiteral("b.txt"))), QByteArray("repo/docs/b.txt"));
    // The list keeps only the file that stayed.
    QCOMPARE(listed(*form), QStringList{"b.txt"});
    QVERIFY(dialogs->messages().contains(::tr(QStringLiteral("msg074"))));
    // Removing files marks the folder's repository as modified.
    QVERIFY(form->session().isRepoModified(data(QStringLiteral("repo/docs/"))));
}

// When every selected file is engaged, no confirmation is asked and nothing is trashed.
void TestFileEngagements::deleteOfOneEngagedFileDoesNothing()
{
    auto form = start();
    QVERIFY(form);
    selectEngagedFile(*form, {QStringLiteral("b.txt")}, QStringLiteral("b.txt"));

    form->actions().actDeleteFile->trigger();
    QVERIFY(dialogs->questions().isEmpty());
    // Only who is engaged is told: no trash was asked, so there is no outcome to report.
    QVERIFY(!dialogs->shown(TextMatch::key(QStringLiteral("msg073"))));
    QVERIFY(!dialogs->shown(TextMatch::key(QStringLiteral("msg074"))));
    // Not even the Trash folder below the XDG data folder is created.
    QVERIFY(!QFileInfo::exists(xdg + QStringLiteral("Trash")));
    QVERIFY(QFileInfo::exists(docs(QStringLiteral("b.txt"))));
    QVERIFY(!form->session().isRepoModified(data(QStringLiteral("repo/docs/"))));
}

// A reply naming only a member (By=bob) engages the whole repository: the delete stops before any
// per-file question or confirmation.
void TestFileEngagements::deleteInAnEngagedRepository()
{
    auto form = start();
    QVERIFY(form);
    showFiles(*form, QStringLiteral("repo/docs/"), {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    // No reply is queued for file checks, and the test expects none to be sent.
    api->enqueue(QStringLiteral("checkReposEngagement"), FakeReply::text(QStringLiteral("By=bob")));

    form->actions().actDeleteFile->trigger();
    QVERIFY(dialogs->shown(trFmt(QStringLiteral("msg070"), {QStringLiteral("repo"), QStringLiteral("bob")})));
    QVERIFY(dialogs->questions().isEmpty());
    QCOMPARE(api->requestCount(QStringLiteral("checkFileEngagement")), 0);
    QVERIFY(QFileInfo::exists(docs(QStringLiteral("a.txt"))));
    QVERIFY(QFileInfo::exists(docs(QStringLiteral("b.txt"))));
    QVERIFY(!QFileInfo::exists(xdg + QStringLiteral("Trash")));
}

// The form and its actions need a full application object.
QTEST_MAIN(TestFileEngagements)
#include "tst_fileengagements.moc"
