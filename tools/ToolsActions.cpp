// The tools' commands on the main window: the capture window, the shortcut launcher and the search
// window, the global hot keys that reach the first two, and the docking of the side windows. The
// companion windows themselves are made by the program's start, beside the main window, and reached
// through `captureFrm`, `Form4` and `Form5`.
#include "core/TForm1.h"

#include "core/AppException.h"
#include "core/MainThreadGate.h"
#include "tools/ClipboardListener.h"
#include "tools/FormToolsContext.h"
#include "tools/TForm4.h"
#include "tools/TForm5.h"
#include "tools/TcaptureFrm.h"

#include <QAction>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>

#include <algorithm>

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
    bindAction(capShow, &TForm1::capShowExecute);
    bindAction(shortcutLauncher, &TForm1::shortcutLauncherExecute);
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
    // The launcher stands left of the main window and the capture window right of it, rather than
    // over it; each is placed when it first shows. Moved before their native windows exist, the
    // window manager places their frames, not their insides, where they are sent (an X11 window's
    // gravity is fixed when it is made).
    const QRect frame = frameGeometry();
    if (Form4 && !Form4->testAttribute(Qt::WA_Moved))
        Form4->move(frame.left() - Form4->width(), frame.top());
    if (captureFrm && !captureFrm->testAttribute(Qt::WA_Moved))
        captureFrm->move(frame.right() + 1, frame.top());
    rememberSideFormOffsets();
    for (const auto& [side, window] : sideWindows()) {
        connect(window, &DockedWindow::boundsChanged, this,
                [this, side = side, window = window] { docking.sideWindowMoved(side, window->pos(), pos()); });
        window->placeAtFirstShow([this, side = side](QSize size) { return firstSideWindowPlace(side, size); });
    }
}

QPoint TForm1::firstSideWindowPlace(SideWindow side, QSize size) const
{
    // The window manager frames a side window as it framed this one: the frames stand side by side,
    // level, across on the screen (over the main window where there is no room beside it), and their
    // title bars on it; a side window is as high as the main window, which decides how far down.
    const QRect frame = frameGeometry();
    const QRect inside = geometry();
    const QSize sideFrame = size.grownBy(QMargins(inside.left() - frame.left(), inside.top() - frame.top(),
                                                  frame.right() - inside.right(), frame.bottom() - inside.bottom()));
    QPoint at = side == SideWindow::Launcher ? QPoint(frame.left() - sideFrame.width(), frame.top())
                                             : QPoint(frame.right() + 1, frame.top());
    const QScreen* shownOn = screen();
    if (!shownOn)
        return at;
    const QRect area = shownOn->availableGeometry();
    at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - sideFrame.width())));
    at.setY(std::max(area.top(), at.y()));
    return at;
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
