#pragma once
#include "core/PostedActions.h"
#include "core/Session.h"

#include <QObject>

class LocalHttpServer;
class QTimer;
class TForm1;

// The main window's side of its local server (127.0.0.1:9919 from start-up to destruction):
// starting and stopping it, acting on the values the web application posts when a connection
// ends, and the help timer that carries out the help and login-error requests they make.
class LocalServer final : public QObject {
public:
    LocalServer(TForm1& form, Session& session);

    LocalHttpServer* IdHTTPServer1 = nullptr;
    QTimer* helpTimer = nullptr;
    HelpRequest helpRequest;

    [[nodiscard]] bool startStopLocalHostServer();
    [[nodiscard]] bool localServerRunning() const;
    // A connection to the local server ended: its posted values are processed unless closing.
    void IdHTTPServer1Disconnect();
    // Acts on the posted values waiting in the local server, oldest first.
    void processPostedValue();
    void helpTimerTimer();

private:
    TForm1& form_;
    Session& session_;
    bool processingPostedValues_ = false;
};
