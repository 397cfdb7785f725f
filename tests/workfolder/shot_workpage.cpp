// Developer tool, not a test: starts the main window on a data folder of a few repositories, shows
// the pages as a login does and saves a picture of the Work page. scripts/screenshot-workpage.sh
// runs it under Xvfb. Usage: shot_workpage <picture.png>
#include "core/QtDialogs.h"
#include "core/TForm1.h"
#include "tests/support/TempInstall.h"
#include "workfolder/FileListModel.h"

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

struct SampleFile {
    const char* path;
    qsizetype size;
};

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
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <picture.png>\n", argv[0]);
        return 2;
    }
    QtDialogs dialogs;
    installDialogs(&dialogs);

    TempInstallOptions options;
    options.languages = QStringList{QStringLiteral("en")};
    options.ini = QStringLiteral("[System]\nTrLanguage=en\nGreeting=0\n[Work]\nWorkFolderRoot=${DATA}\n");
    TempInstall install(options);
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
    if (form.FormCreate() != StartupResult::Ok)
        return 1;
    // What a login reveals.
    for (QWidget* page : {form.tsData, form.tsManage2, form.tsLog, form.tsStart})
        form.PageControl1->setTabVisible(form.PageControl1->indexOf(page), true);
    form.PageControl1->setCurrentWidget(form.tsData);
    for (QWidget* control : {static_cast<QWidget*>(form.currFolder), static_cast<QWidget*>(form.dataFolderBtn),
                             static_cast<QWidget*>(form.search)})
        control->show();
    form.resize(1100, 680);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;

    const QModelIndex data = form.folderTreeModel->index(install.dataDir().chopped(1));
    if (!QTest::qWaitFor([&] { return form.folderTreeModel->rowCount(data) == 4; }))
        std::fprintf(stderr, "the tree has not read the data folder yet\n");
    form.selectTreeFolder(install.dataDir() + QStringLiteral("shop-website/"));
    form.expandTreeSelection();
    const int row = form.fileListModel->rowOf(QStringLiteral("checkout.js"));
    form.ShellListView1->selectionModel()->setCurrentIndex(form.fileListModel->index(row, 0),
                                                           QItemSelectionModel::ClearAndSelect
                                                               | QItemSelectionModel::Rows);
    form.ShellListView1Click();
    // The tree's folders arrive from the model's reading thread.
    const auto selectedInView = [&] {
        const QRect shown = form.ShellTreeView1->visualRect(form.ShellTreeView1->currentIndex());
        return form.ShellTreeView1->viewport()->rect().contains(shown);
    };
    if (!QTest::qWaitFor(selectedInView, 3000))
        std::fprintf(stderr, "the selected folder is not in view\n");
    QTest::qWait(200);

    if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    form.FormDestroy();
    return 0;
}
