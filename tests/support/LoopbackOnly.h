#pragma once
#include "platform/Desktop.h"

#include <QStringList>

#include <memory>

class QNetworkProxyFactory;

// Keeps a test on this machine: while it lives, every request of the program's network managers
// to a host other than the loopback address goes to a closed local port (refused, with no name
// looked up), and the desktop opens nothing (a test that checks what is opened installs its own
// RecordingDesktop on top). What was held back is listed.
class LoopbackOnly {
public:
    LoopbackOnly();
    ~LoopbackOnly();
    LoopbackOnly(const LoopbackOnly&) = delete;
    LoopbackOnly& operator=(const LoopbackOnly&) = delete;

    // "host" of each request held back, and "open <what>" of each desktop request.
    [[nodiscard]] QStringList heldBack() const;

    struct State; // shared with the proxy factory Qt owns

private:
    std::shared_ptr<State> state_;
    platform::Desktop* previousDesktop_ = nullptr;
    std::unique_ptr<platform::Desktop> desktop_;
};
