// The tools' commands on the main window: the capture window, the shortcut launcher and the search
// window, and the main window's moves that the side windows follow. What serves the companion
// windows (their hosts, the docking, the hot keys) is CompanionWindows.
#include "core/window/TForm1.h"

#include "core/AppException.h"
#include "core/window/BottomBar.h"
#include "core/window/MainActions.h"
#include "tools/window/CompanionWindows.h"
#include "tools/TForm4.h"
#include "tools/TForm5.h"

#include <QAction>
#include <QPushButton>

void TForm1::wireTools()
{
    companions_ = new CompanionWindows(*this);
    bindAction(actions_->capShow, &TForm1::capShowExecute);
    bindAction(actions_->shortcutLauncher, &TForm1::shortcutLauncherExecute);
    connect(bottomBar_->search, &QPushButton::clicked, this, [this] { guarded([this] { searchClick(); }); });
    onEvent(this, QEvent::Move, [this](QEvent*) {
        FormChangeBounds();
        return false;
    });
    onEvent(this, QEvent::Resize, [this](QEvent*) {
        FormResize();
        return false;
    });
}

void TForm1::capShowExecute() { companions_->showCaptureForm(); }

void TForm1::shortcutLauncherExecute()
{
    if (!Form4)
        return;
    Form4->loadShortcuts();
    Form4->bringToFront();
}

void TForm1::searchClick()
{
    if (Form5)
        Form5->bringToFront();
}

void TForm1::FormChangeBounds()
{
    companions_->placeSideForms();
}

void TForm1::FormResize()
{
    companions_->resizeSideForms();
    companions_->rememberSideFormOffsets();
    companions_->placeSideForms();
}
