#pragma once
#include "git/window/TForm2.h"

#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <functional>

// Answers the add-commit-push window whenever it shows, as a member would: `fill` runs, then OK is
// pressed (or, with `accept` clear, the window is closed). Records the texts it found on showing.
class WindowAnswer : public QObject {
public:
    explicit WindowAnswer(TForm2& window) : window_(window) { window.installEventFilter(this); }

    std::function<void(TForm2&)> fill;
    bool accept = true;
    QStringList shownTitles;
    QStringList shownDescriptions;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Show) {
            shownTitles.append(window_.commTitle->text());
            shownDescriptions.append(window_.CommitMsg->toPlainText());
            QTimer::singleShot(0, &window_, [this] {
                if (fill)
                    fill(window_);
                if (accept)
                    window_.Button1->click();
                else
                    window_.close();
            });
        }
        return false;
    }

private:
    TForm2& window_;
};
