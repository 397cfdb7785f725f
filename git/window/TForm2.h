#pragma once
#include "git/AddCommitPush.h"

#include <QDialog>
#include <QPlainTextEdit>

#include <optional>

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
// made once at start and keeps its texts between uses. It reaches the main window only through its
// host.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(AddCommitPushHost& host, QWidget* parent = nullptr);
    ~TForm2() override;

    // Shows the window modally with its texts as left, `offeredDescription` in an empty memo; the
    // texts once the member pressed the button, nullopt when the window was closed otherwise.
    [[nodiscard]] std::optional<CommitTexts> ask(const QString& offeredDescription);
    // Puts the texts of a command the program runs itself in place.
    void preset(const QString& title, const QString& description);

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
    void showEvent(QShowEvent* event) override;

private:
    AddCommitPushHost& host_;
};

// The single add-commit-push window; null before it is made and after it is gone.
extern TForm2* Form2;

// The add-commit-push window; one owned by `owner` is made when the program has none yet.
[[nodiscard]] TForm2& addCommitPushWindow(AddCommitPushHost& host, QWidget* owner);
