// The tools' commands on the main window: the capture window, the shortcut launcher and the search
// window, the global hot keys that reach the first two, and the docking of the side windows. The
// companion windows themselves are made by the program's start, beside the main window, and reached
// through `captureFrm`, `Form4` and `Form5`.
#include "core/TForm1.h"

#include "core/AppException.h"
#include "core/MainActions.h"
#include "core/MainThreadGate.h"
#include "tools/ClipboardListener.h"
#include "tools/FormToolsContext.h"
#include "tools/TForm4.h"
#include "tools/TForm5.h"
#include "tools/TcaptureFrm.h"

#include <QAction>
#include <QPushButton>
#include <QStatusBar>

namespace {
// The side windows that exist, with their place in the docking.
QList<std::pair<SideWindow, DockedWindow*>> sideWindows()
{
    QList<std::pair<SideWindow, DockedWindow*>> windows;
    if (Form4)
        windows.append({SideWindow::Launcher, Form4});
    if (captureFrm)
        windows.append({SideWindow::Capture, captureFrm});
    return windows;
}
} // namespace

void TForm1::wireTools()
{
    toolsContext_ = std::make_unique<FormToolsContext>(*this);
    bindAction(actions_->capShow, &TForm1::capShowExecute);
    bindAction(actions_->shortcutLauncher, &TForm1::shortcutLauncherExecute);
    connect(search, &QPushButton::clicked, this, [this] { guarded([this] { searchClick(); }); });
    onEvent(this, QEvent::Move, [this](QEvent*) {
        FormChangeBounds();
        return false;
    });
    onEvent(this, QEvent::Resize, [this](QEvent*) {
        FormResize();
        return false;
    });
}

CaptureHost& TForm1::captureHost()
{
    return *toolsContext_;
}

LauncherHost& TForm1::launcherHost()
{
    return *toolsContext_;
}

SearchHost& TForm1::searchHost()
{
    return *toolsContext_;
}

void TForm1::capShowExecute() { showCaptureForm(); }

void TForm1::showCaptureForm()
{
    if (captureFrm)
        captureFrm->bringToFront();
}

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

void TForm1::WMHotKey(int id)
{
    switch (id) {
    case 1:
        showCaptureForm();
        StatusBar1->showMessage(QStringLiteral("Captured clipboard (global hotkey)"));
        // Trimmed, and left out when empty or listed in any letter case; the pause box does not apply.
        if (captureFrm)
            captureFrm->addCapture(clipboardText());
        break;
    case 2:
        shortcutLauncherExecute();
        break;
    default:
        break;
    }
}

void TForm1::dockSideWindows()
{
    // Until the member places them, the launcher stands left of the main window and the capture
    // window right of it, rather than over it. Native windows know their frames before they show.
    for (QWidget* window : {static_cast<QWidget*>(this), static_cast<QWidget*>(Form4), static_cast<QWidget*>(captureFrm)})
        if (window)
            (void)window->winId();
    const QRect frame = frameGeometry();
    if (Form4 && !Form4->testAttribute(Qt::WA_Moved))
        Form4->move(frame.left() - Form4->frameGeometry().width(), frame.top());
    if (captureFrm && !captureFrm->testAttribute(Qt::WA_Moved))
        captureFrm->move(frame.right() + 1, frame.top());
    rememberSideFormOffsets();
    for (const auto& [side, window] : sideWindows())
        connect(window, &DockedWindow::boundsChanged, this,
                [this, side = side, window = window] { docking.sideWindowMoved(side, window->pos(), pos()); });
}

void TForm1::rememberSideFormOffsets()
{
    docking.rememberSideFormOffsets(pos(), Form4 ? Form4->pos() : pos(), captureFrm ? captureFrm->pos() : pos());
}

void TForm1::placeSideForms()
{
    for (const auto& [side, window] : sideWindows())
        window->move(docking.place(side, pos(), window->pos()));
}

void TForm1::FormChangeBounds()
{
    placeSideForms();
}

void TForm1::FormResize()
{
    for (const auto& [side, window] : sideWindows())
        window->resize(window->width(), height());
    rememberSideFormOffsets();
    placeSideForms();
}
