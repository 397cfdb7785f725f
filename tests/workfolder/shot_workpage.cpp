// Developer tool, not a test: starts the main window on a data folder of a few repositories, shows
// the pages as a login does and saves a picture of the Work page. scripts/screenshot-workpage.sh
// runs it under Xvfb. Usage: shot_workpage <picture.png>
#include "core/window/QtDialogs.h"
#include "core/window/TForm1.h"
#include "tests/support/ShotTool.h"
#include "workfolder/FileListModel.h"
#include "workfolder/window/WorkPage.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <cstdio>

namespace {

// One file for the sample data folder: its path below that folder and its size in bytes; main()
// fills it with that many 'x' characters.
struct SampleFile {
    const char* path;
    qsizetype size;
};

// Each path starts with one of four top-level folders; main() gives three of them a ".git" folder,
// and "meeting-notes" stays a plain folder.
const SampleFile sampleFiles[] = {
    {"shop-website/index.html", 5321},       {"shop-website/style.css", 2210},
    {"shop-website/README.md", 845},         {"shop-website/checkout.js", 13877},
    {"shop-website/logo.svg", 4096},         {"shop-website/src/cart.js", 900},
    {"shop-website/images/banner.png", 88000}, {"mobile-app/build.gradle", 1400},
    {"mobile-app/README.md", 600},           {"mobile-app/app/Main.kt", 3000},
    {"design-assets/brand-guide.pdf", 420000}, {"design-assets/palette.ase", 1200},
    {"meeting-notes/2024-03-05.txt", 2400},
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString picture = shot::pictureArgument(argc, argv);
    // A missing picture argument exits with 2, apart from the 1 that the set-up failures below
    // return.
    if (picture.isEmpty())
        return 2;
    QtDialogs dialogs;
    installDialogs(&dialogs);

    shot::Install install;
    // Each later step is chained with &&, so the first failure skips the rest and only the error
    // text is printed.
    bool ok = install.isValid();
    for (const char* repo : {"shop-website", "mobile-app", "design-assets"})
        ok = ok && QDir(install.dataDir()).mkpath(QString::fromLatin1(repo) + QStringLiteral("/.git"));
    for (const SampleFile& file : sampleFiles)
        ok = ok && install.writeDataFile(QString::fromLatin1(file.path), QByteArray(file.size, 'x'));
    if (!ok) {
        std::fprintf(stderr, "cannot make the data folder: %s\n", qPrintable(install.errorString()));
        return 1;
    }

    TForm1 form;
    if (!shot::showAsAfterLogin(form))
        return 1;
    form.PageControl1->setCurrentWidget(&form.workPage());

    // dataDir() ends with "/" (see the concatenation below), and chopped(1) drops it for the tree
    // model's lookup.
    const QModelIndex data = form.workPage().folderTreeModel->index(install.dataDir().chopped(1));
    // The four top-level folders of sampleFiles; on a timeout this only warns, and the picture is
    // still saved.
    if (!QTest::qWaitFor([&] { return form.workPage().folderTreeModel->rowCount(data) == 4; }))
        std::fprintf(stderr, "the tree has not read the data folder yet\n");
    form.workPage().selectTreeFolder(install.dataDir() + QStringLiteral("shop-website/"));
    form.workPage().expandTreeSelection();
    const int row = form.workPage().fileListModel->rowOf(QStringLiteral("checkout.js"));
    // ClearAndSelect with Rows leaves checkout.js as the only selected row.
    form.workPage().ShellListView1->selectionModel()->setCurrentIndex(form.workPage().fileListModel->index(row, 0),
                                                           QItemSelectionModel::ClearAndSelect
                                                               | QItemSelectionModel::Rows);
    // Setting the index from code is not a click, so the list's click handler is called directly
    // afterwards.
    form.workPage().ShellListView1Click();
    // The tree's folders arrive from the model's reading thread.
    const auto selectedInView = [&] {
        const QRect shown = form.workPage().ShellTreeView1->visualRect(form.workPage().ShellTreeView1->currentIndex());
        return form.workPage().ShellTreeView1->viewport()->rect().contains(shown);
    };
    // Waits up to three seconds for the current folder to be scrolled into the tree's viewport; a
    // timeout only warns.
    if (!QTest::qWaitFor(selectedInView, 3000))
        std::fprintf(stderr, "the selected folder is not in view\n");
    // The exit status is whatever shot::save returns.
    return shot::save(form, picture);
}
