#pragma once
#include <QDialog>
#include <QPlainTextEdit>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// A memo that limits what the member types or pastes; text the program puts in stays whole.
class LimitedPlainTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LimitedPlainTextEdit(int maxLength, QWidget* parent = nullptr);
    [[nodiscard]] int maxLength() const { return maxLength_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // How many characters may still come in, once the selection the input replaces is gone.
    [[nodiscard]] qsizetype room() const;

    int maxLength_;
};

// The add-commit-push window: what to add, a commit title and a description, asked at once. It is
// made once at start and keeps its texts between uses; the main window fills and reads its fields.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // Sets the main window's help topic to this window's and opens its help.
    void showHelp();

    QLabel* gLabel1 = nullptr;
    QLineEdit* gitAddWhat = nullptr;
    QLabel* gLabel3 = nullptr;
    QLineEdit* commTitle = nullptr;
    QLabel* gLabel2 = nullptr;
    LimitedPlainTextEdit* CommitMsg = nullptr;
    QPushButton* Button1 = nullptr;
    QToolButton* helpButton = nullptr; // the title bar's "?" is missing under many window managers

    void done(int result) override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// The single add-commit-push window; null before it is made and after it is gone.
extern TForm2* Form2;

// The add-commit-push window; one owned by `owner` is made when the program has none yet.
[[nodiscard]] TForm2& addCommitPushWindow(QWidget* owner);
