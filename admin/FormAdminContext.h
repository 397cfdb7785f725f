#pragma once
#include "admin/AdminContext.h"
#include "core/FormAreaContext.h"

#include <functional>

// The main window as the Manage page's logic sees it.
class FormAdminContext final : public FormAreaContext<AdminContext> {
public:
    using FormAreaContext::FormAreaContext;

    [[nodiscard]] ManagePageUi& managePage() override { return form_; }
    void focusTokenField() override;

    // While a command of the page runs, the page takes no input; nested commands are refused.
    [[nodiscard]] bool busy() const { return busy_; }
    // Runs one command of the page inside the exception guard, the page disabled meanwhile.
    void runCommand(const std::function<void()>& command);

private:
    bool busy_ = false;
    bool focusTokenFieldAfter_ = false;
};
