#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::array<int, 3> handled{SIGTERM, SIGINT, SIGHUP};

// The self-pipe: the handler writes the signal's number, the event loop reads it.
int pipeRead = -1;
int pipeWrite = -1;
std::array<struct sigaction, handled.size()> previous{};
TerminationSignals* owner = nullptr;

extern "C" void noteSignal(int number)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a request: nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(pipeWrite, &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (owner)
        return;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    pipeRead = ends[0];
    pipeWrite = ends[1];
    for (std::size_t i = 0; i < handled.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = noteSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(handled[i], nullptr, &previous[i]);
        // A signal ignored by whoever started the program (nohup) stays ignored.
        if (previous[i].sa_handler != SIG_IGN)
            ::sigaction(handled[i], &action, nullptr);
    }
    owner = this;
    notifier_ = new QSocketNotifier(qintptr(pipeRead), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::drain);
}

TerminationSignals::~TerminationSignals()
{
    if (owner != this)
        return;
    restore();
    delete notifier_;
    notifier_ = nullptr;
    ::close(pipeRead);
    ::close(pipeWrite);
    pipeRead = pipeWrite = -1;
    owner = nullptr;
}

void TerminationSignals::restore()
{
    for (std::size_t i = 0; i < handled.size(); ++i)
        ::sigaction(handled[i], &previous[i], nullptr);
}

void TerminationSignals::drain()
{
    unsigned char numbers[16];
    const ssize_t count = ::read(pipeRead, numbers, sizeof numbers);
    if (count <= 0)
        return;
    // The program is ending: a second request must be able to end it even if the shutdown hangs.
    restore();
    emit received(int(numbers[0]));
}

} // namespace platform
