#pragma once
#include <QObject>

class QSocketNotifier;

namespace platform {

// The requests to end that the system sends a program (SIGTERM at log-out or from a service
// manager, SIGINT from a terminal's Ctrl+C, SIGHUP when the terminal goes), delivered through the
// event loop: the handler only notes the signal, and received() is emitted on the thread that made
// this object, where the normal shutdown can run. After the first request the system's default
// action is back in place, so a second one ends the program at once.
//
// A signal that was ignored when the program started (nohup) stays ignored.
// One instance handles the signals at a time; a further one made meanwhile stays inactive. The
// previous dispositions are restored when the active instance goes.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    [[nodiscard]] bool active() const { return notifier_ != nullptr; }

signals:
    void received(int signalNumber);

private:
    void drain();
    void restore();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace platform
