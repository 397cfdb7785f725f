// The real executable from its exec to its first painted window on a private X server (Xvfb), in
// turns with Debian's qgit opening a repository of 1,000 commits (`qgit HEAD`, the reference). Each
// program starts in a network namespace of its own with only its loopback (`unshare -rn`), so that
// nothing the client sends at its start (the usage event, the connectivity probe) leaves the machine
// and no port is shared with another run. A window counts as painted once the middle of it is no
// longer the black of the root window (Xvfb -br).
//   bench_startup [rounds]    (default 5)
// Needs Xvfb (xvfb), qgit, unshare (util-linux) and ip (iproute2). Exits non-zero when a program
// showed no window.
#include "bench/BenchFigures.h"
#include "platform/LocalTimeZone.h"
#include "tests/support/LongHistory.h"
#include "tests/support/TempInstall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int windowTimeoutMs = 60000;

// The first window of at least 300 by 200 pixels mapped on the X server after arm(), and when its
// middle first showed anything but black.
class FirstPaint {
public:
    explicit FirstPaint(const QByteArray& display)
    {
        int screenNumber = 0;
        connection_ = xcb_connect(display.constData(), &screenNumber);
        if (xcb_connection_has_error(connection_))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&screens);
        root_ = screens.data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~FirstPaint() { xcb_disconnect(connection_); }
    [[nodiscard]] bool ok() const { return xcb_connection_has_error(connection_) == 0 && root_ != 0; }

    // Drops what happened before: a new program's windows follow.
    void arm()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
            std::free(event);
        mapped_.clear();
    }

    // Nanoseconds of `clock` when a window was first painted; -1 when none was within the time-out.
    qint64 wait(const QElapsedTimer& clock)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < windowTimeoutMs) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                    mapped_.append(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
                std::free(event);
            }
            for (const xcb_window_t window : std::as_const(mapped_))
                if (painted(window))
                    return clock.nsecsElapsed();
            QThread::usleep(500);
        }
        return -1;
    }

private:
    bool painted(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        if (!geometry)
            return false;
        const int width = geometry->width;
        const int height = geometry->height;
        std::free(geometry);
        if (width < 300 || height < 200)
            return false;
        constexpr int side = 64;
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(width / 2 - side / 2),
                          int16_t(height / 2 - side / 2), side, side, ~0U),
            nullptr);
        if (!image)
            return false; // not viewable yet
        const uint8_t* data = xcb_get_image_data(image);
        const int length = xcb_get_image_data_length(image);
        bool drawn = false;
        for (int i = 0; i < length && !drawn; ++i)
            drawn = data[i] != 0;
        std::free(image);
        return drawn;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    QList<xcb_window_t> mapped_;
};

// Milliseconds from the program's start until its first window was painted; -1 when none came.
double firstPaintMs(FirstPaint& watch, const QString& program, const QStringList& arguments, const QString& folder,
                    const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    watch.arm();
    QElapsedTimer clock;
    clock.start();
    // The loopback comes up, then the program replaces the shell (and unshare before it): the
    // process started is the program.
    process.start(QStringLiteral("unshare"),
                  QStringList{QStringLiteral("-rn"), QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("ip link set lo up && exec \"$0\" \"$@\""), program}
                      + arguments);
    const qint64 paintedNs = watch.wait(clock);
    process.terminate(); // the client ends on SIGTERM without questions
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return paintedNs < 0 ? -1 : paintedNs / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    platform::pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    for (const char* tool : {"Xvfb", "qgit", "unshare", "ip"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "%s is missing (scripts/packages.sh installs it)\n", tool);
            return 2;
        }
    const QString client = QStringLiteral(DUV_CLIENT_EXE);
    if (!QFileInfo(client).isExecutable()) {
        std::fprintf(stderr, "the client is not built: %s\n", qPrintable(client));
        return 2;
    }

    // A private X server; it says its display number once it is ready.
    QProcess xvfb;
    xvfb.setStandardErrorFile(QProcess::nullDevice());
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp"), QStringLiteral("-br")});
    QByteArray number;
    QElapsedTimer starting;
    starting.start();
    while (!number.endsWith('\n') && starting.elapsed() < 30000 && xvfb.waitForReadyRead(1000))
        number += xvfb.readAllStandardOutput();
    if (!number.endsWith('\n')) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 2;
    }
    const QByteArray display = ':' + number.trimmed();
    FirstPaint watch(display);
    if (!watch.ok()) {
        std::fprintf(stderr, "cannot connect to Xvfb at %s\n", display.constData());
        return 2;
    }

    // The client's install, as the tests lay it out; its service is nowhere (no login is made).
    TempInstallOptions options;
    options.languages = QStringList{QStringLiteral("en")};
    TempInstall install(options);
    if (!install.isValid()
        || !install.writeIni(QStringLiteral("[System]\nTrLanguage=en\nSystemAPIurl=http://127.0.0.1:9/v1/api/\n"
                                            "HelpSite=https://help.example.com/\nGreeting=0\nCountRepo=0\n"
                                            "[Work]\nWorkFolderRoot=${DATA}\n[Browser]\nBrowserPath=any\n"))
        || !install.writeExeFile(QStringLiteral("orgname.txt"), "acme\n")) {
        std::fprintf(stderr, "cannot lay out the install\n");
        return 2;
    }
    QTemporaryDir repos;
    const QString repo = repos.path() + QStringLiteral("/repo/");
    if (const QString error = makeLongHistory(repo, 1000); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DUVAREZI_EXE_DIR"), install.exeDir());

    bench::Paired paired;
    bool complete = true;
    for (int round = 0; round < rounds; ++round) {
        const double clientMs = firstPaintMs(watch, client, {}, install.exeDir(), environment);
        const double qgitMs = firstPaintMs(watch, QStringLiteral("qgit"), {QStringLiteral("HEAD")}, repo, environment);
        if (clientMs < 0 || qgitMs < 0) {
            std::fprintf(stderr, "round %d: %s showed no window\n", round + 1, clientMs < 0 ? "the client" : "qgit");
            complete = false;
            continue;
        }
        paired.add(clientMs, qgitMs);
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    std::printf("The real executable from exec to its first painted window under Xvfb, in turns with qgit opening\n"
                "a repository of 1,000 commits; each in a network namespace of its own. %d rounds.\n",
                rounds);
    bench::printHeader("ms");
    bench::printRow(QStringLiteral("client vs qgit HEAD"), paired);
    return complete ? 0 : 1;
}
