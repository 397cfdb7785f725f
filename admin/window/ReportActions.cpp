// The organisation count and the organisation-code window. The handlers are one line each: the
// logic lives in tellOrgRepoCount and TForm3, which reach the window through the reports' context
// and the window's host.
#include "core/window/TForm1.h"

#include "admin/window/FormReportsContext.h"
#include "admin/OrgRepoCount.h"
#include "admin/window/TForm3.h"


OrgCodeHost& TForm1::orgCodeHost()
{
    return *orgCodeHost_;
}

void TForm1::countOrgRepo() { tellOrgRepoCount(*reportsContext_); }
void TForm1::orgDblClick() { showOrgCodeWindow(*orgCodeHost_, this); }
