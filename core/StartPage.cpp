// The Info page: its viewer, the pages it shows and its menu.
#include "core/TForm1.h"

#include "core/AppException.h"
#include "core/ServiceClient.h"
#include "core/StartPageLoader.h"
#include "platform/Paths.h"
#include "tools/HelpAddresses.h"
#include "tools/HtmlView.h"
#include "tools/ThtmlViewHelper.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

// Every handler connected here runs inside guarded, as the window's other handlers do.
void TForm1::wireStartPage()
{
    // No base: the start page's relative links name files, its marked links whole addresses.
    startViewHelper = std::make_unique<ThtmlViewHelper>(*start, QString(), QStringList{QString::fromUtf16(kExportMarker)});
    start->setVisitedLimit(HtmlView::defaultVisitedLimit);
    connect(start, &HtmlView::linkClicked, this, [this](const QString& link) { guarded([&] { startHotSpotClick(link); }); });
    connect(start, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { BrowserMenu->popup(start->viewport()->mapToGlobal(at)); });
    connect(goBack, &QAction::triggered, this, [this] { guarded([this] { goBackClick(); }); });
    connect(goForward, &QAction::triggered, this, [this] { guarded([this] { goForwardClick(); }); });
    connect(reloadHome, &QAction::triggered, this, [this] { guarded([this] { reloadHomeClick(); }); });
    // The key press goes through the window's application-wide event filter. Returning true there
    // stops the event before it reaches the view.
    onEvent(start, QEvent::KeyPress, [this](QEvent* event) { return startKeyDown(static_cast<QKeyEvent*>(event)); });
}

void TForm1::loadStartPage()
{
    // A loader is built for each call and writes its messages to the log through logLine. The
    // second argument is the local file that an http page is cached in.
    StartPageLoader(*start, [this](const QString& line) { logLine(line); })
        .load(settings_.infoHtml, QStringLiteral("remoteInfo.html"));
}

void TForm1::loadHotMessage()
{
    // Shown once after the login; "InfoHTML" stays the page the Info page shows when chosen.
    QString page = ::apiUrl(settings_.systemApiUrl, QStringLiteral("getHotMessage"), {session_.versionText});
    StartPageLoader(*start, [this](const QString& line) { logLine(line); }).load(page, QStringLiteral("remoteMsg.html"));
}

void TForm1::startHotSpotClick(const QString& link)
{
    startViewHelper->hotSpotClick(link);
}

void TForm1::goBackClick()
{
    startViewHelper->goBack();
}

void TForm1::goForwardClick()
{
    startViewHelper->goForward();
}

void TForm1::reloadHomeClick()
{
    startViewHelper->loadPage(startViewHelper->currentUrl(), false);
}

bool TForm1::startKeyDown(QKeyEvent* event)
{
    // The modifiers are tested with a bitwise and, so Ctrl+Shift+C copies as well. Any other key
    // returns false and goes on to the view.
    if (event->key() != Qt::Key_C || !(event->modifiers() & Qt::ControlModifier))
        return false;
    start->copy();
    return true;
}
