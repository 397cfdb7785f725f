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
    // Until the member places them, the launcher stands left of the main window and the capture
    // window right of it, rather than over it. Native windows know their frames before they show.
    for (QWidget* window : {static_cast<QWidget*>(&form_), static_cast<QWidget*>(Form4), static_cast<QWidget*>(captureFrm)})
        if (window)
            (void)window->winId();
    const QRect frame = form_.frameGeometry();
    if (Form4 && !Form4->testAttribute(Qt::WA_Moved))
        Form4->move(frame.left() - Form4->frameGeometry().width(), frame.top());
    if (captureFrm && !captureFrm->testAttribute(Qt::WA_Moved))
        captureFrm->move(frame.right() + 1, frame.top());
    rememberSideFormOffsets();
    for (const auto& [side, window] : sideWindows())
        connect(window, &DockedWindow::boundsChanged, this,
                [this, side = side, window = window] { docking.sideWindowMoved(side, window->pos(), form_.pos()); });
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
