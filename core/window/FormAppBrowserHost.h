#pragma once
#include "core/AppBrowserLauncher.h"

class TForm1;

// The main window as the browser launcher sees it.
class FormAppBrowserHost final : public AppBrowserHost {
public:
    explicit FormAppBrowserHost(TForm1& form) : form_(form) {}
    [[nodiscard]] QString browserPathSetting() const override;
    [[nodiscard]] HandoffFile registerHandoff(const QString& url) override;
    void endProgram() override;
    void bringToFront() override;

private:
    TForm1& form_;
};
