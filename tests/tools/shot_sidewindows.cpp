// Developer tool, not a test: the main window and its side windows (the capture window and the
// launcher) as they first show, on an X server of the tool's own with a window manager (openbox),
// made in the order the program makes them. Saves the whole screen, at half size, and prints each
// window's frame. scripts/screenshot-sidewindows.sh runs it. Usage: shot_sidewindows <picture.png>
#include "core/window/TForm1.h"
#include "tools/window/CompanionWindows.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/WindowFixture.h"
#include "tools/TForm4.h"
#include "tools/TcaptureFrm.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <cstdio>

namespace {

void tell(const char* name, const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    std::printf("%-15s frame %4d,%4d  %4d x %4d\n", name, frame.x(), frame.y(), frame.width(), frame.height());
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <picture.png>\n", argv[0]);
        return 2;
    }
    PrivateXServer server({QSize(1920, 1080), true});
    if (server.reason()) {
        std::fprintf(stderr, "no X server: %s\n", server.reason());
        return 1;
    }
    server.useForThisProgram();
    QApplication app(argc, argv);
    WindowFixture fixture;
    if (!fixture.isValid()) {
        std::fprintf(stderr, "cannot set up: %s\n", qPrintable(fixture.errorString()));
        return 1;
    }
    TForm1* form = fixture.start();
    if (!form)
        return 1;
    TcaptureFrm capture(form->companions().captureHost());
    TForm4 launcher(form->companions().launcherHost());
    form->companions().dockSideWindows();
    form->show();
    form->setOrgName();
    if (!QTest::qWaitForWindowExposed(form))
        return 1;
    form->capShowExecute();
    form->shortcutLauncherExecute();
    const auto framed = [](const QWidget& window) { return window.frameGeometry().top() < window.geometry().top(); };
    if (!QTest::qWaitForWindowExposed(&capture) || !QTest::qWaitForWindowExposed(&launcher)
        || !QTest::qWaitFor([&] { return framed(*form) && framed(capture) && framed(launcher); }, 10000)) {
        std::fprintf(stderr, "the windows were not shown framed\n");
        return 1;
    }
    // The window manager draws its frames after the windows are framed.
    QTest::qWait(500);
    tell("main window", *form);
    tell("capture window", capture);
    tell("launcher", launcher);
    const QPixmap screen = form->screen()->grabWindow(0);
    if (screen.isNull() || !screen.scaled(screen.size() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 .save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
