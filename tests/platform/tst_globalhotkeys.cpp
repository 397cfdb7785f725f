// The global hot keys on a private X server: real key presses (xdotool) reach the registered ids,
// also with CapsLock and NumLock on, a combination another program holds is refused, and
// unregistering or deleting the hot keys gives the keys back. Skipped, with the reason, where Xvfb
// or xdotool is not installed.
#include "platform/HotKeys.h"
#include "tests/support/PrivateXServer.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;

PrivateXServer* xServer = nullptr;

// Another program on the same display, holding key combinations of its own.
class OtherXClient {
public:
    OtherXClient() : connection_(xcb_connect(nullptr, nullptr)), symbols_(xcb_key_symbols_alloc(connection_)) {}
    ~OtherXClient()
    {
        xcb_key_symbols_free(symbols_);
        xcb_disconnect(connection_);
    }
    OtherXClient(const OtherXClient&) = delete;
    OtherXClient& operator=(const OtherXClient&) = delete;

    // True when the grab of Ctrl+Shift and the key symbol was granted.
    bool grabCtrlShift(xcb_keysym_t keysym)
    {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, keysym);
        if (!codes)
            return false;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(connection_, 0, root,
                                                              XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT, codes[0],
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        std::free(codes);
        xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
        std::free(error);
        return error == nullptr;
    }

    // The lock modifiers that are on now.
    quint16 lockState()
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root), nullptr);
        const quint16 mask = reply ? reply->mask : 0;
        std::free(reply);
        return mask & (XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
    }

private:
    xcb_connection_t* connection_;
    xcb_key_symbols_t* symbols_;
};

constexpr xcb_keysym_t keysymF9 = 0xffc6;

} // namespace

class TestGlobalHotKeys : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keyPressesReachTheirIds();
    void lockKeysDoNotMatter();
    void otherModifiersDoNotTrigger();
    void unregisteredKeyIsQuiet();
    void heldCombinationIsRefused();
    void deletingReleasesTheKeys();

private:
    // Presses the keys as a member would ("ctrl+shift+F7").
    void press(const QString& keys);
    std::unique_ptr<platform::HotKeys> keys_;
};

void TestGlobalHotKeys::init()
{
    if (xServer->reason())
        QSKIP(xServer->reason());
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed (Debian package xdotool)");
    // A test that failed half-way may have left a lock key on.
    OtherXClient observer;
    if (observer.lockState() & XCB_MOD_MASK_2)
        press(QStringLiteral("Num_Lock"));
    if (observer.lockState() & XCB_MOD_MASK_LOCK)
        press(QStringLiteral("Caps_Lock"));
    QTRY_COMPARE(observer.lockState(), quint16(0));
    keys_.reset(platform::createSystemHotKeys(nullptr));
}

void TestGlobalHotKeys::cleanup()
{
    keys_.reset();
}

void TestGlobalHotKeys::press(const QString& keys)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    QVERIFY(xdotool.waitForFinished(10000));
    QCOMPARE(xdotool.exitCode(), 0);
}

void TestGlobalHotKeys::keyPressesReachTheirIds()
{
    QVERIFY(keys_->registerHotKey(1, Qt::KeyboardModifiers(ctrlShift), Qt::Key_F7));
    QVERIFY(keys_->registerHotKey(2, Qt::KeyboardModifiers(ctrlShift), Qt::Key_F8));
    QSignalSpy activated(keys_.get(), &platform::HotKeys::activated);
    press(QStringLiteral("ctrl+shift+F8"));
    QTRY_COMPARE(activated.size(), 1);
    press(QStringLiteral("ctrl+shift+F7"));
    QTRY_COMPARE(activated.size(), 2);
    QCOMPARE(activated.at(0).at(0).toInt(), 2);
    QCOMPARE(activated.at(1).at(0).toInt(), 1);
}

void TestGlobalHotKeys::lockKeysDoNotMatter()
{
    QVERIFY(keys_->registerHotKey(1, Qt::KeyboardModifiers(ctrlShift), Qt::Key_F7));
    QSignalSpy activated(keys_.get(), &platform::HotKeys::activated);
    OtherXClient observer;
    press(QStringLiteral("Num_Lock"));
    QTRY_COMPARE(observer.lockState(), quint16(XCB_MOD_MASK_2));
    press(QStringLiteral("ctrl+shift+F7"));
    QTRY_COMPARE(activated.size(), 1);
    press(QStringLiteral("Caps_Lock"));
    QTRY_COMPARE(observer.lockState(), quint16(XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK));
    press(QStringLiteral("ctrl+shift+F7"));
    QTRY_COMPARE(activated.size(), 2);
    press(QStringLiteral("Num_Lock"));
    QTRY_COMPARE(observer.lockState(), quint16(XCB_MOD_MASK_LOCK));
    press(QStringLiteral("ctrl+shift+F7"));
    QTRY_COMPARE(activated.size(), 3);
    press(QStringLiteral("Caps_Lock"));
    QTRY_COMPARE(observer.lockState(), quint16(0));
}

void TestGlobalHotKeys::otherModifiersDoNotTrigger()
{
    QVERIFY(keys_->registerHotKey(1, Qt::KeyboardModifiers(ctrlShift), Qt::Key_F7));
    QVERIFY(keys_->registerHotKey(2, Qt::KeyboardModifiers(ctrlShift), Qt::Key_F8));
    QSignalSpy activated(keys_.get(), &platform::HotKeys::activated);
    press(QStringLiteral("F7"));
    press(QStringLiteral("ctrl+F7"));
    press(QStringLiteral("ctrl+shift+alt+F7"));
    press(QStringLiteral("ctrl+shift+F8")); // the sentinel: once it arrived, the presses before it were handled
    QTRY_COMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 2);
}

void TestGlobalHotKeys::unregisteredKeyIsQuiet()
{
    QVERIFY(keys_->registerHotKey(1, Qt::KeyboardModifiers(ctrlShift), Qt::Key_F7));
    QVERIFY(keys_->registerHotKey(2, Qt::KeyboardModifiers(ctrlShift), Qt::Key_F8));
    keys_->unregisterHotKey(1);
    QSignalSpy activated(keys_.get(), &platform::HotKeys::activated);
    press(QStringLiteral("ctrl+shift+F7"));
    press(QStringLiteral("ctrl+shift+F8"));
    QTRY_COMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 2);
    // The key is free again for other programs.
    OtherXClient other;
    QVERIFY(other.grabCtrlShift(0xffc4));
}

void TestGlobalHotKeys::heldCombinationIsRefused()
{
    {
        OtherXClient other;
        QVERIFY(other.grabCtrlShift(keysymF9));
        QVERIFY(!keys_->registerHotKey(3, Qt::KeyboardModifiers(ctrlShift), Qt::Key_F9));
        // A refused registration leaves no part of its grabs behind: it can be taken once the keys are free.
    }
    // The server frees the other program's keys once it has seen that program go, which it sees
    // apart from this program's requests: on a busy machine the first tries may come before.
    QTRY_VERIFY(keys_->registerHotKey(3, Qt::KeyboardModifiers(ctrlShift), Qt::Key_F9));
    QSignalSpy activated(keys_.get(), &platform::HotKeys::activated);
    press(QStringLiteral("ctrl+shift+F9"));
    QTRY_COMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 3);
}

void TestGlobalHotKeys::deletingReleasesTheKeys()
{
    QVERIFY(keys_->registerHotKey(3, Qt::KeyboardModifiers(ctrlShift), Qt::Key_F9));
    OtherXClient other;
    QVERIFY(!other.grabCtrlShift(keysymF9));
    keys_.reset();
    // The release reaches the server on this program's connection, the grab on the other's: the
    // server may read the grab first.
    QTRY_VERIFY(other.grabCtrlShift(keysymF9));
}

int main(int argc, char* argv[])
{
    // The server has to run before the application connects to it.
    // Without auto-repeat: a press that a busy machine holds down longer than the repeat delay
    // (xdotool waiting for the processor between down and up) is one press.
    PrivateXServer::Options options;
    options.autoRepeat = false;
    PrivateXServer server(options);
    xServer = &server;
    server.useForThisProgram();
    QApplication app(argc, argv);
    TestGlobalHotKeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_globalhotkeys.moc"
