#pragma once
#include <QString>

#include <exception>
#include <functional>
#include <utility>

// The application-wide exception handler: list and division-by-zero errors (and kinds derived from
// them) are dropped without a word; any other shows a message box with "msg001" and the message.
// The event loop goes on in both cases.
void handleAppException(std::exception_ptr error);

// Once shutdown has begun no window may open: reports then go to this sink (the log) instead.
void setShutdownReportSink(std::function<void(const QString&)> sink);
[[nodiscard]] bool shutdownReportSinkSet();
void reportDuringShutdown(const QString& text);

// Runs a handler body so that no exception unwinds through Qt's event dispatch.
template <class F>
void guarded(F&& body) noexcept
{
    try {
        std::forward<F>(body)();
    } catch (...) {
        handleAppException(std::current_exception());
    }
}
