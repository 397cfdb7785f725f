#pragma once
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;
class SearchHost;

// The search window: asks the service to search the organisation's file notes and Kanban cards and
// lists the hits; a click on a file hit brings the Work page to that file, one on a Kanban hit names
// the group and the card. Made once at start, after the shortcut launcher; closing it only hides
// it. It reaches the main window only through its host.
class TForm5 : public QWidget {
    Q_OBJECT
public:
    explicit TForm5(SearchHost& host, QWidget* parent = nullptr);
    ~TForm5() override;

    // Shows the window (centred on the main window when it comes up), gives it the focus and
    // brings it to the front.
    void bringToFront();

    // ---- its handlers ---------------------------------------------------------------------------
    void doSearchClick();
    void resultsClick();

    QLabel* sLabel1 = nullptr;
    QLineEdit* searchval = nullptr;
    QToolButton* doSearch = nullptr;
    QLabel* sLabel2 = nullptr;
    QListWidget* results = nullptr;
    QToolButton* helpButton = nullptr; // the title bar's "?" is missing under many window managers

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();

    SearchHost& host_;
};

// The single search window; null before it is made and after it is gone.
extern TForm5* Form5;
