// Developer tool, not a test: starts the main window against a local fake service, logs in, lists
// the repositories of a fake Git host on the Manage page, chooses one and saves a picture of the
// page. scripts/screenshot-managepage.sh runs it under Xvfb. Usage: shot_managepage <picture.png>
#include "admin/window/ManagePage.h"
#include "core/window/TForm1.h"
#include "tests/support/FakeGitHostScripts.h"
#include "tests/support/ShotTool.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

// Returns 2 without a picture path, 1 when any step of the set-up or the clicks fails, and
// otherwise the result of shot::save.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString picture = shot::pictureArgument(argc, argv);
    if (picture.isEmpty())
        return 2;
    WindowFixture fixture;
    if (!fixture.isValid()) {
        std::fprintf(stderr, "cannot set up: %s\n", qPrintable(fixture.errorString()));
        return 1;
    }
    // Failures reported by the scripted dialogs are printed to standard error rather than being
    // lost.
    fixture.dialogs().setFailureHandler([](const QString& message) { std::fprintf(stderr, "%s\n", qPrintable(message)); });
    const FakeGitHostScripts scripts(fixture.install().exeDir());
    // The fake listRepos script prints four lines, one for each repository, which the Manage page
    // then lists.
    const bool installed = scripts.install(
        QStringLiteral("listRepos.bat"),
        "\"shop-website\",4211,\"git@gitlab.example:acme/shop-website.git\",\"acme/shop-website\",\"acme\"\n"
        "\"mobile-app\",4212,\"git@gitlab.example:acme/mobile-app.git\",\"acme/mobile-app\",\"acme\"\n"
        "\"design-assets\",4213,\"git@gitlab.example:acme/design-assets.git\",\"acme/design-assets\",\"acme\"\n"
        "\"meeting-notes\",4214,\"git@gitlab.example:acme/meeting-notes.git\",\"acme/meeting-notes\",\"acme\"\n");
    if (!installed)
        return 1;
    // getRepoActiveUsers is given a default reply of three names, one on each line.
    fixture.api().setDefault(QStringLiteral("getRepoActiveUsers"),
                             FakeReply::text(QStringLiteral("Ann_Lee\nBob_Smith\nCarla_Diaz\n")));

    TForm1* form = fixture.startLoggedIn();
    if (!form)
        return 1;
    // A fixed size of 1100 by 680.
    form->resize(1100, 680);
    form->show();
    if (!QTest::qWaitForWindowExposed(form))
        return 1;
    form->PageControl1->setCurrentWidget(&form->managePage());
    // The token field is filled before Refresh is clicked.
    form->managePage().gitlabApiToken1->setText(QStringLiteral("glpat-example-token"));
    QTest::mouseClick(form->managePage().btnRefreshRepos1, Qt::LeftButton);
    // Row 1 is the second entry; null when fewer than two were listed.
    QListWidgetItem* chosen = form->managePage().repoList1->item(1);
    if (!chosen) {
        std::fprintf(stderr, "the fake Git host listed nothing\n");
        return 1;
    }
    // The click goes to the viewport at the centre of the item's rectangle, so the selection
    // passes through the list's own mouse handling, as a user's click would.
    QTest::mouseClick(form->managePage().repoList1->viewport(), Qt::LeftButton, {}, form->managePage().repoList1->visualItemRect(chosen).center());
    return shot::save(*form, picture);
}
