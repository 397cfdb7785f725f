#pragma once
#include "tools/SideWindowDocking.h"

#include <QObject>
#include <QPoint>
#include <QSize>

#include <memory>

class CaptureHost;
class FormToolsContext;
class LauncherHost;
class SearchHost;
class TForm1;
namespace platform {
class HotKeys;
}

// The companion windows as the main window serves them: the hosts they get, the launcher and the
// capture window docked beside the main window, and the global hot keys that reach them. The
// windows themselves are made by the program's start, beside the main window, and reached through
// `captureFrm`, `Form4` and `Form5`.
class CompanionWindows final : public QObject {
public:
    explicit CompanionWindows(TForm1& form);
    ~CompanionWindows() override;

    SideWindowDocking docking;

    [[nodiscard]] CaptureHost& captureHost();
    [[nodiscard]] LauncherHost& launcherHost();
    [[nodiscard]] SearchHost& searchHost();

    // Shows the capture window, gives it the focus and brings it to the front.
    void showCaptureForm();
    // A global hot key: 1 captures the clipboard's text into the capture window, 2 opens the
    // launcher; other ids do nothing.
    void WMHotKey(int id);
    // Ctrl+Shift+F7 and Ctrl+Shift+F8. A key another program holds, or a desktop without global
    // keys (Wayland), leaves it unused; the log says so once.
    void registerHotKeys();
    void releaseHotKeys();

    // The launcher and the capture window move with the main window once both exist (main() makes
    // them after the start-up; each side window's own moves record its place beside this one).
    void dockSideWindows();
    // Where a side window's frame goes as it first shows, its size then given.
    [[nodiscard]] QPoint firstSideWindowPlace(SideWindow side, QSize size) const;
    void rememberSideFormOffsets();
    void placeSideForms();
    // The side windows take the main window's height and keep their place.
    void resizeSideForms();

private:
    TForm1& form_;
    std::unique_ptr<FormToolsContext> context_;
    platform::HotKeys* hotKeys_ = nullptr;
    bool hotKeysRegistered_ = false;
};
