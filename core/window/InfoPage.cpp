/*
 * Builds the Info tab: an HtmlView filling a zero-margin layout, a right-click menu with Back,
 * Forward and Reload, and a ThtmlViewHelper that carries out link clicks and the view's history.
 * The link and menu signals reach the helper through small click methods, each run inside guarded,
 * and Ctrl+C reaches startKeyDown through the EventHooks key hook. The two load methods each hand
 * the view and the log callback to a new StartPageLoader, with a different cache file name for
 * each.
 */
#include "core/window/InfoPage.h"

#include "core/AppException.h"
#include "core/window/EventHooks.h"
#include "widgets/NamedComponent.h"
#include "core/window/StartPageLoader.h"
#include "tools/HelpAddresses.h"
#include "tools/HtmlView.h"
#include "tools/ThtmlViewHelper.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

InfoPage::InfoPage(EventHooks& events, std::function<void(const QString&)> log, QWidget* parent)
    : QWidget(parent), log_(std::move(log))
{
    setObjectName(QStringLiteral("tsStart"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    start = makeNamed<HtmlView>("start", this);
    // Without CustomContextMenu the view would not emit customContextMenuRequested and would show
    // its own menu instead of BrowserMenu.
    start->setContextMenuPolicy(Qt::CustomContextMenu);
    QFont font(QStringLiteral("Arial"), 10);
    start->document()->setDefaultFont(font);
    start->document()->setDefaultStyleSheet(QStringLiteral("a { text-decoration: none; }"));
    layout->addWidget(start);

    BrowserMenu = makeNamed<QMenu>("BrowserMenu", this);
    goBack = makeNamed<QAction>("goBack", QStringLiteral("Back"), this);
    goForward = makeNamed<QAction>("goForward", QStringLiteral("Forward"), this);
    reloadHome = makeNamed<QAction>("reloadHome", QStringLiteral("Reload"), this);
    BrowserMenu->addAction(goBack);
    BrowserMenu->addAction(goForward);
    BrowserMenu->addAction(reloadHome);

    // No base: the start page's relative links name files, its marked links whole addresses.
    startViewHelper = std::make_unique<ThtmlViewHelper>(*start, QString(), QStringList{QString::fromUtf16(kExportMarker)});
    start->setVisitedLimit(HtmlView::defaultVisitedLimit);
    connect(start, &HtmlView::linkClicked, this, [this](const QString& link) { guarded([&] { startHotSpotClick(link); }); });
    // For a scroll area the requested position is relative to its viewport, so it is mapped
    // through viewport() to get the screen point where BrowserMenu pops up.
    connect(start, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { BrowserMenu->popup(start->viewport()->mapToGlobal(at)); });
    connect(goBack, &QAction::triggered, this, [this] { guarded([this] { goBackClick(); }); });
    connect(goForward, &QAction::triggered, this, [this] { guarded([this] { goForwardClick(); }); });
    connect(reloadHome, &QAction::triggered, this, [this] { guarded([this] { reloadHomeClick(); }); });
    // The handler's bool goes back to the hook: true only for Ctrl+C, so every other key press is
    // left to the view.
    events.on(start, QEvent::KeyPress, [this](QEvent* event) { return startKeyDown(static_cast<QKeyEvent*>(event)); });
}

InfoPage::~InfoPage() = default;

void InfoPage::loadStartPage(QString& page)
{
    StartPageLoader(*start, log_).load(page, QStringLiteral("remoteInfo.html"));
}

void InfoPage::loadHotMessage(QString address)
{
    StartPageLoader(*start, log_).load(address, QStringLiteral("remoteMsg.html"));
}

void InfoPage::startHotSpotClick(const QString& link)
{
    startViewHelper->hotSpotClick(link);
}

void InfoPage::goBackClick()
{
    startViewHelper->goBack();
}

void InfoPage::goForwardClick()
{
    startViewHelper->goForward();
}

void InfoPage::reloadHomeClick()
{
    // Reload asks the helper for the URL it is showing now and loads that same URL again.
    startViewHelper->loadPage(startViewHelper->currentUrl(), false);
}

bool InfoPage::startKeyDown(QKeyEvent* event)
{
    // The Ctrl test masks one bit, so Ctrl+Shift+C also copies, while a plain C returns false.
    if (event->key() != Qt::Key_C || !(event->modifiers() & Qt::ControlModifier))
        return false;
    start->copy();
    return true;
}
