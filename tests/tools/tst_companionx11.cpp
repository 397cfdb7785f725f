// The companion windows beside the real main window on a private X server with a window manager,
// for what only a real display shows: F1 held down (the server repeats the key), the side windows'
// frames at their first show, minimized side windows brought back by a capture and the hot keys,
// and texts another program offers on the clipboard. Keys are pressed with xdotool. Skipped, with
// the reason, where Xvfb, openbox or xdotool is not installed.
#include "core/window/TForm1.h"
#include "tools/window/CompanionWindows.h"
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
#include <QScreen>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <poll.h>
#include <thread>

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

// Another program on the display that owns the clipboard and offers one text under the targets
// given (X11 atom names, "UTF8_STRING" or "text/plain;charset=utf-8"), answering requests on a
// connection and a thread of its own until it is gone.
class ClipboardOwner {
public:
    ClipboardOwner(const QByteArray& display, const QList<QByteArray>& targets, const QByteArray& bytes)
        : connection_(xcb_connect(display.constData(), nullptr)), bytes_(bytes)
    {
        if (xcb_connection_has_error(connection_))
            return;
        clipboard_ = atom("CLIPBOARD");
        targetsAtom_ = atom("TARGETS");
        for (const QByteArray& name : targets)
            offered_.append(atom(name));
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(connection_, window_, clipboard_, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr);
        owns_ = owner && owner->owner == window_;
        std::free(owner);
        if (owns_)
            thread_ = std::thread([this] { serve(); });
    }

    ~ClipboardOwner()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        xcb_disconnect(connection_);
    }

    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

    [[nodiscard]] bool owns() const { return owns_; }

private:
    xcb_atom_t atom(const QByteArray& name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<quint16>(name.size()), name.constData()), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return found;
    }

    void serve()
    {
        pollfd wait{xcb_get_file_descriptor(connection_), POLLIN, 0};
        while (!stop_ && !xcb_connection_has_error(connection_)) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection_);
            if (!event) {
                (void)poll(&wait, 1, 50);
                continue;
            }
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            std::free(event);
        }
    }

    void answer(const xcb_selection_request_event_t& request)
    {
        xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        if (request.target == targetsAtom_) {
            QList<xcb_atom_t> atoms{targetsAtom_};
            atoms += offered_;
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                static_cast<quint32>(atoms.size()), atoms.constData());
        } else if (offered_.contains(request.target)) {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                                static_cast<quint32>(bytes_.size()), bytes_.constData());
        } else {
            property = XCB_ATOM_NONE;
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
    QByteArray bytes_;
    xcb_atom_t clipboard_ = XCB_ATOM_NONE;
    xcb_atom_t targetsAtom_ = XCB_ATOM_NONE;
    QList<xcb_atom_t> offered_;
    xcb_window_t window_ = 0;
    bool owns_ = false;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

// The frame of a window as the window manager drew it, title bar included.
[[nodiscard]] QRect frameOf(const QWidget* window)
{
    return window->frameGeometry();
}

} // namespace

class TestCompanionX11 : public QObject, public WindowTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void heldF1OpensHelpOnce();
    void sideWindowsAtFirstShow_data();
    void sideWindowsAtFirstShow();
    void minimizedSideWindowComesBack_data();
    void minimizedSideWindowComesBack();
    void everyTextFlavourIsCaptured_data();
    void everyTextFlavourIsCaptured();

private:
    // The main window started with the side windows the program makes beside it, docked before the
    // main window shows as the program does, then shown (at `place` when given, as a member's
    // window manager may remember it).
    [[nodiscard]] bool start(std::optional<QPoint> place = std::nullopt);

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

bool TestCompanionX11::start(std::optional<QPoint> place)
{
    main_ = fixture_->start();
    if (!main_)
        return false;
    capture_ = std::make_unique<TcaptureFrm>(main_->companions().captureHost());
    launcher_ = std::make_unique<TForm4>(main_->companions().launcherHost());
    if (place)
        main_->move(*place);
    main_->companions().dockSideWindows();
    main_->show();
    main_->setOrgName();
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

void TestCompanionX11::sideWindowsAtFirstShow_data()
{
    QTest::addColumn<std::optional<QPoint>>("place"); // of the main window
    QTest::newRow("where the window manager puts it") << std::optional<QPoint>();
    QTest::newRow("room on both sides") << std::optional<QPoint>(QPoint(450, 60));
    QTest::newRow("at the right edge") << std::optional<QPoint>(QPoint(900, 20));
}

// Beside the main window, their title bars level with its own, each whole on the screen.
void TestCompanionX11::sideWindowsAtFirstShow()
{
    QFETCH(std::optional<QPoint>, place);
    QVERIFY(start(place));
    main_->capShowExecute();
    main_->shortcutLauncherExecute();
    for (QWidget* window : {static_cast<QWidget*>(capture_.get()), static_cast<QWidget*>(launcher_.get())})
        QVERIFY(QTest::qWaitForWindowExposed(window));
    // The window manager frames each window after it maps it.
    for (const QWidget* window : {static_cast<QWidget*>(main_), static_cast<QWidget*>(capture_.get()), static_cast<QWidget*>(launcher_.get())})
        QTRY_VERIFY(frameOf(window).top() < window->geometry().top());
    const QRect screen = main_->screen()->availableGeometry();
    const QRect main = frameOf(main_);
    QTRY_COMPARE(frameOf(capture_.get()).top(), main.top());
    QTRY_COMPARE(frameOf(launcher_.get()).top(), main.top());
    const QRect capture = frameOf(capture_.get());
    const QRect launcher = frameOf(launcher_.get());
    QVERIFY2(screen.contains(capture), qPrintable(QStringLiteral("capture window %1,%2 %3x%4")
                                                      .arg(capture.x()).arg(capture.y()).arg(capture.width()).arg(capture.height())));
    QVERIFY2(screen.contains(launcher), qPrintable(QStringLiteral("launcher %1,%2 %3x%4")
                                                       .arg(launcher.x()).arg(launcher.y()).arg(launcher.width()).arg(launcher.height())));
    // Where there is room the side windows stand clear of the main window, else at the screen's edge.
    if (main.left() - screen.left() >= launcher.width())
        QCOMPARE(launcher.right(), main.left() - 1);
    else
        QCOMPARE(launcher.left(), screen.left());
    if (screen.right() - main.right() >= capture.width())
        QCOMPARE(capture.left(), main.right() + 1);
    else
        QCOMPARE(capture.right(), screen.right());
}

void TestCompanionX11::minimizedSideWindowComesBack_data()
{
    QTest::addColumn<bool>("launcher"); // else the capture window
    QTest::addColumn<QString>("how");   // "copy": another program copies a text; else the keys xdotool presses
    QTest::newRow("capture window, a copy") << false << QStringLiteral("copy");
    QTest::newRow("capture window, its hot key") << false << QStringLiteral("ctrl+shift+F7");
    QTest::newRow("launcher, its hot key") << true << QStringLiteral("ctrl+shift+F8");
}

// "Comes to the front" includes coming back from the task bar.
void TestCompanionX11::minimizedSideWindowComesBack()
{
    QFETCH(bool, launcher);
    QFETCH(QString, how);
    QVERIFY(start());
    QWidget* window = launcher ? static_cast<QWidget*>(launcher_.get()) : static_cast<QWidget*>(capture_.get());
    launcher ? main_->shortcutLauncherExecute() : main_->capShowExecute();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The window manager minimizes it, as the member's click on its title bar's button does.
    QVERIFY(xdotool({QStringLiteral("windowminimize"), QString::number(window->winId())}));
    QTRY_VERIFY(window->isMinimized());
    std::unique_ptr<ClipboardOwner> owner;
    if (how == QLatin1String("copy")) {
        owner = std::make_unique<ClipboardOwner>(xServer->display(), QList<QByteArray>{"UTF8_STRING"}, "copied");
        QVERIFY(owner->owns());
        QTRY_COMPARE(capture_->captures().value(0), QStringLiteral("copied"));
    } else {
        QVERIFY(xdotool({QStringLiteral("key"), how}));
    }
    QTRY_VERIFY(!window->isMinimized());
    QTRY_VERIFY(window->isActiveWindow());
}

void TestCompanionX11::everyTextFlavourIsCaptured_data()
{
    QTest::addColumn<QList<QByteArray>>("targets");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("captured"); // empty: nothing
    const QString odd = QStringLiteral("say \"hi\" to \u00c7a\u011flar\nC:\\dir\\ \u20ac\\");
    QTest::newRow("UTF8_STRING") << QList<QByteArray>{"UTF8_STRING"} << odd.toUtf8() << odd;
    QTest::newRow("text/plain;charset=utf-8 only") << QList<QByteArray>{"text/plain;charset=utf-8"} << odd.toUtf8() << odd;
    QTest::newRow("text/plain;charset=UTF-16") << QList<QByteArray>{"text/plain;charset=UTF-16"}
                                                << QByteArray("\xff\xfe", 2) + QByteArray(reinterpret_cast<const char*>(odd.utf16()), odd.size() * 2)
                                                << odd;
    QTest::newRow("a file list") << QList<QByteArray>{"text/uri-list"} << QByteArray("file:///tmp/a.txt\r\n") << QString();
}

// Another program's copy reaches the capture window in whatever text form it offers, never a file list.
void TestCompanionX11::everyTextFlavourIsCaptured()
{
    QFETCH(QList<QByteArray>, targets);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, captured);
    QVERIFY(start());
    main_->capShowExecute();
    QVERIFY(QTest::qWaitForWindowExposed(capture_.get()));
    {
        const ClipboardOwner owner(xServer->display(), targets, bytes);
        QVERIFY(owner.owns());
        if (!captured.isEmpty()) {
            QTRY_COMPARE(capture_->captures(), QStringList{captured});
            return;
        }
    }
    // What must not be captured: a text copied after it is the only capture.
    const ClipboardOwner sentinel(xServer->display(), {"UTF8_STRING"}, "after");
    QVERIFY(sentinel.owns());
    QTRY_COMPARE(capture_->captures(), QStringList{QStringLiteral("after")});
}

int main(int argc, char* argv[])
{
    // The server has to run before the application connects to it.
    PrivateXServer server({QSize(1920, 1080), true});
    xServer = &server;
    server.useForThisProgram();
    QApplication app(argc, argv);
    TestCompanionX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_companionx11.moc"
