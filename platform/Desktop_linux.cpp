#include "platform/Desktop.h"

#include <QDesktopServices>

namespace platform {

namespace {

class SystemDesktop final : public Desktop {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
    bool openFile(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
    // Not available in this build yet.
    bool openWithChooser(const QString&) override { return false; }
    bool openTerminal(const QString&) override { return false; }
};

Desktop* installedDesktop = nullptr;

} // namespace

Desktop& desktop()
{
    static SystemDesktop system;
    return installedDesktop ? *installedDesktop : system;
}

void installDesktop(Desktop* implementation)
{
    installedDesktop = implementation;
}

} // namespace platform
