#pragma once
#include "core/LoginLogic.h"
#include "tools/CaptureStore.h"
#include "tools/DockedWindow.h"

#include <QList>

class CaptureHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QLineEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class TClipboardListener;

// The capture window: every new text the member copies lands in its list, kept in "captures.txt"
// beside the executable; the member picks a capture, edits it into a card with a title, picks the
// Kanban group and column, and sends it to the service. It is made once at start, after the main
// window's start-up, and reaches the main window only through its host. Its captions and hints are
// not translated.
class TcaptureFrm : public DockedWindow {
    Q_OBJECT
public:
    explicit TcaptureFrm(CaptureHost& host, QWidget* parent = nullptr);
    ~TcaptureFrm() override;

    // ---- what the main window calls -------------------------------------------------------------
    // Adds the trimmed text at the end of the list and makes it current, unless it is empty, an
    // encrypted manager key or listed already in any letter case (the pause box does not matter
    // here); true when added.
    bool addCapture(const QString& text);
    // The member's Kanban groups, as a login reads them; the last one ends up selected.
    void setKanbanGroups(const QList<KanbanGroup>& groups);
    // bringToFront() and the docking's boundsChanged() come with the docked window.

    // ---- its handlers ---------------------------------------------------------------------------
    // A change of the clipboard: a new text is captured while the pause box is clear. During a
    // service call's wait the text is taken at once and captured when the wait ends.
    void clipboardChanged();
    void capListBoxClick();
    void capListBoxSelectionChange();
    void capMemoChange();
    void capSubmitClick();
    void deleteButtonClick();

    // The card's content: the content field's text, or the whole capture while the field shows
    // only its beginning (a capture too long to show whole, which cannot be edited there).
    [[nodiscard]] QString cardContent() const;

    // The captures, in list order.
    [[nodiscard]] QStringList captures() const;
    [[nodiscard]] const CaptureStore& store() const { return store_; }

    QSplitter* splitter = nullptr;
    QComboBox* KanGroups = nullptr; // the group id of each entry is its Qt::UserRole data
    QComboBox* colnum = nullptr;
    QListWidget* capListBox = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* titleEdit = nullptr;
    QPlainTextEdit* capMemo = nullptr;
    QToolButton* helpButton = nullptr; // the title bar's "?" is missing under many window managers
    QCheckBox* isPaused = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* capSubmit = nullptr;
    TClipboardListener* clipboardListener = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void wire();
    void save();
    // The capture in the content field: whole and editable, or its beginning, read-only, with how
    // much more there is.
    void showCapture(const QString& capture);
    void clearContent();

    CaptureHost& host_;
    CaptureStore store_;
    bool movingCurrent_ = false; // the program moves the current capture: the memo keeps its text
    QString heldCapture_;         // the capture the memo shows in part; null while it shows its own text
};

// The single capture window; null before it is made and after it is gone.
extern TcaptureFrm* captureFrm;
