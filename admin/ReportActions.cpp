// The reports of the Manage page, the organisation count and the organisation-code window. The
// handlers are one line each: the logic lives in Reports, tellOrgRepoCount and TForm3, which reach
// the window through the reports' context and the window's host.
#include "core/TForm1.h"

#include "admin/FormReportsContext.h"
#include "admin/OrgRepoCount.h"
#include "admin/Reports.h"
#include "admin/TForm3.h"
#include "core/AppException.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

void TForm1::wireReports()
{
    reportsContext_ = std::make_unique<FormReportsContext>(*this);
    orgCodeHost_ = std::make_unique<FormOrgCodeHost>(*this);
    Panel13->setEnabled(true);
    connect(saveMemSessionBtn1, &QPushButton::clicked, this, [this] { guarded([this] { saveMemSessionBtn1Click(); }); });
    connect(hashtagvalues, &QPushButton::clicked, this, [this] { guarded([this] { hashtagvaluesClick(); }); });
    onEvent(org, QEvent::MouseButtonDblClick, [this](QEvent* event) {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        orgDblClick();
        return true;
    });
}

OrgCodeHost& TForm1::orgCodeHost()
{
    return *orgCodeHost_;
}

void TForm1::saveMemSessionBtn1Click() { Reports(*reportsContext_).saveSessionsReport(); }
void TForm1::hashtagvaluesClick() { Reports(*reportsContext_).saveHashtagReport(); }
void TForm1::countOrgRepo() { tellOrgRepoCount(*reportsContext_); }
void TForm1::orgDblClick() { showOrgCodeWindow(*orgCodeHost_, this); }
