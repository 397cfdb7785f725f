#pragma once

class LocalHttpServer;
class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QObject;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;

// The main window's own designed components, around its pages: the row above them, the page
// control, the bottom bar, the timers and the local server. The main window inherits them, so
// every component is a member by its designed name; the pages are classes of their own.
struct MainWindowUi {
    // ---- above the pages
    QLabel* currFolder = nullptr;
    QLabel* FileDateTime = nullptr;
    QTabWidget* PageControl1 = nullptr;

    // ---- the bottom bar
    QFrame* Panel1 = nullptr;
    QLabel* org = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QCheckBox* onTop = nullptr;
    QToolButton* dataFolderBtn = nullptr;
    QLineEdit* usernameEdit = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QToolButton* ButtonStartStop = nullptr;
    QLabel* creditsval = nullptr;
    QMenu* emptyPopUp = nullptr;

    // ---- timers
    QTimer* helpTimer = nullptr;
    QTimer* PushTimer = nullptr; // made for one delayed push, released when it fires

    // ---- the local server: 127.0.0.1:9919 from start-up to destruction
    LocalHttpServer* IdHTTPServer1 = nullptr;

    // The row above the pages, in `parent`.
    QHBoxLayout* buildTopRow(QWidget* parent);
    // The bottom bar in `parent`; `toolButtons` are the tools area's, placed after the "Up" box.
    void buildBottomBar(QWidget* parent, QWidget* toolButtons, QWidget* owner);
    void buildTimers(QObject* owner);
};
