// Developer tool, not a test: starts the main window on a data folder with a repository of a few
// commits, shows its commit history on the Log page with one "ID:" line selected, and saves a
// picture. scripts/screenshot-logpage.sh runs it under Xvfb. Usage: shot_logpage <picture.png>
#include "core/window/QtDialogs.h"
#include "core/window/TForm1.h"
#include "git/window/LogPage.h"
#include "tests/support/ShotTool.h"
#include "workfolder/window/WorkPage.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <cstdio>

namespace {

// One commit of the sample repository: its author goes into user.name, its date into --date, its
// file is written before the commit and its message is passed whole to -m.
struct SampleCommit {
    const char* author;
    const char* date;
    const char* file;
    const char* message;
};

// Committed in this order, so the last row is the newest commit and comes first in the history;
// the texts hold non-ASCII letters, a message with a body after a blank line and one with a braced
// prefix.
const SampleCommit sampleCommits[] = {
    {"Ann Lee", "2024-03-04T09:12:00+0100", "index.html", "First page of the shop"},
    {"Bo Berg", "2024-03-05T14:30:00+0100", "style.css", "Colours from the brand guide\n\nThe palette of March."},
    {"Ann Lee", "2024-03-06T10:05:00+0100", "checkout.js",
     "{Ann Lee:572032da23064ea753c6e55124fb993e:1709715900} Checkout with the new cart"},
    {"Zoë Ünal", "2024-03-07T16:45:00+0100", "README.md", "How to run the site locally"},
};

// Success needs all three: git finished within 30 seconds, was not ended by a crash, and returned
// exit code 0; a git that cannot be started never finishes, so the result is false.
bool git(const QString& repo, const QStringList& args)
{
    QProcess process;
    process.setWorkingDirectory(repo);
    process.start(QStringLiteral("git"), args);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The file path is built from the literal folder "shop-website/", so it must match the folder
// `repo` ends in; the first failing git or write stops the loop with false.
bool makeRepository(TempInstall& install, const QString& repo)
{
    if (!git(install.dataDir(), {QStringLiteral("init"), QStringLiteral("-q"), repo})
        || !git(repo, {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"),
                       QStringLiteral("git@githost.example:team/shop-website.git")}))
        return false;
    for (const SampleCommit& commit : sampleCommits) {
        // Every sample names a different file, so each `add -A` finds a new 200-byte file and each
        // commit has a change to record.
        if (!install.writeDataFile(QStringLiteral("shop-website/") + QString::fromLatin1(commit.file), QByteArray(200, 'x')))
            return false;
        const QString author = QString::fromUtf8(commit.author);
        // The name and email are set with -c for this one command only, so no git configuration is
        // read or changed for them.
        if (!git(repo, {QStringLiteral("add"), QStringLiteral("-A")})
            || !git(repo, {QStringLiteral("-c"), QStringLiteral("user.name=") + author, QStringLiteral("-c"),
                           QStringLiteral("user.email=member@example.com"), QStringLiteral("commit"), QStringLiteral("-q"),
                           QStringLiteral("--date=") + QString::fromLatin1(commit.date), QStringLiteral("-m"),
                           QString::fromUtf8(commit.message)}))
            return false;
    }
    return true;
}

} // namespace

// Exits with 2 when no picture path is given, with 1 when the repository, the window or the
// history cannot be made, and otherwise with what the save returns.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString picture = shot::pictureArgument(argc, argv);
    if (picture.isEmpty())
        return 2;
    QtDialogs dialogs;
    installDialogs(&dialogs);

    shot::Install install;
    const QString repo = install.dataDir() + QStringLiteral("shop-website/");
    if (!install.isValid() || !QDir().mkpath(repo) || !makeRepository(install, repo)) {
        std::fprintf(stderr, "cannot make the repository: %s\n", qPrintable(install.errorString()));
        return 1;
    }

    TForm1 form;
    if (!shot::showAsAfterLogin(form))
        return 1;

    form.workPage().selectTreeFolder(repo);
    form.logPage().MemoLog->clear();
    form.gitCommitHistoryExecute();
    // The member selects the id of the second commit from the top: the revert button appears.
    QTextCursor cursor = form.logPage().MemoLog->document()->find(QStringLiteral("ID:"));
    // The second search starts at the end of the first match, so `cursor` lands on the second
    // "ID:" of the log; with fewer than two it is null.
    cursor = form.logPage().MemoLog->document()->find(QStringLiteral("ID:"), cursor);
    if (cursor.isNull()) {
        std::fprintf(stderr, "no history in the log:\n%s\n", qPrintable(form.logPage().MemoLog->toPlainText()));
        return 1;
    }
    // Collapsing to the start of the match and then extending to the end of the block selects the
    // whole "ID:" line, not only the three found characters.
    cursor.setPosition(cursor.selectionStart());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    form.logPage().MemoLog->setTextCursor(cursor);
    // The release comes after the selection is set, as at the end of a drag, so the page sees the
    // selected line when it reacts.
    QTest::mouseRelease(form.logPage().MemoLog->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    return shot::save(form, picture);
}
