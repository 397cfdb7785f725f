// The private X server of a test goes with the test, also when the test dies without running its
// destructors (killed, or aborted by a sanitizer's report). The test runs itself as a helper that
// starts the server (with its window manager) and is then killed; every process the helper started
// inherits one end of a pipe, so the other end reads its end only once all of them have gone, which
// is what CTest waits for on a test's output. Skipped, with the reason, where Xvfb or openbox is not
// installed.
#include "tests/support/PrivateXServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int deadlineMs = 20000;
const char helperSwitch[] = "--hold-x-server";

// The helper's side: starts the server, writes "<display> <pids of its children>" (or the reason
// it could not start it) and waits to be killed.
int holdXServer(int fd)
{
    PrivateXServer::Options options;
    options.windowManager = true;
    PrivateXServer server(options);
    QByteArray line;
    if (server.reason()) {
        line = QByteArray("skip ") + server.reason();
    } else {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(getpid()));
        line = server.display() + ' ' + (children.open(QIODevice::ReadOnly) ? children.readAll().trimmed() : QByteArray());
    }
    line += '\n';
    if (write(fd, line.constData(), size_t(line.size())) != line.size())
        return 1;
    sleep(60); // the test kills it long before
    return 1;
}

// Reads a line, or up to the end, from `fd` until the deadline; nullopt when the deadline passed.
std::optional<QByteArray> readUntilEnd(int fd, const QDeadlineTimer& deadline, bool lineOnly)
{
    QByteArray text;
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, int(deadline.remainingTime())) <= 0)
            return std::nullopt;
        char c = 0;
        const ssize_t got = read(fd, &c, 1);
        if (got <= 0 || (lineOnly && c == '\n'))
            return text;
        text.append(c);
    }
}

} // namespace

class TestPrivateXServer : public QObject {
    Q_OBJECT

private slots:
    void goesWithAKilledTest();
};

void TestPrivateXServer::goesWithAKilledTest()
{
    int fds[2];
    QVERIFY(pipe(fds) == 0);
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    QProcess helper;
    helper.setProgram(QCoreApplication::applicationFilePath());
    helper.setArguments({QString::fromLatin1(helperSwitch), QString::number(fds[1])});
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start();
    const bool started = helper.waitForStarted(deadlineMs);
    close(fds[1]);
    QVERIFY(started);

    const QDeadlineTimer deadline(deadlineMs);
    const auto line = readUntilEnd(fds[0], deadline, true);
    helper.kill();
    QVERIFY(helper.waitForFinished(deadlineMs));
    if (!line) {
        close(fds[0]);
        QFAIL("the helper did not start its X server in time");
    }
    const QList<QByteArray> words = line->split(' ');
    if (words.first() == "skip") {
        close(fds[0]);
        QSKIP(line->mid(5).constData());
    }
    QVERIFY2(words.size() >= 3, line->constData()); // the display, Xvfb and openbox

    const auto rest = readUntilEnd(fds[0], QDeadlineTimer(deadlineMs), false);
    close(fds[0]);
    if (!rest) {
        for (qsizetype i = 1; i < words.size(); ++i)
            kill(pid_t(words.at(i).toInt()), SIGTERM); // not to leave them to the next test
        QFAIL(qPrintable(QStringLiteral("the X server %1 outlived the test that started it")
                             .arg(QString::fromLatin1(words.first()))));
    }
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/.X11-unix/X") + QString::fromLatin1(words.first().mid(1))));
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], helperSwitch) == 0)
        return holdXServer(atoi(argv[2]));
    QCoreApplication app(argc, argv);
    TestPrivateXServer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_privatexserver.moc"
