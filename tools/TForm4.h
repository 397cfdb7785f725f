#pragma once
#include "tools/ShortcutList.h"

#include <QList>
#include <QWidget>

class LauncherHost;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

// The shortcut launcher: the programs (and, unless LaunchOnlyExe, the documents) that the
// shortcuts on the member's desktop point to, each with its icon; the chosen one starts with the
// arguments of `args` (the Work page's selection unless the member typed others), in the Work
// page's folder when `atFolder` is checked. Made once at start, after the capture window; closing
// it only hides it. It reaches the main window only through its host.
class TForm4 : public QWidget {
    Q_OBJECT
public:
    explicit TForm4(LauncherHost& host, QWidget* parent = nullptr);
    ~TForm4() override;

    // ---- what the main window calls -------------------------------------------------------------
    // Reads the desktops' shortcuts into the list, only while the list is empty: once a shortcut was
    // found, the list stays for the rest of the run.
    void loadShortcuts();
    // Shows the window, gives it the focus and brings it to the front.
    void bringToFront();
    // The Work page's selection becomes the arguments, selected whole.
    void setArguments(const QString& text);
    // Docking: as the capture window, its place and size are the frame's; boundsChanged() tells
    // each move and resize.

    // ---- its handlers ---------------------------------------------------------------------------
    void launchBtnClick();
    void argsClick();
    void showHelp();

    [[nodiscard]] const QList<ShortcutRow>& rows() const { return rows_; }

    QTreeWidget* ListBox1 = nullptr; // each row's Qt::UserRole data is its index in rows()
    QLabel* dLabel1 = nullptr;
    QLineEdit* args = nullptr;
    QCheckBox* atFolder = nullptr;
    QPushButton* launchBtn = nullptr;
    QToolButton* helpButton = nullptr; // the title bar's "?" is missing under many window managers

signals:
    // The window was moved or resized.
    void boundsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();

    LauncherHost& host_;
    QList<ShortcutRow> rows_;
};

// The single shortcut launcher; null before it is made and after it is gone.
extern TForm4* Form4;
