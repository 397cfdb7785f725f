// The companion windows beside the real main window on a private X server with a window manager,
// for what only a real display shows: F1 held down (the server repeats the key), the side windows'
// frames at their first show, minimized side windows brought back by a capture and the hot keys,
// and texts another program offers on the clipboard. Keys are pressed with xdotool. Skipped, with
// the reason, where Xvfb, openbox or xdotool is not installed.
#include "core/TForm1.h"
#include "tests/support/PrivateXServer.h"
#include "tests/tools/HelpSite.h"
#include "tests/support/WindowFixture.h"
#include "tools/TForm4.h"
#include "tools/TForm6.h"
#include "tools/TcaptureFrm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

PrivateXServer* xServer = nullptr;

// Runs xdotool with the arguments ("key", "F1"); false when it failed.
[[nodiscard]] bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Moves the mouse pointer to the middle of the widget, as the member does.
[[nodiscard]] bool moveMouseTo(const QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

// The F1 events the program's windows receive, each once (as its window gets it), in order:
// 'P' for a press, 'R' for a release.
class F1Events final : public QObject {
public:
    F1Events() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWindowType()
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1)
            seen.append(event->type() == QEvent::KeyPress ? 'P' : 'R');
        return false;
    }
    QByteArray seen;
};

} // namespace

class TestCompanionX11 : public QObject, public WindowTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void heldF1OpensHelpOnce();

private:
    // The main window started and shown, with the side windows the program makes beside it.
    [[nodiscard]] bool start();

    TForm1* main_ = nullptr;
    std::unique_ptr<TcaptureFrm> capture_;
    std::unique_ptr<TForm4> launcher_;
};

void TestCompanionX11::init()
{
    if (xServer->reason())
        QSKIP(xServer->reason());
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed (Debian package xdotool)");
    QVERIFY(makeFixture());
}

void TestCompanionX11::cleanup()
{
    launcher_.reset();
    capture_.reset();
    dropFixture();
    main_ = nullptr;
}

bool TestCompanionX11::start()
{
    main_ = fixture_->startShown();
    if (!main_)
        return false;
    capture_ = std::make_unique<TcaptureFrm>(main_->captureHost());
    launcher_ = std::make_unique<TForm4>(main_->launcherHost());
    main_->dockSideWindows();
    return QTest::qWaitForWindowExposed(main_);
}

void TestCompanionX11::heldF1OpensHelpOnce()
{
    // A help site that takes a moment for each page, as a wiki on the network does.
    HelpSite help;
    QVERIFY(help.isListening());
    for (const QString& topic : {QStringLiteral("capMemo"), QStringLiteral("hashtagcapture"), QStringLiteral("start")})
        help.serve(topic, FakeReply::text(QStringLiteral("<p>%1</p>").arg(topic)).delayed(1000));
    QVERIFY(fixture_->setIni(QStringLiteral("[System]\nHelpSite=%1/\n").arg(help.site())));
    QVERIFY(start());
    main_->capShowExecute();
    QVERIFY(QTest::qWaitForWindowActive(capture_.get()));
    capture_->capMemo->setFocus();
    QVERIFY(moveMouseTo(capture_->capMemo));
    F1Events keys;
    // Held down, the server repeats the key, while the help viewer comes up and takes the focus.
    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("F1")}));
    auto release = qScopeGuard([] { (void)xdotool({QStringLiteral("keyup"), QStringLiteral("F1")}); });
    const auto pages = [] { return WindowFixture::helpPagesShown().size(); };
    QTRY_VERIFY_WITH_TIMEOUT(keys.seen.count('P') >= 20 || pages() > 1, 20000);
    release.dismiss();
    QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("F1")}));
    QCOMPARE(pages(), 1);
    QTRY_VERIFY(keys.seen.endsWith('R'));
    QCOMPARE(pages(), 1);
    const auto fetched = [&help] { return help.server().requestCount(); };
    QCOMPARE(fetched(), 1);
    qInfo("F1 held through %lld presses from the X server: %d page fetched", static_cast<long long>(keys.seen.count('P')),
          fetched());
    // The next press opens help again.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("F1")}));
    QTRY_COMPARE(pages(), 2);
}

int main(int argc, char* argv[])
{
    // The server has to run before the application connects to it.
    PrivateXServer server({QSize(1280, 800), true});
    xServer = &server;
    server.useForThisProgram();
    QApplication app(argc, argv);
    TestCompanionX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_companionx11.moc"
