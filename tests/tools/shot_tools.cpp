// Developer tool, not a test: starts the main window against a local fake service, logs in, opens
// the shortcut launcher on a desktop folder of a few shortcuts and the search window with the hits
// of a search, the first one opened on the Work page, and saves one picture: the launcher, the main window and the search window side by
// side. scripts/screenshot-tools.sh runs it under Xvfb.
// Usage: shot_tools <picture.png>
#include "core/window/TForm1.h"
#include "platform/DesktopShortcuts.h"
#include "tests/support/WindowFixture.h"
#include "tools/window/CompanionWindows.h"
#include "tools/TForm4.h"
#include "tools/TForm5.h"
#include "workfolder/window/WorkPage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <cstdio>

namespace {

bool addEntry(const QString& folder, const QString& file, const QByteArray& body)
{
    const QString path = folder + file;
    return TempInstall::writeFile(path, "[Desktop Entry]\nType=Application\n" + body)
        && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <picture.png>\n", argv[0]);
        return 2;
    }
    QTemporaryDir desktop;
    const QString folder = desktop.path() + QLatin1Char('/');
    if (!addEntry(folder, QStringLiteral("editor.desktop"), "Name=Text Editor\nExec=sh -c editor %F\nIcon=accessories-text-editor\n")
        || !addEntry(folder, QStringLiteral("sheets.desktop"), "Name=Spreadsheets\nExec=sh -c sheets %F\nIcon=x-office-spreadsheet\n")
        || !addEntry(folder, QStringLiteral("term.desktop"), "Name=Terminal\nExec=sh -c terminal\nIcon=utilities-terminal\n")
        || !addEntry(folder, QStringLiteral("backup.desktop"), "Name=Backup.exe - Shortcut\nExec=sh -c backup\n")) {
        std::fprintf(stderr, "cannot write the desktop shortcuts\n");
        return 1;
    }
    platform::setDesktopFoldersOverride(QStringList{folder});

    WindowFixture fixture;
    if (!fixture.isValid()) {
        std::fprintf(stderr, "cannot set up: %s\n", qPrintable(fixture.errorString()));
        return 1;
    }
    for (const char* file : {"(website)/pages/index.html", "(website)/pages/contact.html", "(website)/notes.txt",
                             "(website)/.git/HEAD"})
        if (!TempInstall::writeFile(fixture.data(QString::fromUtf8(file)), "x"))
            return 1;
    fixture.api().setDefault(QStringLiteral("generalSearch"),
                             FakeReply::text(QStringLiteral("(website)/pages/contact.html,(website)/notes.txt,"
                                                            "KB:Website relaunch=Update the contact page,"
                                                            "\"KB:Support desk=Phone numbers%29 new and old\"")));
    TForm1* form = fixture.start();
    if (!form)
        return 1;
    TForm4 launcher(form->companions().launcherHost());
    TForm5 search(form->companions().searchHost());
    if (!fixture.login())
        return 1;
    form->resize(900, 620);
    form->show();
    form->workPage().selectTreeFolder(fixture.data(QStringLiteral("(website)/pages/")));
    form->shortcutLauncherExecute();
    launcher.ListBox1->setCurrentItem(launcher.ListBox1->topLevelItem(0));
    form->searchClick();
    search.searchval->setText(QStringLiteral("contact"));
    search.doSearchClick();
    // The first hit opened: the Work page at the file.
    search.results->setCurrentRow(0);
    search.resultsClick();
    search.resize(420, 360);
    if (!QTest::qWaitForWindowExposed(form) || !QTest::qWaitForWindowExposed(&launcher)
        || !QTest::qWaitForWindowExposed(&search))
        return 1;
    QTest::qWait(200);

    const QPixmap left = launcher.grab();
    const QPixmap middle = form->grab();
    const QPixmap right = search.grab();
    QPixmap all(left.width() + middle.width() + right.width() + 16,
                std::max({left.height(), middle.height(), right.height()}));
    all.fill(Qt::darkGray);
    QPainter painter(&all);
    painter.drawPixmap(0, 0, left);
    painter.drawPixmap(left.width() + 8, 0, middle);
    painter.drawPixmap(left.width() + middle.width() + 16, 0, right);
    painter.end();
    if (!all.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
