#pragma once
#include <QString>
#include <QWidget>

#include <memory>

class HtmlView;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class ThtmlViewHelper;

// What the help viewer needs of the main window.
class HelpViewerHost {
public:
    virtual ~HelpViewerHost() = default;
    [[nodiscard]] virtual QString helpSite() const = 0;
    [[nodiscard]] virtual QString saasHelpSite() const = 0;
    [[nodiscard]] virtual QString trLanguage() const = 0;
    // Redraws the main window, which the help viewer covered, now.
    virtual void repaintMainWindow() = 0;
};

// The help viewer: pages of the help wiki inside the client, above every window. From a page the
// member follows links, goes back and forward, reloads, searches the wiki or opens the page (also
// translated) in the default browser. Closing it only hides it.
class TForm6 : public QWidget {
    Q_OBJECT
public:
    explicit TForm6(HelpViewerHost& host, QWidget* parent = nullptr);
    ~TForm6() override;

    // Loads the address into the viewer, with a history entry.
    void showPage(const QString& url);
    [[nodiscard]] ThtmlViewHelper& viewHelper() { return *viewHelper_; }

    HtmlView* HtmlViewer1 = nullptr;
    QLineEdit* searchField = nullptr;
    QPushButton* searchBtn = nullptr;
    QPushButton* opBrowser = nullptr;
    QToolButton* translator = nullptr;
    QMenu* BrowserMenu_B = nullptr;
    QAction* goBack = nullptr;
    QAction* goForward = nullptr;
    QAction* MenuItem1 = nullptr;

    void goBackClick();
    void goForwardClick();
    void MenuItem1Click();
    void searchBtnClick();
    void opBrowserClick();
    void translatorClick();
    void HtmlViewer1HotSpotClick(const QString& link);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ctrl+C: the window goes, then the selection is copied.
    bool HtmlViewer1KeyDown(QKeyEvent* event);
    bool searchFieldKeyDown(QKeyEvent* event);

    HelpViewerHost& host_;
    std::unique_ptr<ThtmlViewHelper> viewHelper_;
};

// The single instance.
extern TForm6* Form6;

// The help viewer; made over `host`, owned by `owner`, when there is none yet.
TForm6& helpViewerWindow(HelpViewerHost& host, QWidget* owner);
