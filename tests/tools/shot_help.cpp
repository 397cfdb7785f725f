// Developer tool, not a test: one picture of the main window's Info page and, beside it, the help
// viewer, each showing a page with an image served by a help site on this machine.
// scripts/screenshot-help.sh runs it under Xvfb. Usage: shot_help <picture.png>
#include "core/window/InfoPage.h"
#include "core/window/QtDialogs.h"
#include "core/window/TForm1.h"
#include "tests/support/ShotTool.h"
#include "tests/support/TempInstall.h"
#include "tests/tools/HelpSite.h"
#include "tools/HtmlView.h"
#include "tools/TForm6.h"
#include "workfolder/window/WorkPage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <cstdio>

namespace {

// A picture for the pages: a banner with a few repository boxes and arrows between them.
QByteArray banner(const QString& caption)
{
    QImage image(QSize(420, 120), QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 420, 120);
    sky.setColorAt(0, QColor(0x1f, 0x6f, 0xb2));
    sky.setColorAt(1, QColor(0x5c, 0xb8, 0x9b));
    painter.fillRect(image.rect(), sky);
    painter.setPen(QPen(Qt::white, 2));
    for (int i = 0; i < 3; ++i) {
        const QRect box(30 + i * 130, 45, 90, 50);
        painter.drawRoundedRect(box, 8, 8);
        if (i < 2)
            painter.drawLine(box.right() + 6, box.center().y(), box.right() + 34, box.center().y());
    }
    QFont font = painter.font();
    font.setPointSize(13);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 8, 420, 30), Qt::AlignCenter, caption);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The two windows side by side, as they stand on the screen.
bool save(QWidget& left, QWidget& right, const QString& path)
{
    const QPixmap a = left.grab();
    const QPixmap b = right.grab();
    QPixmap both(a.width() + 16 + b.width(), std::max(a.height(), b.height()));
    both.fill(QColor(0x30, 0x30, 0x38));
    QPainter painter(&both);
    painter.drawPixmap(0, 0, a);
    painter.drawPixmap(a.width() + 16, (both.height() - b.height()) / 2, b);
    painter.end();
    if (both.save(path))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString picture = shot::pictureArgument(argc, argv);
    if (picture.isEmpty())
        return 2;
    QtDialogs dialogs;
    installDialogs(&dialogs);

    HelpSite site;
    site.serveImage(QStringLiteral("img/office.png"), banner(QStringLiteral("Your team's repositories")));
    site.serveImage(QStringLiteral("img/push.png"), banner(QStringLiteral("Add, commit and push")));
    site.servePage(QStringLiteral("office"),
                   QStringLiteral("<h2>News from your organisation</h2><p><img src=\"%1/img/office.png\"></p>"
                                  "<p>Three repositories were created this week. Remember to pull before you start "
                                  "and to push when you are done.</p><ul><li><a href=\"%1/gitpush?do=export_xhtml\">"
                                  "How pushing works</a></li><li><a href=\"https://example.org/\">The project's site</a>"
                                  "</li></ul>")
                       .arg(site.site()));
    site.servePage(QStringLiteral("ShellTreeView1"),
                   QStringLiteral("<h1>The folder tree</h1><p><img src=\"/img/push.png\"></p><p>The tree shows the data "
                                  "folder and the repositories in it. Right-click a folder for the Git commands:</p>"
                                  "<ol><li><b>Git Pull</b> fetches the work of the others.</li><li><b>Add n' Push</b> "
                                  "sends yours.</li></ol><p>See also <a href=\"gitpush?do=export_xhtml\">pushing</a>."
                                  "</p>"));

    // The help site's lines come first: the first line with a key is the one read.
    TempInstallOptions options = shot::installOptions();
    options.ini = QStringLiteral("[System]\nHelpSite=%1/\nInfoHTML=%1/office?do=export_xhtml\n").arg(site.site())
                  + options.ini.value_or(QString());
    shot::Install install(options);
    if (!install.isValid() || !site.isListening()) {
        std::fprintf(stderr, "cannot set up: %s\n", qPrintable(install.errorString()));
        return 1;
    }

    TForm1 form;
    if (!shot::showAsAfterLogin(form))
        return 1;
    form.resize(1000, 640);
    form.PageControl1->setCurrentWidget(&form.workPage());

    // The member chooses the Info page: its page comes from the help site, with its picture.
    QTabBar* tabs = form.PageControl1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(form.PageControl1->indexOf(&form.infoPage())).center());
    QTest::qWait(200);

    // F1 over the folder tree opens its page in the help viewer.
    QStatusTipEvent tip(QStringLiteral("The folders of the data folder"));
    QCoreApplication::sendEvent(form.workPage().ShellTreeView1->viewport(), &tip);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(form.workPage().ShellTreeView1, &f1);
    if (!Form6 || !QTest::qWaitForWindowExposed(Form6))
        return 1;
    Form6->resize(640, 480);
    QTest::qWait(200);
    const bool saved = save(form, *Form6, picture);
    form.FormDestroy();
    return saved ? 0 : 1;
}
