#include "core/AppException.h"

#include "core/AppErrors.h"
#include "core/Dialogs.h"
#include "core/Translations.h"

#include <optional>

namespace {
std::function<void(const QString&)>& shutdownSink()
{
    static std::function<void(const QString&)> sink;
    return sink;
}

// The exception's message, or an empty text for kinds that are dropped.
std::optional<QString> reportableMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ListError&) {
        return std::nullopt;
    } catch (const DivByZeroError&) {
        return std::nullopt;
    } catch (const std::out_of_range&) {
        return std::nullopt; // the standard library's list index errors
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
} // namespace

void setShutdownReportSink(std::function<void(const QString&)> sink)
{
    shutdownSink() = std::move(sink);
}

bool shutdownReportSinkSet()
{
    return static_cast<bool>(shutdownSink());
}

void reportDuringShutdown(const QString& text)
{
    if (shutdownSink())
        shutdownSink()(text);
}

void handleAppException(std::exception_ptr error)
{
    const std::optional<QString> message = reportableMessage(error);
    if (!message)
        return;
    QString text;
    try {
        text = trFmt(QStringLiteral("msg001"), {*message});
    } catch (...) {
        text = *message; // a translation with placeholders that do not fit must not hide the error
    }
    if (shutdownReportSinkSet()) {
        reportDuringShutdown(text);
        return;
    }
    dialogs().messageBox(DlgIcon::Error, appTitle(), text, {DlgButton::Ok});
}
