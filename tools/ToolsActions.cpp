// The tools' commands on the main window. The capture window itself is made by the program's
// start, beside the main window, and reached through `captureFrm`.
#include "core/TForm1.h"

#include "tools/FormToolsContext.h"
#include "tools/TcaptureFrm.h"

#include <QAction>

void TForm1::wireTools()
{
    toolsContext_ = std::make_unique<FormToolsContext>(*this);
    bindAction(capShow, &TForm1::capShowExecute);
}

CaptureHost& TForm1::captureHost()
{
    return *toolsContext_;
}

void TForm1::capShowExecute() { showCaptureForm(); }

void TForm1::showCaptureForm()
{
    if (captureFrm)
        captureFrm->bringToFront();
}
