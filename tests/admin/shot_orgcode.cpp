// Developer tool, not a test: starts the main window against a local fake service with a few
// organisation codes used before, logs in, double-clicks the organisation label and saves a
// picture of the organisation-code window it opens. scripts/screenshot-orgcode.sh runs it under
// Xvfb. Usage: shot_orgcode <picture.png>
#include "admin/window/TForm3.h"
#include "core/window/BottomBar.h"
#include "core/window/TForm1.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <picture.png>\n", argv[0]);
        return 2;
    }
    WindowOptions options;
    options.orgCodes = "acme,Design_7,north\n";
    WindowFixture fixture(options);
    if (!fixture.isValid()) {
        std::fprintf(stderr, "cannot set up: %s\n", qPrintable(fixture.errorString()));
        return 1;
    }
    TForm1* form = fixture.startLoggedIn();
    if (!form)
        return 1;
    form->resize(1100, 680);
    if (!QTest::qWaitForWindowExposed(form))
        return 1;

    bool saved = false;
    ModalAnswer answer(QStringLiteral("Form3"));
    answer.then([&](QDialog& window) {
        static_cast<TForm3&>(window).fullownernameEdit->setText(QStringLiteral("Ann Lee"));
        if (QTest::qWaitForWindowExposed(&window))
            QTest::qWait(200);
        saved = window.grab().save(QString::fromLocal8Bit(argv[1]));
        window.reject();
    });
    QTest::mouseDClick(form->bottomBar().org, Qt::LeftButton);
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
