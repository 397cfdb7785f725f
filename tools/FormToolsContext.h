#pragma once
#include "core/FormAreaContext.h"
#include "tools/CaptureHost.h"
#include "tools/ToolsContext.h"

// The main window as the tools' logic and the capture window see it.
class FormToolsContext final : public FormAreaContext<ToolsContext>, public CaptureHost {
public:
    using FormAreaContext::FormAreaContext;

    void setStatusText(const QString& text) override;
    void showHelpTopic(const QString& topic) override;

    // CaptureHost
    [[nodiscard]] ToolsContext& tools() override { return *this; }
    [[nodiscard]] int mainWindowHeight() const override;
};
