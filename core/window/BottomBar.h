#pragma once
#include <QFrame>

class EventHooks;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QToolButton;
struct SettingsValues;

// The main window's bottom bar: the organisation code, the "Up" box, the search and data-folder
// buttons, the identity and password fields with the login button, the credits, and the status
// bar on a row of its own below them, with the running Git script and its time beside it. The main window connects the login, the organisation code,
// the search and the data folder; the bar's own handlers concern only its controls.
class BottomBar final : public QFrame {
public:
    BottomBar(const SettingsValues& settings, EventHooks& events, QWidget* parent = nullptr);

    QLabel* org = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* batchStatus = nullptr; // beside the status bar while a Git script runs: which, for how long
    QCheckBox* onTop = nullptr;
    QPushButton* search = nullptr;
    QToolButton* dataFolderBtn = nullptr;
    QLineEdit* usernameEdit = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QToolButton* ButtonStartStop = nullptr;
    QLabel* creditsval = nullptr;
    QMenu* emptyPopUp = nullptr;

    void passwordEditDblClick();
    void passwordEditMouseUp(); // right button
    void creditsvalClick();
    // The status bar carries the hints: a double click hides it, one on the bar shows it again.
    void StatusBar1DblClick();
    void Panel1DblClick();

private:
    void build();
    void wire(EventHooks& events);

    const SettingsValues& settings_;
};
