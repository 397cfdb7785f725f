// Session files in the profile folder and the organisation code list beside the executable.
#include "core/AppErrors.h"
#include "core/window/BottomBar.h"
#include "core/OrgCodeList.h"
#include "core/ServiceClient.h"
#include "core/window/TForm1.h"
#include "core/Translations.h"
#include "core/UserFiles.h"
#include "git/GitContext.h"
#include "platform/AppControl.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShippedEnglish.h"
#include "tests/support/TempInstall.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowFixture.h"

#include <QDir>
#include <QLabel>
#include <QTest>

#include <sys/stat.h>

namespace {

// Uses lstat rather than stat so the link itself is examined instead of the file it points to; a
// path that does not exist gives false.
bool isSymlink(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

} // namespace

// Checks how session files are written into the profile folder and how the organisation code list
// beside the executable is loaded, shown and saved; each test gets a fresh install, English texts,
// scripted dialogs and a recording host from init.
class TestUserFiles : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test, so no test sees files, dialog scripts, log entries or a terminate
    // request left by another.
    void init();
    // Tears down in the reverse order of init, unhooking the service client from host_ before the
    // install folder is removed and clearing the terminate request a test may have set.
    void cleanup();

    void writesOwnerOnlyWithoutLineEnd();
    void replacesAPlantedSymlink();
    void unknownProfileEndsTheProgram();
    void failedWriteIsToldAndLogged();
    void fullDiskLeavesNoPartOfASessionFile();
    void unsavedReminderIsShownToTheMember();
    void copiesFilesByteForByte();
    void textNamingAFileIsWrittenAsText();
    void appendToSessionFile_data();
    void appendToSessionFile();
    void readsWholeFiles();
    void orgCodeList();
    void organisationLabel_data();
    void organisationLabel();
    void savingOrganisationCodes();

private:
    // Held by pointer so each test gets a new temporary install, created in init and removed in
    // cleanup.
    std::unique_ptr<TempInstall> install_;
    // Collects the lines the code under test logs through the service client; tests compare its
    // entries.
    RecordingHost host_;
    std::unique_ptr<ShippedEnglish> english_;
    // Scripted dialogs: tests queue the expected messages and boxes with their answers and read
    // back what was shown.
    std::unique_ptr<InstalledDialogs> dialogs_;
};

void TestUserFiles::init()
{
    platform::AppControl::reset();
    install_ = std::make_unique<TempInstall>();
    QVERIFY2(install_->isValid(), qPrintable(install_->errorString()));
    english_ = std::make_unique<ShippedEnglish>();
    QVERIFY(english_->loaded());
    // Replaced with an empty recorder so entries from an earlier test do not count toward this
    // one's comparisons.
    host_ = RecordingHost();
    serviceClient().setHost(&host_);
    dialogs_ = std::make_unique<InstalledDialogs>();
}

void TestUserFiles::cleanup()
{
    dialogs_.reset();
    serviceClient().setHost(nullptr);
    english_.reset();
    install_.reset();
    platform::AppControl::reset();
}

void TestUserFiles::writesOwnerOnlyWithoutLineEnd()
{
    // The profile folder path ends with a separator, so the file name is appended directly.
    const QString path = install_->profileDir() + QStringLiteral(".zav-pb-token");
    // An older, longer text with a line end makes any leftover tail or kept line end show up in
    // the later comparison.
    QVERIFY(install_->writeProfileFile(QStringLiteral(".zav-pb-token"), "an older and much longer token text\n"));
    // Group and other read bits are set first so the mode check below proves the write resets them
    // instead of keeping the old mode.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    QVERIFY(writeStringToUserFile(QStringLiteral("tök,en"), QStringLiteral(".zav-pb-token")));
    // Expects exactly the UTF-8 bytes of the text: no line end added and nothing left of the
    // longer older content.
    QCOMPARE(readAll(path), QByteArray("t\xC3\xB6k,en"));
    QCOMPARE(modeOf(path), 0600);
    // A write that succeeds logs nothing.
    QVERIFY(host_.entries.isEmpty());
}

void TestUserFiles::replacesAPlantedSymlink()
{
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim.txt"));
    QVERIFY(TempInstall::writeFile(victim, "keep me"));
    const QString path = install_->profileDir() + QStringLiteral(".zav-sshpriv-key");
    // The session file name is made a symlink to a file outside the profile folder.
    QVERIFY(QFile::link(victim, path));

    QVERIFY(writeStringToUserFile(QStringLiteral("KEY"), QStringLiteral(".zav-sshpriv-key")));
    // The write puts a regular file in place of the link instead of writing through it.
    QVERIFY(!isSymlink(path));
    QCOMPARE(readAll(path), QByteArray("KEY"));
    QCOMPARE(modeOf(path), 0600);
    // The file the link pointed to keeps its content.
    QCOMPARE(readAll(victim), QByteArray("keep me"));
}

void TestUserFiles::unknownProfileEndsTheProgram()
{
    ScopedEnvironment env;
    // Both profile variables emptied, so no profile folder can be found.
    env.set("USERPROFILE", QByteArray());
    env.set("HOME", QByteArray());
    // The current folder is listed first to check below that an unknown profile does not lead to a
    // file written relative to it.
    const QStringList before = QDir::current().entryList(QDir::AllEntries | QDir::Hidden);

    QVERIFY(!writeStringToUserFile(QStringLiteral("x"), QStringLiteral(".zav-git-token")));
    QVERIFY(!copyFileToUserFile(install_->exeFile(QStringLiteral("duvarezi.html")), QStringLiteral(".zav-sshpriv-key")));
    // Each of the two failing calls shows the same message once.
    QCOMPARE(dialogs_->messages(), QStringList(2, ::tr(QStringLiteral("msg010"))));
    // An unknown profile requests the program's end, unlike the failed write in the next test.
    QVERIFY(platform::AppControl::terminateRequested());
    QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::Hidden), before);
    QVERIFY(!QFile::exists(install_->profileDir() + QStringLiteral(".zav-git-token")));
}

void TestUserFiles::failedWriteIsToldAndLogged()
{
    ScopedEnvironment env;
    // The profile folder is set to one that does not exist, so opening the file fails with the
    // system's error text.
    const QString folder = install_->root() + QStringLiteral("no such folder/");
    env.set("USERPROFILE", folder);
    // The dialog names the full path and the error text; the log line below names only the file.
    dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg670"), {folder + QStringLiteral(".zav-pb-token"),
                                                                          QStringLiteral("No such file or directory")})));
    QVERIFY(!writeStringToUserFile(QStringLiteral("tok"), QStringLiteral(".zav-pb-token")));
    VERIFY_DIALOGS_DONE(*dialogs_);
    // Exactly one dialog for the one failed write.
    QCOMPARE(dialogs_->calls().size(), 1);
    QCOMPARE(host_.entries, QStringList{QStringLiteral("Could not write .zav-pb-token: No such file or directory")});
    // A failed write inside a known profile does not end the program.
    QVERIFY(!platform::AppControl::terminateRequested());
}

void TestUserFiles::fullDiskLeavesNoPartOfASessionFile()
{
    const QString folder = install_->profileDir();
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The token is 5 + 200 + 8 = 213 characters, far over the 64-byte limit below, so the write
    // cannot complete.
    const QString token = QStringLiteral("org1,") + QString(200, QLatin1Char('s')) + QStringLiteral(",1.2.3.4");
    QVERIFY(install_->writeProfileFile(QStringLiteral(".zav-pb-token"), "the whole older token"));
    {
        // The size limit holds only inside this block; after it the final write succeeds again.
        const FileSizeLimit full(64);
        QVERIFY(full.ok());
        // A new file is not left empty or cut short: it is not there at all.
        QVERIFY(!writeStringToUserFile(token, QStringLiteral(".zav-git-token")));
        // A file written before keeps its whole content.
        QVERIFY(!writeStringToUserFile(QString(100, QLatin1Char('k')), QStringLiteral(".zav-pb-token")));
    }
    QVERIFY(!QFile::exists(folder + QStringLiteral(".zav-git-token")));
    QCOMPARE(readAll(folder + QStringLiteral(".zav-pb-token")), QByteArray("the whole older token"));
    // Nothing written on the way is left behind.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList(before) << QStringLiteral(".zav-pb-token"));
    // One log line per failed write, the first for the new file.
    QCOMPARE(host_.entries.size(), 2);
    QVERIFY2(host_.entries.first().startsWith(QLatin1String("Could not write .zav-git-token: ")), qPrintable(host_.entries.first()));

    // With room again the same write goes through whole.
    QVERIFY(writeStringToUserFile(token, QStringLiteral(".zav-git-token")));
    QCOMPARE(readAll(folder + QStringLiteral(".zav-git-token")), token.toUtf8());
    // A file created after earlier failures still gets owner-only permissions.
    QCOMPARE(modeOf(folder + QStringLiteral(".zav-git-token")), 0600);
}

void TestUserFiles::unsavedReminderIsShownToTheMember()
{
    const QString path = install_->exeFile(QStringLiteral("earlierwork.txt"));
    // The settings file picks English and the data folder as work root, so the form starts without
    // further questions.
    QVERIFY(install_->writeExeFile(QStringLiteral("duvarezi.ini"),
                                   "[System]\nTrLanguage=en\n[Work]\nWorkFolderRoot=" + install_->dataDir().toUtf8() + "\n"));
    TForm1 form;
    // FormCreate must succeed before the session can record modified repositories.
    QCOMPARE(form.FormCreate(), StartupResult::Ok);
    const QString alpha = install_->dataDir() + QStringLiteral("alpha \"quoted\"");
    // The 120 extra characters make the list too large for the 64-byte limit on its own.
    const QString beta = install_->dataDir() + QStringLiteral("b\u00e9ta") + QString(120, QLatin1Char('x'));
    form.gitContext().session().addModifiedRepo(alpha);
    form.gitContext().session().addModifiedRepo(beta);
    // The first box asks about the unsaved work and is answered Yes, which leads to the attempted
    // save.
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg011a")), DlgButton::Yes);
    // The list the file would have kept is shown with the reason instead of being lost.
    dialogs_->expectBox(TextMatch::contains(alpha + QLatin1Char('\n') + beta), DlgButton::Ok)
        .caption(TextMatch::key(QStringLiteral("msg011")))
        .icon(DlgIcon::Warning)
        .buttons({DlgButton::Ok});
    {
        const FileSizeLimit full(64);
        QVERIFY(full.ok());
        // Closing is still allowed although the list could not be saved.
        QVERIFY(form.FormCloseQuery());
    }
    VERIFY_DIALOGS_DONE(*dialogs_);
    // Two boxes in all: the question and the warning with the list.
    QCOMPARE(dialogs_->questions().size(), 2);
    QVERIFY2(dialogs_->questions().last().text.contains(QLatin1String("could not be saved (File too large)")),
             qPrintable(dialogs_->questions().last().text));
    // Neither the file nor any temporary file with that name is left in the executable's folder.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(install_->exeDir()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("earlierwork")),
             QStringList());
    // FormDestroy is called by hand after FormCreate, since the form is a plain object here.
    form.FormDestroy();
}

void TestUserFiles::copiesFilesByteForByte()
{
    // Carries CR LF, a NUL and a 0xff byte; the size is passed so the bytes after the NUL are
    // kept, and the copy must match exactly.
    QByteArray key("-----BEGIN KEY-----\r\nAB\0CD\xff\r\n-----END KEY-----\n", 44);
    const QString source = install_->exeFile(QStringLiteral("members/alice.priv"));
    QVERIFY(TempInstall::writeFile(source, key));
    const QString path = install_->profileDir() + QStringLiteral(".zav-sshpriv-key");

    QVERIFY(copyFileToUserFile(source, QStringLiteral(".zav-sshpriv-key")));
    QCOMPARE(readAll(path), key);
    QCOMPARE(modeOf(path), 0600);

    // A source that cannot be read is told, naming both files, and writes nothing.
    const QString missing = install_->exeFile(QStringLiteral("members/missing.priv"));
    // A missing source fails before the target is created.
    QVERIFY(!copyFileToUserFile(missing, QStringLiteral(".zav-other")));
    QVERIFY(!QFile::exists(install_->profileDir() + QStringLiteral(".zav-other")));
    QCOMPARE(host_.entries.size(), 1);
    QVERIFY(host_.entries.at(0).startsWith(QLatin1String("Could not write .zav-other: ")));
    QCOMPARE(dialogs_->messages().size(), 1);
    const QString told = dialogs_->messages().first();
    // The message names both the target path and the source path.
    QVERIFY2(told.contains(install_->profileDir() + QStringLiteral(".zav-other")) && told.contains(missing), qPrintable(told));
}

void TestUserFiles::textNamingAFileIsWrittenAsText()
{
    const QString token = install_->exeFile(QStringLiteral("duvarezi.html"));
    QVERIFY(QFile::exists(token));
    // Text is written as it is even when it names an existing file; that file's content is not
    // read.
    QVERIFY(writeStringToUserFile(token, QStringLiteral(".zav-pb-token")));
    QCOMPARE(readAll(install_->profileDir() + QStringLiteral(".zav-pb-token")), token.toUtf8());
}

void TestUserFiles::appendToSessionFile_data()
{
    // The "<missing>" value means no file is written before the call, and no file is expected
    // after it.
    QTest::addColumn<QByteArray>("before"); // "<missing>": no file
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("after");
    // Three fields on the first line take the appended text; the "already extended" and "two
    // fields" rows leave the file as it was.
    QTest::newRow("three fields") << QByteArray("org1,s1,1.2.3.4") << QStringLiteral(",12.9,77.6")
                                  << QByteArray("org1,s1,1.2.3.4,12.9,77.6");
    QTest::newRow("already extended") << QByteArray("org1,s1,1.2.3.4,12.9,77.6") << QStringLiteral(",1,2")
                                      << QByteArray("org1,s1,1.2.3.4,12.9,77.6");
    QTest::newRow("empty field counts") << QByteArray("org1,,1.2.3.4") << QStringLiteral(",12.9,77.6")
                                        << QByteArray("org1,,1.2.3.4,12.9,77.6");
    // Only the first line is kept, the text and the line are both trimmed and the CR LF is
    // dropped.
    QTest::newRow("later lines dropped, both trimmed") << QByteArray(" org1,s1,1.2.3.4 \r\nsecond line\n")
                                                       << QStringLiteral(" ,12.9,77.6 ")
                                                       << QByteArray("org1,s1,1.2.3.4,12.9,77.6");
    QTest::newRow("two fields") << QByteArray("org1,s1") << QStringLiteral(",1,2") << QByteArray("org1,s1");
    QTest::newRow("missing file") << QByteArray("<missing>") << QStringLiteral(",1,2") << QByteArray("<missing>");
}

void TestUserFiles::appendToSessionFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, text);
    QFETCH(QByteArray, after);
    const QString path = install_->profileDir() + QStringLiteral(".zav-git-token");
    // For the "<missing>" row no file is created, so the call runs with no session file.
    if (before != "<missing>")
        QVERIFY(install_->writeProfileFile(QStringLiteral(".zav-git-token"), before));

    ::appendToSessionFile(text);
    QCOMPARE(readAll(path), after);
    // The mode is checked only when the content changed, as untouched files keep the mode they
    // were written with.
    if (after != before)
        QCOMPARE(modeOf(path), 0600);
}

void TestUserFiles::readsWholeFiles()
{
    const QString path = install_->exeFile(QStringLiteral("some.txt"));
    // The file starts with a UTF-8 byte order mark.
    QVERIFY(TempInstall::writeFile(path, "\xEF\xBB\xBFline one\r\nGrüße\n"));
    // The mark is dropped while CR LF and the non-ASCII letters come through unchanged.
    QCOMPARE(readFileToString(path), QStringLiteral("line one\r\nGrüße\n"));
    // A file that cannot be read throws AppError instead of returning an empty string.
    QVERIFY_THROWS_EXCEPTION(AppError, (void)readFileToString(install_->exeFile(QStringLiteral("missing.txt"))));
}

void TestUserFiles::orgCodeList()
{
    OrgCodeList list;
    // The whole line is trimmed and split on commas; the entries keep their inner blanks, while
    // current and line are trimmed.
    list.load(QStringLiteral(" beta , alpha \n"));
    QCOMPARE(list.entries(), (QStringList{QStringLiteral("beta "), QStringLiteral(" alpha")}));
    QCOMPARE(list.current(), QStringLiteral("beta"));
    QCOMPARE(list.line(), QStringLiteral("beta,alpha"));

    // A blank line gives no entries, an empty current code and an empty line.
    list.load(QStringLiteral("  \n"));
    QVERIFY(list.entries().isEmpty());
    QCOMPARE(list.current(), QString());
    QCOMPARE(list.line(), QString());
    // Saving into an empty list trims the code and makes it the whole line.
    list.save(QStringLiteral(" gamma "));
    QCOMPARE(list.line(), QStringLiteral("gamma"));

    // A listed code chosen again goes first in the line without moving in the list; a code not
    // listed, or listed with another case, changes nothing.
    list.load(QStringLiteral("beta,alpha,gamma"));
    // The chosen code is trimmed before it is matched against the list.
    list.select(QStringLiteral(" gamma "));
    QCOMPARE(list.current(), QStringLiteral("gamma"));
    QCOMPARE(list.line(), QStringLiteral("gamma,beta,alpha"));
    QCOMPARE(list.entries(), (QStringList{QStringLiteral("beta"), QStringLiteral("alpha"), QStringLiteral("gamma")}));
    // Matching is case-sensitive, so "Alpha" is not taken as "alpha", and an unlisted code is
    // ignored.
    list.select(QStringLiteral("Alpha"));
    list.select(QStringLiteral("delta"));
    QCOMPARE(list.current(), QStringLiteral("gamma"));
}

void TestUserFiles::organisationLabel_data()
{
    // The "<missing>" value means the file is removed and not written again.
    QTest::addColumn<QByteArray>("file"); // "<missing>": no file
    QTest::addColumn<QString>("orgName");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hintKey");
    QTest::newRow("two codes") << QByteArray("beta,alpha\n") << QStringLiteral("beta") << QStringLiteral("beta")
                               << QStringLiteral("msg155b");
    QTest::newRow("blanks around codes") << QByteArray(" beta , alpha ") << QStringLiteral("beta")
                                         << QStringLiteral("beta") << QStringLiteral("msg155b");
    QTest::newRow("missing") << QByteArray("<missing>") << QString() << QStringLiteral("???") << QStringLiteral("msg155");
    QTest::newRow("empty") << QByteArray() << QString() << QStringLiteral("???") << QStringLiteral("msg155");
    QTest::newRow("only a line break") << QByteArray("\r\n") << QString() << QStringLiteral("???")
                                       << QStringLiteral("msg155");
}

void TestUserFiles::organisationLabel()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, orgName);
    QFETCH(QString, caption);
    QFETCH(QString, hintKey);
    WindowOptions options;
    // The fixture starts with a file holding "stale" so the first load has a known code.
    options.orgCodes = "stale\n";
    WindowFixture fixture(options);
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    TForm1* started = fixture.start();
    QVERIFY(started);
    TForm1& form = *started;
    form.setOrgName();
    // Proves the first load read the fixture's file, so the change below is seen by a second load.
    QCOMPARE(form.session().orgName, QStringLiteral("stale"));
    const QString path = fixture.install().exeFile(QStringLiteral("orgname.txt"));
    // Removed so that the "<missing>" row really has no file.
    QVERIFY(QFile::remove(path));
    if (file != "<missing>")
        QVERIFY(fixture.install().writeExeFile(QStringLiteral("orgname.txt"), file));

    form.setOrgName();
    QCOMPARE(form.session().orgName, orgName);
    QCOMPARE(form.bottomBar().org->text(), caption);
    QCOMPARE(form.bottomBar().org->toolTip(), ::tr(hintKey));
    // The code last remembered follows the loaded one, and is empty when there is none.
    QCOMPARE(form.session().lastHookOrg, orgName);
}

void TestUserFiles::savingOrganisationCodes()
{
    WindowOptions options;
    // The window starts without the list's contents set in the options.
    options.orgCodes.clear();
    WindowFixture fixture(options);
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    TForm1* started = fixture.start();
    QVERIFY(started);
    TForm1& form = *started;
    // This local pointer hides the member so the paths below refer to the fixture's install, not
    // the one init created.
    TempInstall* install_ = &fixture.install();
    const QString path = install_->exeFile(QStringLiteral("orgname.txt"));
    form.saveOrgNames(QStringLiteral("first"));
    // The first save writes the code alone with a line end.
    QCOMPARE(readAll(path), QByteArray("first\n"));

    QVERIFY(install_->writeExeFile(QStringLiteral("orgname.txt"), "beta,alpha\n"));
    // The list must be loaded before saving, or the save would not know the codes already listed.
    form.setOrgName();
    // A new code is trimmed and put first in front of the loaded ones.
    form.saveOrgNames(QStringLiteral(" gamma "));
    QCOMPARE(readAll(path), QByteArray("gamma,beta,alpha\n"));
    form.saveOrgNames(QStringLiteral("alpha")); // listed: neither moved nor selected
    QCOMPARE(readAll(path), QByteArray("gamma,beta,alpha\n"));
    // A blank code changes nothing.
    form.saveOrgNames(QStringLiteral("  "));
    QCOMPARE(readAll(path), QByteArray("gamma,beta,alpha\n"));
    // "Beta" does not match "beta", so it is added as a new code.
    form.saveOrgNames(QStringLiteral("Beta")); // codes differ by case
    QCOMPARE(readAll(path), QByteArray("Beta,gamma,beta,alpha\n"));
    // Saving does not change the code in use; the next load does.
    QCOMPARE(form.session().orgName, QStringLiteral("beta"));
    form.setOrgName();
    // Reloading picks the first code of the saved line.
    QCOMPARE(form.session().orgName, QStringLiteral("Beta"));
}

QTEST_MAIN(TestUserFiles)
#include "tst_userfiles.moc"
