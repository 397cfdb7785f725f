#pragma once

namespace platform {

// Asking the application to end. A request made before the event loop runs is kept and honoured
// by main(), which then never enters the loop (QCoreApplication::quit() before exec() is ignored).
class AppControl {
public:
    static void requestTerminate();
    [[nodiscard]] static bool terminateRequested();
    static void reset(); // for tests
};

} // namespace platform
