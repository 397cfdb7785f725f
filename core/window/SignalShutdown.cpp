// Ending on a request of the system (SIGTERM at log-out, SIGINT from Ctrl+C, SIGHUP when the
// terminal goes): the normal shutdown - a running script ended, the logout sent, the session files
// removed - without the close questions, which nobody is there to answer.
#include "core/window/TForm1.h"

#include "core/AppException.h"
#include "core/EarlierWork.h"
#include "core/MainThreadGate.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <csignal>

namespace {

constexpr int modalRetryMs = 50;
constexpr int modalRetries = 40;

QString signalName(int number)
{
    switch (number) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QStringLiteral("signal ") + QString::number(number);
    }
}

} // namespace

void TForm1::wireTerminationSignals()
{
    auto* requests = new platform::TerminationSignals(this);
    connect(requests, &platform::TerminationSignals::received, this,
            [this](int number) { guarded([&] { endOnSignal(number); }); });
}

void TForm1::endOnSignal(int signalNumber)
{
    if (!startupBegun_ || destroyed_)
        return;
    logLine(QStringLiteral("Ending on ") + signalName(signalNumber) + QStringLiteral(" from the system"));
    endWithoutQuestions(modalRetries);
}

void TForm1::endWithoutQuestions(int modalRetriesLeft)
{
    // A question open in a modal window would, once answered, resume its caller on a window that is
    // gone: it is dismissed, and the shutdown runs once that caller has returned.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modalRetriesLeft > 0) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QTimer::singleShot(modalRetryMs, this, [this, modalRetriesLeft] { guarded([&] { endWithoutQuestions(modalRetriesLeft - 1); }); });
        return;
    }
    // A service call in progress ends first (bounded by its time-out).
    MainThreadGate::run([self = QPointer<TForm1>(this)] {
        if (!self || self->destroyed_)
            return;
        // Nobody is asked, so the reminder of unpushed work is kept, as a "Yes" would keep it.
        setShutdownReportSink([self](const QString& text) {
            if (self)
                self->logLine(text);
            qWarning("%s", qUtf8Printable(text));
        });
        if (!self->session().modifiedRepos.isEmpty())
            saveEarlierWork(self->session().modifiedRepos.entries());
        self->FormClose();
        self->FormDestroy();
        emit self->closeGranted();
    });
}
