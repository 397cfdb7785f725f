// Judging a Git script's output: one table of (script, output) and what follows from it.
#include "git/BatchJudge.h"
#include "git/Scripts.h"

#include <QTest>

using Report = BatchJudgement::Report;
// Declared as a metatype so that Report can be a column of the data tables.
Q_DECLARE_METATYPE(Report)

class TestBatchJudge : public QObject {
    Q_OBJECT

private slots:
    void judge_data();
    void judge();
    void scanFindsTextsWherever_data();
    void scanFindsTextsWherever();
    void exitStatus_data();
    void exitStatus();
    void pulledAfter_data();
    void pulledAfter();
};

void TestBatchJudge::judge_data()
{
    // Every row is judged with exit status 0, so only the script's name and the printed text
    // decide the outcome.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("output");
    QTest::addColumn<Report>("report");
    QTest::addColumn<bool>("clean");
    QTest::addColumn<bool>("deleteEvents");

    const QString upToDate = QStringLiteral("Already up to date.\n");
    const QString nothing = QStringLiteral("On branch main\nnothing to commit, working tree clean\n");
    const QString ahead = QStringLiteral("On branch main\nYour branch is ahead of 'origin/main' by 1 commit.\n"
                                         "  (use \"git push\" to publish your local commits)\n\n"
                                         "nothing to commit, working tree clean\n");
    const QString rejected = QStringLiteral(" ! [rejected]        main -> main (fetch first)\n"
                                            "error: failed to push some refs to 'git@githost.example:group/shop.git'\n");
    const QString pushed = QStringLiteral("To git@githost.example:group/shop.git\n   1a2b3c4..5d6e7f8  main -> main\n");

    // "Already up to date." marks the repository clean after a pull, but a pull never deletes the
    // events.
    QTest::newRow("pull up to date") << scripts::pull << upToDate << Report::None << true << false;
    QTest::newRow("pull with changes") << scripts::pull << QStringLiteral("Fast-forward\n a.txt | 1 +\n")
                                       << Report::None << false << false;
    QTest::newRow("pull fatal") << scripts::pull << QStringLiteral("fatal: x\n") << Report::Error << false << false;
    // The scan seeks "ready up to date", so the hyphenated "up-to-date" is not found and the
    // repository is not marked clean.
    QTest::newRow("pull, old hyphenated form") << scripts::pull << QStringLiteral("Already up-to-date.\n")
                                               << Report::None << false << false;
    // "already up to date" still holds "ready up to date", so the lower-case first letter is found
    // and the repository is marked clean.
    QTest::newRow("pull, lower-case first letter") << scripts::pull << QStringLiteral("already up to date\n")
                                                   << Report::None << true << false;
    // A push without any error text, even one that printed nothing, marks clean and deletes the
    // events.
    QTest::newRow("push without error") << scripts::push << pushed << Report::None << true << true;
    QTest::newRow("push with nothing printed") << scripts::push << QString() << Report::None << true << true;
    QTest::newRow("push rejected") << scripts::push << rejected << Report::Error << false << false;
    QTest::newRow("add-commit-push, nothing to commit") << scripts::addAndSend << nothing + QStringLiteral("Everything up-to-date\n")
                                                        << Report::None << true << true;
    QTest::newRow("add-commit-push, an error line beside working tree clean")
        << scripts::addAndSend << QStringLiteral("error: x\n") + nothing << Report::None << true << true;
    QTest::newRow("add-commit-push, push failed after an empty commit")
        << scripts::addAndSend << nothing + rejected << Report::Error << false << false;
    QTest::newRow("failed to push without an error prefix") << scripts::push << QStringLiteral("failed to push\n")
                                                           << Report::Error << false << false;
    QTest::newRow("host key and fatal") << scripts::push
                                        << QStringLiteral("Host key verification failed.\nfatal: Could not read from remote repository.\n")
                                        << Report::HostKey << false << false;
    QTest::newRow("host key beside working tree clean") << scripts::addAndSend
                                                        << nothing + QStringLiteral("Host key verification failed.\n")
                                                        << Report::HostKey << false << false;
    QTest::newRow("commit with changes") << scripts::commit << QStringLiteral("[main 1a2b3c4] m\n 1 file changed\n")
                                         << Report::None << false << false;
    QTest::newRow("commit, nothing to commit") << scripts::commit << nothing << Report::None << true << false;
    // For a commit, "nothing to commit" and "working tree clean" together mark clean only without
    // "Your branch is ahead"; unpushed commits keep the mark off.
    QTest::newRow("commit, nothing to commit but commits unpushed") << scripts::commit << ahead << Report::None << false << false;
    QTest::newRow("commit, only one of the two texts") << scripts::commit << QStringLiteral("working tree clean\n")
                                                       << Report::None << false << false;
    // For add-commit-push the ahead text does not matter once the push went through.
    QTest::newRow("add-commit-push, ahead but pushed") << scripts::addAndSend << ahead + pushed << Report::None << true << true;
    // The scan seeks "rror:", so "Error:" is found; "ERROR:" holds "RROR:", which is not found,
    // and the push counts as clean.
    QTest::newRow("Error: with a capital") << scripts::commit << QStringLiteral("Error: x\n") << Report::Error << false << false;
    QTest::newRow("ERROR: in capitals is not caught") << scripts::push << QStringLiteral("ERROR: x\n") << Report::None << true << true;
    // "Fatal:" holds "atal:", the text the scan seeks.
    QTest::newRow("Fatal: with a capital") << scripts::add << QStringLiteral("Fatal: x\n") << Report::Error << false << false;
    // Names that are not exactly one of the script constants get no clean mark and delete nothing,
    // even after "Already up to date.".
    QTest::newRow("script name compared whole") << QStringLiteral("\\gpull.bat") << upToDate << Report::None << false << false;
    QTest::newRow("script name without its backslash") << QStringLiteral("gPush.bat") << pushed << Report::None << false << false;
    QTest::newRow("add") << scripts::add << QStringLiteral("M  a.txt\n") << Report::None << false << false;
    QTest::newRow("clone") << scripts::clone << QStringLiteral("Cloning into 'shop'...\n") << Report::None << false << false;
    QTest::newRow("clone fails") << scripts::clone << QStringLiteral("fatal: repository not found\n") << Report::Error << false << false;
    // Bytes that match no text are judged like an empty output: a push without errors.
    QTest::newRow("garbage") << scripts::push << QStringLiteral("\x01\x02\xff\n\n") << Report::None << true << true;
    // Where a text sought lies: at the very start, at the very end of a long output, cut short there.
    QTest::newRow("error text alone, no line feed") << scripts::push << QStringLiteral("fatal:") << Report::Error << false << false;
    QTest::newRow("error text last of a long output")
        << scripts::push << QString(100000, QLatin1Char('r')) + QStringLiteral("failed to push") << Report::Error << false << false;
    // "rror" without its colon is not "rror:", so 100000 characters and a cut-off word still count
    // as success.
    QTest::newRow("error text cut at the end") << scripts::push << QString(100000, QLatin1Char('x')) + QStringLiteral("rror")
                                               << Report::None << true << true;
    QTest::newRow("texts beside non-ASCII") << scripts::pull << QStringLiteral("ü✓Already up to date.ü") << Report::None << true << false;
}

void TestBatchJudge::judge()
{
    QFETCH(QString, script);
    QFETCH(QString, output);
    QFETCH(Report, report);
    QFETCH(bool, clean);
    QFETCH(bool, deleteEvents);
    // The 0 is the exit status.
    const BatchJudgement judged = judgeBatchOutput(script, output, 0);
    QCOMPARE(judged.report, report);
    QCOMPARE(judged.markClean, clean);
    QCOMPARE(judged.deleteEvents, deleteEvents);
}

void TestBatchJudge::scanFindsTextsWherever_data()
{
    // The enum is passed as an int, because only Report is declared as a metatype.
    QTest::addColumn<int>("text");
    QTest::addColumn<QString>("sought");
    QTest::newRow("host key") << int(BatchOutputScan::HostKeyFailed) << QStringLiteral("Host key verification failed");
    QTest::newRow("error") << int(BatchOutputScan::ErrorWord) << QStringLiteral("rror:");
    QTest::newRow("fatal") << int(BatchOutputScan::FatalWord) << QStringLiteral("atal:");
    QTest::newRow("clean") << int(BatchOutputScan::TreeClean) << QStringLiteral("working tree clean");
    QTest::newRow("push failed") << int(BatchOutputScan::PushFailed) << QStringLiteral("failed to push");
    QTest::newRow("nothing to commit") << int(BatchOutputScan::NothingToCommit) << QStringLiteral("nothing to commit");
    QTest::newRow("ahead") << int(BatchOutputScan::BranchAhead) << QStringLiteral("Your branch is ahead");
    QTest::newRow("up to date") << int(BatchOutputScan::UpToDate) << QStringLiteral("ready up to date");
}

void TestBatchJudge::scanFindsTextsWherever()
{
    QFETCH(int, text);
    QFETCH(QString, sought);
    // The text at every place of an output of odd characters (one of them beyond Latin-1 with the
    // low byte of a colon), so that it lies across each boundary of the characters looked at
    // together; and look-alikes that differ in one
    // character by a character of the same low byte, or of another case, never count.
    const QString odd = QStringLiteral("rem\"ote: ü✓\r\n\t") + QChar(0x013A) + QChar(0x0172) + QStringLiteral("Ho wo fa mm Yo dy r: l:");
    // The variants are the sought text itself, each copy with one character raised by 0x100 (same
    // low byte, another character), and each copy with one letter's case flipped.
    QStringList variants{sought};
    for (qsizetype i = 0; i < sought.size(); ++i) {
        QString bumped = sought;
        bumped[i] = QChar(bumped[i].unicode() + 0x100);
        variants << bumped;
        QString cased = sought;
        cased[i] = cased[i].isUpper() ? cased[i].toLower() : cased[i].toUpper();
        // Flipping a non-letter leaves it as it was, so that copy would repeat the text itself and
        // is skipped.
        if (cased != sought)
            variants << cased;
    }
    for (const QString& variant : variants) {
        // `odd` is 39 characters, so a prefix of up to 40 from the doubled text covers it whole;
        // `at % 7` adds a suffix of 0 to 6 characters after the variant.
        for (qsizetype at = 0; at <= 40; ++at) {
            const QString output = odd.repeated(2).left(at) + variant + odd.left(at % 7);
            // The expected result comes from contains() on the whole output, so a look-alike
            // counts only where the surrounding characters happen to form the real text.
            const bool expected = output.contains(sought);
            QVERIFY2(BatchOutputScan::of(output).found(BatchOutputScan::Text(text)) == expected, qPrintable(output));
        }
    }
}

void TestBatchJudge::exitStatus_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("output");
    // Exit status 127 (command not found) and 126 (not executable) mean an error whatever was
    // printed, even nothing or "working tree clean".
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<Report>("report");
    QTest::addColumn<bool>("clean");

    const QString nothing = QStringLiteral("On branch main\nnothing to commit, working tree clean\n");
    const QString notFound = QStringLiteral("/app/gPush.sh: 7: git: not found\n");
    QTest::newRow("push, command not found") << scripts::push << notFound << 127 << Report::Error << false;
    QTest::newRow("pull, not executable") << scripts::pull << QStringLiteral("/app/gPull.sh: 7: git: Permission denied\n")
                                          << 126 << Report::Error << false;
    QTest::newRow("pull, command not found, nothing printed") << scripts::pull << QString() << 127 << Report::Error << false;
    QTest::newRow("127 beside working tree clean") << scripts::addAndSend << nothing + notFound << 127 << Report::Error << false;
    // A host-key failure is still reported as HostKey when the status is 127.
    QTest::newRow("host key still comes first") << scripts::push << QStringLiteral("Host key verification failed.\n") << 127
                                                << Report::HostKey << false;
    // Every other status is left to the text: git commit with nothing to commit exits 1.
    QTest::newRow("commit, nothing to commit, 1") << scripts::commit << nothing << 1 << Report::None << true;
    // Statuses 128, 125 and -1 (ended by a signal) are left to the text; here no Git text is
    // found, so the push counts as clean.
    QTest::newRow("push, 128 without a Git text") << scripts::push << QStringLiteral("done\n") << 128 << Report::None << true;
    QTest::newRow("push, ended by a signal") << scripts::push << QString() << -1 << Report::None << true;
    QTest::newRow("push, 125") << scripts::push << QString() << 125 << Report::None << true;
}

void TestBatchJudge::exitStatus()
{
    QFETCH(QString, script);
    QFETCH(QString, output);
    QFETCH(int, exitStatus);
    QFETCH(Report, report);
    QFETCH(bool, clean);
    const BatchJudgement judged = judgeBatchOutput(script, output, exitStatus);
    QCOMPARE(judged.report, report);
    QCOMPARE(judged.markClean, clean);
}

// The table lists which scripts leave the repository marked as pulled after they ran.
void TestBatchJudge::pulledAfter_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("pulled");
    QTest::newRow("pull") << scripts::pull << true;
    QTest::newRow("add-commit-push") << scripts::addAndSend << true;
    QTest::newRow("restore to a commit") << scripts::restoreToCommit << true;
    QTest::newRow("restore files to a commit") << scripts::restoreFilesToCommit << true;
    QTest::newRow("push") << scripts::push << false;
    QTest::newRow("commit") << scripts::commit << false;
    QTest::newRow("clone") << scripts::clone << false;
    // The name is compared with its case, so a different case is not a pull.
    QTest::newRow("other case") << QStringLiteral("\\GPull.bat") << false;
}

void TestBatchJudge::pulledAfter()
{
    QFETCH(QString, script);
    QFETCH(bool, pulled);
    QCOMPARE(marksRepoPulled(script), pulled);
}

// Judging works on text alone, so no GUI application is made.
QTEST_GUILESS_MAIN(TestBatchJudge)
#include "tst_batchjudge.moc"
