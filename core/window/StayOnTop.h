#pragma once
#include <QDialog>
#include <QStringList>

class QPushButton;
class QTextEdit;
class QWidget;

// The help topic saved when F1 was pressed; put back after each message.
extern QString savedHelpTopic;
// Makes the main window's help topic the saved one, when one was saved.
void restoreHelpTopic();

// The message window: modal, above every window, a borderless memo sized to the text and one "OK".
class TstayOnTop : public QDialog {
    Q_OBJECT
public:
    explicit TstayOnTop(QWidget* parent = nullptr);
    ~TstayOnTop() override;

    // Sizes the memo and the window to the text (and shows the text).
    void fitText(const QString& text);

    // Shows the text modally and returns when it is closed, then restores the help topic.
    // Asked again while a message is showing, the text is queued and shown after the current one:
    // the window is never shown twice at once.
    void showMessage(const QString& text);

    // True when the key occurs in "extrahelp.txt" (case-sensitive substring); false for "".
    [[nodiscard]] bool hasExtraHelp(const QString& key) const;

    QTextEdit* Memo1 = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* Button1 = nullptr;
    QStringList extraHelp;

public slots:
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override; // FormShow: caption := application title

private:
    QStringList queued_;
    bool showing_ = false;
};

// The single instance, created last at start.
extern TstayOnTop* stayOnTop;
