// The main window's side of the local server: starting and stopping it, acting on the values the
// web application posts, and the help timer that carries out the help and login-error requests.
#include "core/window/LocalServer.h"

#include "core/AppException.h"
#include "core/Dialogs.h"
#include "core/window/HelpTopics.h"
#include "core/LocalHttpServer.h"
#include "core/MainThreadGate.h"
#include "widgets/NamedComponent.h"
#include "core/PostedActions.h"
#include "core/window/TForm1.h"
#include "core/TimerIntervals.h"
#include "core/Translations.h"
#include "core/UserFiles.h"
#include "platform/AppControl.h"
#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

namespace {

// What the posted actions do to the main window.
class MainWindowTarget final : public PostedActionTarget {
public:
    // Built afresh for each run of processPostedValue and only lives for that loop. It holds
    // references to the form, the session and the server's helpRequest.
    MainWindowTarget(TForm1& form, Session& session, HelpRequest& helpRequest)
        : form_(form), session_(session), helpRequest_(helpRequest)
    {
    }

    void logLine(const QString& line) override { form_.logLine(line); }
    void appendToSessionFile(const QString& text) override { ::appendToSessionFile(text); }
    void setPosition(const QString& latitude, const QString& longitude) override
    {
        session_.latitude = latitude;
        session_.longitude = longitude;
    }
    void forgetPulledRepo(const QString& repo) override { session_.pulledRepos.forget(repo); }
    bool buildScriptExists() override { return QFileInfo(buildScript()).isFile(); }
    int runBuildScript(const QString& repo) override
    {
        const QString script = buildScript();
        // Three results go back to the posted-action code: 5 when the script cannot be read, 33
        // when the detached shell started, and 2 when the start failed.
        if (!QFileInfo(script).isReadable())
            return 5;
        QProcess process;
        process.setProgram(QStringLiteral("/bin/sh"));
        process.setArguments({script, repo});
        // All three streams of the detached shell go to the null device, so none of its input or
        // output is tied to this program.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        return process.startDetached() ? 33 : 2;
    }
    void showMessage(const QString& text) override { showMsg(text); }
    void requestLoginErrorNotice() override
    {
        // Only the flags are set here. The message itself appears on the next help-timer tick, in
        // helpTimerTimer.
        helpRequest_.loginError = QStringLiteral("LOGINERROR");
        helpRequest_.pending = true;
    }
    void requestSaasHelpPage(const QString& topic) override
    {
        // The base and topic wait in helpRequest until the next help-timer tick hands them to
        // showHelpPage.
        helpRequest_.base = form_.settings().saasHelpSite;
        helpRequest_.topic = topic;
        helpRequest_.pending = true;
    }

private:
    // The build script's Linux file for "build.bat".
    static QString buildScript() { return platform::Paths::besideExe(QStringLiteral("build.sh")); }

    TForm1& form_;
    Session& session_;
    HelpRequest& helpRequest_;
};

} // namespace

void TForm1::wireLocalServer()
{
    // The form is the QObject parent, so the server object is deleted together with the window.
    localServer_ = new LocalServer(*this, session_);
}

LocalServer::LocalServer(TForm1& form, Session& session) : QObject(&form), form_(form), session_(session)
{
    IdHTTPServer1 = makeNamed<LocalHttpServer>("IdHTTPServer1", this);
    helpTimer = makeNamed<QTimer>("helpTimer", this);
    helpTimer->setInterval(timerIntervals().helpPollMs);
    connect(IdHTTPServer1, &LocalHttpServer::connectionEnded, this, [this] { guarded([this] { IdHTTPServer1Disconnect(); }); });
    connect(helpTimer, &QTimer::timeout, this, [this] {
        // The gated call may run after this object is gone; the QPointer turns null then and the
        // call is skipped.
        const QPointer<LocalServer> server(this);
        MainThreadGate::run([server] {
            if (server)
                server->helpTimerTimer();
        });
    });
}

bool LocalServer::startStopLocalHostServer()
{
    // Acts as a toggle: when the server is running, both the server and the help timer stop, and
    // the result is still true.
    if (localServerRunning()) {
        IdHTTPServer1->stop();
        helpTimer->stop();
        form_.logLine(QStringLiteral("Server stopped."));
        return true;
    }
    const SettingsValues& settings = form_.settings();
    IdHTTPServer1->setAllowedSites({settings.dashboardUrl, settings.systemApiUrl, settings.helpSite, settings.saasHelpSite});
    // A failed start shows an error box, asks the program to terminate and returns false.
    if (!IdHTTPServer1->start(LocalHttpServer::configuredPort())) {
        // Start-up: the message window does not exist yet.
        dialogs().messageBox(DlgIcon::Error, appTitle(), ::tr(QStringLiteral("msg098")), {DlgButton::Ok});
        platform::AppControl::requestTerminate();
        return false;
    }
    form_.logLine(QStringLiteral("Server started on ") + IdHTTPServer1->baseUrl());
    // The help timer carries out what the server hands over, so it runs while the server does.
    helpTimer->start();
    return true;
}

bool LocalServer::localServerRunning() const
{
    return IdHTTPServer1 && IdHTTPServer1->isRunning();
}

void LocalServer::IdHTTPServer1Disconnect()
{
    // Closing is checked here and again inside the gate, because the window may start closing
    // before the gated call runs.
    if (form_.closing)
        return;
    const QPointer<LocalServer> server(this);
    MainThreadGate::run([server] {
        if (server && !server->form_.closing)
            server->processPostedValue();
    });
}

void LocalServer::processPostedValue()
{
    // A message shown while a value is processed lets further connections end; their values wait
    // in the queue and this loop takes them in order.
    if (processingPostedValues_)
        return;
    // Reset after the loop. The loop ends when the queue is empty or the form starts closing.
    processingPostedValues_ = true;
    MainWindowTarget target(form_, session_, helpRequest);
    while (!form_.closing) {
        const std::optional<QString> value = IdHTTPServer1->takePostedValue();
        if (!value)
            break;
        guarded([&] { ::processPostedValue(*value, target); });
    }
    processingPostedValues_ = false;
}

void LocalServer::helpTimerTimer()
{
    if (!helpRequest.pending)
        return;
    // Cleared before acting, so a request set during the message below is kept for the next tick.
    helpRequest.pending = false;
    // The login error wins over a page request. If both were set before a tick, pending is already
    // false, so only the message shows and the page request is not carried out.
    if (helpRequest.loginError == QLatin1String("LOGINERROR")) {
        helpRequest.loginError.clear();
        showMsg(::tr(QStringLiteral("msg075")));
        return;
    }
    form_.helpTopics().showHelpPage(helpRequest.base, helpRequest.topic);
    // Only base is cleared; topic keeps its last value.
    helpRequest.base.clear();
}
