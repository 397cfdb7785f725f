#pragma once

class QAction;
class QMenu;
class HtmlView;
class QTabWidget;
class QWidget;

// The Info page's designed components: the start page and its browser menu. The main window
// inherits them.
struct InfoPageUi {
    QWidget* tsStart = nullptr;
    HtmlView* start = nullptr;
    QMenu* BrowserMenu = nullptr;
    QAction* goBack = nullptr;
    QAction* goForward = nullptr;
    QAction* reloadHome = nullptr;

    // The page, added to `pages`; the menu and its actions belong to `owner`.
    void buildInfoPage(QTabWidget* pages, QWidget* owner);
};
