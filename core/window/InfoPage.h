#pragma once
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class EventHooks;
class HtmlView;
class QAction;
class QKeyEvent;
class QMenu;
class ThtmlViewHelper;

// The Info page: the start page in a small browser of its own, and its menu (Back, Forward,
// Reload).
class InfoPage final : public QWidget {
public:
    // `log` takes the lines of a page that could not be fetched.
    InfoPage(EventHooks& events, std::function<void(const QString&)> log, QWidget* parent = nullptr);
    ~InfoPage() override;

    HtmlView* start = nullptr;
    QMenu* BrowserMenu = nullptr;
    QAction* goBack = nullptr;
    QAction* goForward = nullptr;
    QAction* reloadHome = nullptr;
    std::unique_ptr<ThtmlViewHelper> startViewHelper;

    // Shows `page` ("InfoHTML"); an http page is fetched once into "remoteInfo.html", and `page`
    // becomes that file.
    void loadStartPage(QString& page);
    // Shows the service's page at `address` (cached in "remoteMsg.html").
    void loadHotMessage(QString address);

    void startHotSpotClick(const QString& link);
    void goBackClick();
    void goForwardClick();
    void reloadHomeClick();
    // Ctrl+C, also with other modifiers, copies the selection.
    bool startKeyDown(QKeyEvent* event);

private:
    std::function<void(const QString&)> log_;
};
