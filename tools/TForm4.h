#pragma once
#include "tools/DockedWindow.h"
#include "tools/ShortcutList.h"

#include <QList>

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
class TForm4 : public DockedWindow {
    Q_OBJECT
public:
    explicit TForm4(LauncherHost& host, QWidget* parent = nullptr);
    ~TForm4() override;

    // ---- what the main window calls -------------------------------------------------------------
    // Reads the desktops' shortcuts into the list, only while the list is empty: once a shortcut was
    // found, the list stays for the rest of the run.
    void loadShortcuts();
    // The Work page's selection becomes the arguments, selected whole.
    void setArguments(const QString& text);
    // bringToFront() and the docking's boundsChanged() come with the docked window.

    // ---- its handlers ---------------------------------------------------------------------------
    void launchBtnClick();
    void argsClick();

    [[nodiscard]] const QList<ShortcutRow>& rows() const { return rows_; }

    QTreeWidget* ListBox1 = nullptr; // each row's Qt::UserRole data is its index in rows()
    QLabel* dLabel1 = nullptr;
    QLineEdit* args = nullptr;
    QCheckBox* atFolder = nullptr;
    QPushButton* launchBtn = nullptr;
    QToolButton* helpButton = nullptr; // the title bar's "?" is missing under many window managers

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();

    LauncherHost& host_;
    QList<ShortcutRow> rows_;
};

// The single shortcut launcher; null before it is made and after it is gone.
extern TForm4* Form4;
