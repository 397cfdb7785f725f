// Developer tool, not a test: starts the main window, runs a clone whose script prints git's lines
// slowly, shows the Log page while it still runs (the output so far in the log, the running script
// and its time in the bottom bar) and saves a picture. scripts/screenshot-clonelog.sh runs it under
// Xvfb. Usage: shot_clonelog <picture.png>
#include "core/window/BottomBar.h"
#include "core/window/QtDialogs.h"
#include "core/window/TForm1.h"
#include "git/GitContext.h"
#include "git/Scripts.h"
#include "git/window/GitRuns.h"
#include "git/window/LogPage.h"
#include "tests/support/ShotTool.h"
#include "workfolder/window/WorkPage.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

namespace {

// What git prints while it clones a large repository, a line at a time; the receiving goes on
// until the script is ended.
const QByteArray slowClone = "printf \"Cloning into 'shop-website'...\\n\"\n"
                             "sleep 0.3\n"
                             "printf 'remote: Enumerating objects: 48213, done.\\n'\n"
                             "sleep 0.3\n"
                             "printf 'remote: Counting objects: 100%% (48213/48213), done.\\n'\n"
                             "sleep 0.3\n"
                             "printf 'remote: Compressing objects: 100%% (20117/20117), done.\\n'\n"
                             "i=0\n"
                             "while :; do\n"
                             "  sleep 0.25\n"
                             "  i=$((i + 3))\n"
                             "  printf 'Receiving objects:  %d%% (%d/48213), %d.%02d MiB | 2.41 MiB/s\\r' "
                             "$i $((i * 48213 / 100)) $((i * 3)) $((i * 7 % 100))\n"
                             "done\n";

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString picture = shot::pictureArgument(argc, argv);
    if (picture.isEmpty())
        return 2;
    QtDialogs dialogs;
    installDialogs(&dialogs);

    TempInstallOptions options = shot::installOptions();
    options.extraFiles.insert(QStringLiteral("gClone.sh"), slowClone);
    shot::Install install(options);
    if (!install.isValid()) {
        std::fprintf(stderr, "cannot make the install: %s\n", qPrintable(install.errorString()));
        return 1;
    }

    TForm1 form;
    if (!shot::showAsAfterLogin(form))
        return 1;
    form.workPage().selectTreeFolder(install.dataDir());
    QPlainTextEdit* log = form.logPage().MemoLog;
    log->clear();
    form.gitRuns().RunExeBatch(scripts::clone, QStringLiteral("git@githost.example:team/shop-website.git"),
                     QStringLiteral("shop-website"), BatchEnd::Clone);
    // A clone leaves the page where it was; the member turns to the Log page to follow it.
    form.PageControl1->setCurrentWidget(&form.logPage());
    if (!QTest::qWaitFor([&] { return log->toPlainText().contains(QStringLiteral("Receiving objects:  24%")); },
                         30000)) {
        std::fprintf(stderr, "the clone's lines did not come:\n%s\n", qPrintable(log->toPlainText()));
        return 1;
    }
    if (!form.gitRuns().batchRunning() || !form.bottomBar().batchStatus->isVisible()) {
        std::fprintf(stderr, "the bottom bar does not show the running clone\n");
        return 1;
    }
    return shot::save(form, picture);
}
