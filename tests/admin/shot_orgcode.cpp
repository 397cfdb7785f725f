// Developer tool, not a test: starts the main window with a few organisation codes used before and
// saves a picture of the organisation-code window as it opens from the organisation label.
// scripts/screenshot-orgcode.sh runs it under Xvfb. Usage: shot_orgcode <picture.png>
#include "admin/TForm3.h"
#include "core/QtDialogs.h"
#include "core/TForm1.h"
#include "tests/support/TempInstall.h"

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include <cstdio>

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
    options.extraFiles.insert(QStringLiteral("orgname.txt"), "acme,Design_7,north\n");
    TempInstall install(options);
    if (!install.isValid()) {
        std::fprintf(stderr, "cannot make the install: %s\n", qPrintable(install.errorString()));
        return 1;
    }

    TForm1 form;
    if (form.FormCreate() != StartupResult::Ok)
        return 1;
    form.setOrgName();
    form.resize(1100, 680);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;

    TForm3& window = orgCodeWindow(form.orgCodeHost(), &form);
    window.fullownernameEdit->setText(QStringLiteral("Ann Lee"));
    bool saved = false;
    QTimer::singleShot(0, &window, [&] {
        if (QTest::qWaitForWindowExposed(&window))
            QTest::qWait(200);
        saved = window.grab().save(QString::fromLocal8Bit(argv[1]));
        window.reject();
    });
    window.ask(form.session().orgName);
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    form.FormDestroy();
    return 0;
}
