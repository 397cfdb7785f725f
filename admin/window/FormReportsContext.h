#pragma once
#include "admin/OrgCodeHost.h"
#include "admin/ReportsContext.h"
#include "core/window/FormAreaContext.h"

// The main window's side of the reports' context.
class FormReportsContext final : public FormAreaContext<ReportsContext> {
public:
    using FormAreaContext::FormAreaContext;

    [[nodiscard]] QString selectedRepoEntry() const override;
};

// The main window's side of the organisation-code window's host.
class FormOrgCodeHost final : public FormAreaContext<OrgCodeHost> {
public:
    using FormAreaContext::FormAreaContext;

    void useOrgCode(const QString& code) override;
    void setOrgHint(const QString& hint) override;
};
