#pragma once
// An X server of a test's own, for what only a real display shows (key grabs, held keys, window
// frames, minimized windows, other programs' clipboards): Xvfb on a display number it picks itself,
// reached only through its local socket, optionally with a window manager (openbox) that frames,
// places and minimizes windows as a desktop does. Gone, with its window manager, when the object is.
// Made before the application object, which then connects to it.
#include <QByteArray>
#include <QSize>

#include <sys/types.h>

class PrivateXServer {
public:
    struct Options {
        QSize screen{640, 480};
        bool windowManager = false;
        // Off, a key held down is one press however long it is held.
        bool autoRepeat = true;
    };

    explicit PrivateXServer(const Options& options);
    PrivateXServer() : PrivateXServer(Options{}) {}
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Why the server (or its window manager) is not there, for QSKIP; null when it runs.
    [[nodiscard]] const char* reason() const { return reason_; }
    [[nodiscard]] QByteArray display() const { return display_; }
    // Points this program's X11 connection at the server (DISPLAY, the xcb platform), when it runs.
    void useForThisProgram() const;

private:
    void startWindowManager();

    pid_t server_ = -1;
    pid_t windowManager_ = -1;
    QByteArray display_;
    const char* reason_ = nullptr;
};
