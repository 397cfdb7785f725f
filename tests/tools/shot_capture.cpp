// Developer tool, not a test: starts the main window against a local fake service, logs in, lets
// the capture window take a few copied texts, picks one as a card and saves a picture of the main
// window with the capture window beside it. scripts/screenshot-capture.sh runs it under Xvfb.
// Usage: shot_capture <picture.png>
#include "core/window/TForm1.h"
#include "tests/support/WindowFixture.h"
#include "tools/window/CompanionWindows.h"
#include "tools/TcaptureFrm.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <picture.png>\n", argv[0]);
        return 2;
    }
    WindowFixture fixture;
    if (!fixture.isValid()) {
        std::fprintf(stderr, "cannot set up: %s\n", qPrintable(fixture.errorString()));
        return 1;
    }
    fixture.api().setDefault(QStringLiteral("getUserMemberships"),
                             FakeReply::text(QStringLiteral("Website relaunch:17,Support desk:23,Office move:31")));
    TForm1* form = fixture.start();
    if (!form)
        return 1;
    TcaptureFrm capture(form->companions().captureHost());
    if (!fixture.login())
        return 1;
    form->resize(900, 620);
    form->show();

    for (const char* text : {"Printer on floor 2 jams with A3 paper",
                             "Ask Maria for the new logo files\n(the SVG ones, not the PNGs)",
                             "https://example.com/tickets/4711",
                             "Order: 3 monitors, 2 docking stations"})
        QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
    QTest::qWait(100);
    capture.KanGroups->setCurrentIndex(1);
    capture.capListBox->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    capture.capListBoxClick();
    capture.titleEdit->setText(QStringLiteral("New logo files"));
    capture.resize(360, form->height());
    if (!QTest::qWaitForWindowExposed(form) || !QTest::qWaitForWindowExposed(&capture))
        return 1;
    QTest::qWait(200);

    const QPixmap main = form->grab();
    const QPixmap side = capture.grab();
    QPixmap both(main.width() + 8 + side.width(), std::max(main.height(), side.height()));
    both.fill(Qt::darkGray);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, main);
    painter.drawPixmap(main.width() + 8, 0, side);
    painter.end();
    if (!both.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
