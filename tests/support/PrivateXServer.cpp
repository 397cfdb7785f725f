/*
 * Starts Xvfb in a forked child and reads the display number it picks from a pipe named with
 * -displayfd, then, if asked, forks openbox against that display and polls over xcb until the
 * window manager has marked the root window. A step that fails writes a text to reason_ and
 * returns early, so display_ stays empty when the server gave no number. Both children get SIGTERM
 * when the test process dies, and the destructor stops and reaps the window manager before the
 * server. useForThisProgram changes the environment only when no reason was recorded, so it has
 * effect only before the application opens its X connection.
 */
#include "tests/support/PrivateXServer.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Milliseconds allowed for each poll for a byte of Xvfb's display number, and for the whole wait
// for openbox to take over.
constexpr int startTimeoutMs = 20000;

// In a child just forked: it goes when the test does, also when the test is killed or aborts (a
// sanitizer's report, a crash) and never runs its destructor. A server left behind would hold the
// test's output open, and CTest would wait for it until the test's time-out.
void endWithParent(pid_t parent)
{
    // The kernel sends this child SIGTERM when its parent dies; the getppid check covers a parent
    // that died between fork and this call, because the child has then been given a new parent.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(127); // the test ended before the line above
}

void stop(pid_t pid)
{
    // -1 means the fork never happened or failed, and the parent never stores 0; kill with 0 or -1
    // would signal a process group or every process, so such values are skipped.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // Reaps the child so no zombie is left, blocking until it has exited after SIGTERM.
    waitpid(pid, nullptr, 0);
}

// Whether a window manager has announced itself on the display's first screen.
bool managed(xcb_connection_t* connection)
{
    // sizeof name - 1 drops the terminating NUL, so the name's 24 characters are passed as its
    // length.
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    // only_if_exists is 1, so the atom is not created and XCB_ATOM_NONE comes back while no client
    // has interned the name.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t check = atom->atom;
    std::free(atom);
    if (check == XCB_ATOM_NONE)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Asks for at most one 32-bit item of type WINDOW from the root window (offset 0, length 1).
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    // A missing reply, an absent property or one of another type gives a length other than 4
    // bytes, so startWindowManager keeps waiting.
    const bool found = property && xcb_get_property_value_length(property) == 4;
    std::free(property);
    return found;
}

} // namespace

PrivateXServer::PrivateXServer(const Options& options)
{
    // Searches PATH; an empty result means there is no server, and the test can skip with the
    // reason.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        reason_ = "Xvfb is not installed (Debian package xvfb)";
        return;
    }
    // This process reads fds[0]; fds[1] is inherited by Xvfb and named with -displayfd so that
    // Xvfb writes its display number there.
    int fds[2];
    if (pipe(fds) != 0) {
        reason_ = "no pipe for the display number";
        return;
    }
    const QByteArray program = xvfb.toLocal8Bit();
    const QByteArray fd = QByteArray::number(fds[1]);
    // Width, height and depth, for the default options "640x480x24".
    const QByteArray screen = QByteArray::number(options.screen.width()) + 'x'
                              + QByteArray::number(options.screen.height()) + "x24";
    // Taken before the fork so the child can compare its parent with the real test process.
    const pid_t test = getpid();
    server_ = fork();
    if (server_ == 0) {
        endWithParent(test);
        close(fds[0]);
        // -nolisten tcp leaves only the local socket, and "r" or "-r" turns key auto-repeat on or
        // off; execl needs the argument list to end with a null char pointer.
        execl(program.constData(), "Xvfb", "-displayfd", fd.constData(), "-nolisten", "tcp", "-screen", "0",
              screen.constData(), options.autoRepeat ? "r" : "-r", static_cast<char*>(nullptr));
        // Reached only when exec failed; _exit skips the exit handlers and static destructors of
        // the copied test process.
        _exit(127);
    }
    // The parent closes its write end, so read returns 0 once Xvfb exits or closes its copy, and
    // does not wait for the timeout.
    close(fds[1]);
    if (server_ < 0) {
        close(fds[0]);
        reason_ = "Xvfb could not be started";
        return;
    }
    // Xvfb writes its display number once it accepts connections.
    QByteArray number;
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    // Reads one byte at a time until a newline, a timeout, end of file or an error; "42\n" gives
    // "42" and then the display ":42". Every failure leaves the number empty.
    while (poll(&wait, 1, startTimeoutMs) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number.append(c);
    close(fds[0]);
    if (number.isEmpty()) {
        reason_ = "Xvfb gave no display number";
        return;
    }
    // display_ is set only here, so it stays empty whenever an earlier step set reason_.
    display_ = ":" + number;
    if (options.windowManager)
        startWindowManager();
}

PrivateXServer::~PrivateXServer()
{
    stop(windowManager_);
    stop(server_);
}

void PrivateXServer::startWindowManager()
{
    // A window manager that is missing or fails sets reason_ but leaves the server running with
    // display_ set.
    const QByteArray program = QStandardPaths::findExecutable(QStringLiteral("openbox")).toLocal8Bit();
    if (program.isEmpty()) {
        reason_ = "openbox is not installed (Debian package openbox)";
        return;
    }
    const pid_t test = getpid();
    windowManager_ = fork();
    if (windowManager_ == 0) {
        endWithParent(test);
        // Sets DISPLAY only in the child, so the test's own environment is untouched.
        setenv("DISPLAY", display_.constData(), 1);
        // The child's standard streams point at /dev/null, so openbox neither reads nor writes the
        // test's streams.
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(program.constData(), "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (windowManager_ < 0) {
        reason_ = "openbox could not be started";
        return;
    }
    // A connection used only for polling; it is closed below whether or not it reports an error.
    xcb_connection_t* connection = xcb_connect(display_.constData(), nullptr);
    const QDeadlineTimer deadline(startTimeoutMs);
    bool ready = false;
    // Checks every 20 ms, so up to about 1000 checks within the 20000 ms deadline; the assignment
    // keeps the last result, so a connection error or an expired deadline leaves ready false.
    while (!xcb_connection_has_error(connection) && !(ready = managed(connection)) && !deadline.hasExpired())
        QThread::msleep(20);
    xcb_disconnect(connection);
    if (!ready)
        reason_ = "openbox did not take over the display";
}

void PrivateXServer::useForThisProgram() const
{
    // Without a running server the environment is left as it was.
    if (reason_)
        return;
    qputenv("DISPLAY", display_);
    // Forces the xcb platform and removes WAYLAND_DISPLAY so Qt cannot choose Wayland; XAUTHORITY
    // is removed because the server was started without an authority file.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("XAUTHORITY");
}
