#include "tools/window/CompanionWindows.h"

#include "core/window/BottomBar.h"
#include "core/MainThreadGate.h"
#include "core/window/TForm1.h"
#include "platform/HotKeys.h"
#include "tools/ClipboardListener.h"
#include "tools/window/FormToolsContext.h"
#include "tools/TForm4.h"
#include "tools/TcaptureFrm.h"

#include <QPointer>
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

CompanionWindows::CompanionWindows(TForm1& form)
    : QObject(&form), form_(form), context_(std::make_unique<FormToolsContext>(form))
{
}

CompanionWindows::~CompanionWindows() = default;

CaptureHost& CompanionWindows::captureHost()
{
    return *context_;
}

LauncherHost& CompanionWindows::launcherHost()
{
    return *context_;
}

SearchHost& CompanionWindows::searchHost()
{
    return *context_;
}

void CompanionWindows::showCaptureForm()
{
    if (captureFrm)
        captureFrm->bringToFront();
}

void CompanionWindows::WMHotKey(int id)
{
    switch (id) {
    case 1:
        showCaptureForm();
        form_.bottomBar().StatusBar1->showMessage(QStringLiteral("Captured clipboard (global hotkey)"));
        // Trimmed, and left out when empty or listed in any letter case; the pause box does not apply.
        if (captureFrm)
            captureFrm->addCapture(clipboardText());
        break;
    case 2:
        form_.shortcutLauncherExecute();
        break;
    default:
        break;
    }
}

void CompanionWindows::registerHotKeys()
{
    hotKeys_ = platform::createHotKeys(&form_);
    connect(hotKeys_, &platform::HotKeys::activated, this, [self = QPointer<CompanionWindows>(this)](int id) {
        // Like a click, a hot key waits while a service call holds the window.
        MainThreadGate::run([self, id] {
            if (self)
                self->WMHotKey(id);
        });
    });
    const bool captureKey = hotKeys_->registerHotKey(1, Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F7);
    const bool launcherKey = hotKeys_->registerHotKey(2, Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F8);
    hotKeysRegistered_ = captureKey || launcherKey;
    QStringList refused;
    if (!captureKey)
        refused << QStringLiteral("Ctrl+Shift+F7 (capture the clipboard)");
    if (!launcherKey)
        refused << QStringLiteral("Ctrl+Shift+F8 (desktop shortcuts)");
    if (!refused.isEmpty())
        form_.logLine(QStringLiteral("These global hot keys are not available (another program holds them, or "
                                     "the desktop offers none): %1")
                          .arg(refused.join(QStringLiteral(", "))));
}

void CompanionWindows::releaseHotKeys()
{
    if (!hotKeysRegistered_)
        return;
    hotKeys_->unregisterHotKey(1);
    hotKeys_->unregisterHotKey(2);
    hotKeysRegistered_ = false;
}

void CompanionWindows::dockSideWindows()
{
    // The launcher stands left of the main window and the capture window right of it, rather than
    // over it; each is placed when it first shows. Moved before their native windows exist, the
    // window manager places their frames, not their insides, where they are sent (an X11 window's
    // gravity is fixed when it is made).
    const QRect frame = form_.frameGeometry();
    if (Form4 && !Form4->testAttribute(Qt::WA_Moved))
        Form4->move(frame.left() - Form4->width(), frame.top());
    if (captureFrm && !captureFrm->testAttribute(Qt::WA_Moved))
        captureFrm->move(frame.right() + 1, frame.top());
    rememberSideFormOffsets();
    for (const auto& [side, window] : sideWindows()) {
        connect(window, &DockedWindow::boundsChanged, this,
                [this, side = side, window = window] { docking.sideWindowMoved(side, window->pos(), form_.pos()); });
        window->placeAtFirstShow([this, side = side](QSize size) { return firstSideWindowPlace(side, size); });
    }
}

QPoint CompanionWindows::firstSideWindowPlace(SideWindow side, QSize size) const
{
    // The window manager frames a side window as it framed the main window: the frames stand side by
    // side, level, across on the screen (over the main window where there is no room beside it), and
    // their title bars on it; a side window is as high as the main window, which decides how far down.
    const QRect frame = form_.frameGeometry();
    const QRect inside = form_.geometry();
    const QSize sideFrame = size.grownBy(QMargins(inside.left() - frame.left(), inside.top() - frame.top(),
                                                  frame.right() - inside.right(), frame.bottom() - inside.bottom()));
    QPoint at = side == SideWindow::Launcher ? QPoint(frame.left() - sideFrame.width(), frame.top())
                                             : QPoint(frame.right() + 1, frame.top());
    const QScreen* shownOn = form_.screen();
    if (!shownOn)
        return at;
    const QRect area = shownOn->availableGeometry();
    at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - sideFrame.width())));
    at.setY(std::max(area.top(), at.y()));
    return at;
}

void CompanionWindows::rememberSideFormOffsets()
{
    const QPoint main = form_.pos();
    docking.rememberSideFormOffsets(main, Form4 ? Form4->pos() : main, captureFrm ? captureFrm->pos() : main);
}

void CompanionWindows::placeSideForms()
{
    for (const auto& [side, window] : sideWindows())
        window->move(docking.place(side, form_.pos(), window->pos()));
}

void CompanionWindows::resizeSideForms()
{
    for (const auto& [side, window] : sideWindows())
        window->resize(window->width(), form_.height());
}
