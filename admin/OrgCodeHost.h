#pragma once
#include "core/AreaContext.h"

#include <QString>

// What the organisation-code window needs of the main window: every area's part (the session with
// the codes the member used, the service, the log) and the organisation label. The main window
// implements it (FormOrgCodeHost); tests implement it over plain values.
class OrgCodeHost : public AreaContext {
public:
    // The confirmed code becomes the one in use: first in the list of codes and in "orgname.txt",
    // the session's organisation, the label's caption with the hint of a code in use.
    virtual void useOrgCode(const QString& code) = 0;
    // The organisation label's hint.
    virtual void setOrgHint(const QString& hint) = 0;
};
