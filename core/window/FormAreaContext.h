#pragma once
#include "core/window/BottomBar.h"
#include "core/window/TForm1.h"

#include <QLineEdit>

// Every area's part of its context, played by the main window: each area's window-side context
// derives from this with its own context as `Area` and adds what that area needs.
template <class Area>
class FormAreaContext : public Area {
public:
    explicit FormAreaContext(TForm1& form) : form_(form) {}

    [[nodiscard]] const SettingsValues& settings() const override { return form_.settings(); }
    [[nodiscard]] Session& session() override { return form_.editableSession(); }
    [[nodiscard]] QString identity() const override { return form_.bottomBar().usernameEdit->text(); }
    void log(const QString& line) override { form_.logLine(line); }
    void logLarge(QString text) override { form_.logLarge(std::move(text)); }

protected:
    TForm1& form_;
};
