// The main window's side of the local server: starting and stopping it, acting on the values the
// web application posts, and the help timer that carries out the help and login-error requests.
#include "core/LocalServer.h"

#include "core/AppException.h"
#include "core/Dialogs.h"
#include "core/MainThreadGate.h"
#include "core/PostedActions.h"
#include "core/TForm1.h"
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
    MainWindowTarget(TForm1& form, Session& session) : form_(form), session_(session) {}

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
        if (!QFileInfo(script).isReadable())
            return 5;
        QProcess process;
        process.setProgram(QStringLiteral("/bin/sh"));
        process.setArguments({script, repo});
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        return process.startDetached() ? 33 : 2;
    }
    void showMessage(const QString& text) override { showMsg(text); }
    void requestLoginErrorNotice() override
    {
        form_.helpRequest.loginError = QStringLiteral("LOGINERROR");
        form_.helpRequest.pending = true;
    }
    void requestSaasHelpPage(const QString& topic) override
    {
        form_.helpRequest.base = form_.settings().saasHelpSite;
        form_.helpRequest.topic = topic;
        form_.helpRequest.pending = true;
    }

private:
    // The build script's Linux file for "build.bat".
    static QString buildScript() { return platform::Paths::besideExe(QStringLiteral("build.sh")); }

    TForm1& form_;
    Session& session_;
};

} // namespace

void TForm1::wireLocalServer()
{
    IdHTTPServer1 = new LocalHttpServer(this);
    IdHTTPServer1->setObjectName(QStringLiteral("IdHTTPServer1"));
    connect(IdHTTPServer1, &LocalHttpServer::connectionEnded, this, [this] { guarded([this] { IdHTTPServer1Disconnect(); }); });
    connect(helpTimer, &QTimer::timeout, this, [this] {
        const QPointer<TForm1> form(this);
        MainThreadGate::run([form] {
            if (form)
                form->helpTimerTimer();
        });
    });
}

bool TForm1::startStopLocalHostServer()
{
    if (localServerRunning()) {
        IdHTTPServer1->stop();
        helpTimer->stop();
        logLine(QStringLiteral("Server stopped."));
        return true;
    }
    IdHTTPServer1->setAllowedSites({settings_.dashboardUrl, settings_.systemApiUrl, settings_.helpSite, settings_.saasHelpSite});
    if (!IdHTTPServer1->start(LocalHttpServer::configuredPort())) {
        // Start-up: the message window does not exist yet.
        dialogs().messageBox(DlgIcon::Error, appTitle(), ::tr(QStringLiteral("msg098")), {DlgButton::Ok});
        platform::AppControl::requestTerminate();
        return false;
    }
    logLine(QStringLiteral("Server started on ") + IdHTTPServer1->baseUrl());
    // The help timer carries out what the server hands over, so it runs while the server does.
    helpTimer->start();
    return true;
}

bool TForm1::localServerRunning() const
{
    return IdHTTPServer1 && IdHTTPServer1->isRunning();
}

void TForm1::IdHTTPServer1Disconnect()
{
    if (closing)
        return;
    const QPointer<TForm1> form(this);
    MainThreadGate::run([form] {
        if (form && !form->closing)
            form->processPostedValue();
    });
}

void TForm1::processPostedValue()
{
    // A message shown while a value is processed lets further connections end; their values wait
    // in the queue and this loop takes them in order.
    if (processingPostedValues_)
        return;
    processingPostedValues_ = true;
    MainWindowTarget target(*this, session_);
    while (!closing) {
        const std::optional<QString> value = IdHTTPServer1->takePostedValue();
        if (!value)
            break;
        guarded([&] { ::processPostedValue(*value, target); });
    }
    processingPostedValues_ = false;
}

void TForm1::helpTimerTimer()
{
    if (!helpRequest.pending)
        return;
    helpRequest.pending = false;
    if (helpRequest.loginError == QLatin1String("LOGINERROR")) {
        helpRequest.loginError.clear();
        showMsg(::tr(QStringLiteral("msg075")));
        return;
    }
    showHelpPage(helpRequest.base, helpRequest.topic);
    helpRequest.base.clear();
}
