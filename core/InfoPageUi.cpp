/*
 * Builds the Info tab as a margin-less page that holds the HTML start view. It also builds a
 * context menu with Back, Forward and Reload actions, all named through makeNamed so they can be
 * found by name.
 */
#include "core/InfoPageUi.h"

#include "core/NamedComponent.h"
#include "tools/HtmlView.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

void InfoPageUi::buildInfoPage(QTabWidget* pages, QWidget* owner)
{
    tsStart = makeNamed<QWidget>("tsStart");
    auto* layout = new QVBoxLayout(tsStart);
    layout->setContentsMargins(0, 0, 0, 0);
    start = makeNamed<HtmlView>("start", tsStart);
    // With the custom policy, the view emits a request instead of opening its own menu, which
    // leaves BrowserMenu to the handler of that request.
    start->setContextMenuPolicy(Qt::CustomContextMenu);
    QFont font(QStringLiteral("Arial"), 10);
    start->document()->setDefaultFont(font);
    // Links on the start page are shown without an underline.
    start->document()->setDefaultStyleSheet(QStringLiteral("a { text-decoration: none; }"));
    layout->addWidget(start);

    BrowserMenu = makeNamed<QMenu>("BrowserMenu", owner);
    goBack = makeNamed<QAction>("goBack", QStringLiteral("Back"), owner);
    goForward = makeNamed<QAction>("goForward", QStringLiteral("Forward"), owner);
    reloadHome = makeNamed<QAction>("reloadHome", QStringLiteral("Reload"), owner);
    BrowserMenu->addAction(goBack);
    BrowserMenu->addAction(goForward);
    BrowserMenu->addAction(reloadHome);

    pages->addTab(tsStart, QStringLiteral("Info"));
}
