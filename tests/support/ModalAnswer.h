#pragma once
// Answers modal windows of the program as a member would, while the code under test waits in the
// window's exec(): each time the window named `name` is the active modal one, the next scripted
// act runs with it. A window that comes up with no act left is closed and counted, so a test never
// hangs on it.
#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>

class ModalAnswer : public QObject {
public:
    explicit ModalAnswer(const QString& name) : name_(name)
    {
        connect(&timer_, &QTimer::timeout, this, &ModalAnswer::look);
        timer_.start(10);
    }

    // The next act; it may close the window or leave it open for the act after it.
    void then(std::function<void(QDialog&)> act) { acts_.push_back(std::move(act)); }
    // Closes the window, as its title bar's close button does.
    void thenClose()
    {
        then([](QDialog& window) { window.reject(); });
    }

    [[nodiscard]] int acted() const { return acted_; }
    [[nodiscard]] int unanswered() const { return unanswered_; }
    [[nodiscard]] bool done() const { return acts_.empty(); }

private:
    void look()
    {
        // An act's own waits (service calls) turn the event loop: the window is answered once at a time.
        if (busy_)
            return;
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!window || window->objectName() != name_ || !window->isVisible())
            return;
        busy_ = true;
        if (acts_.empty()) {
            ++unanswered_;
            window->reject();
        } else {
            const std::function<void(QDialog&)> act = std::move(acts_.front());
            acts_.pop_front();
            ++acted_;
            act(*window);
        }
        busy_ = false;
    }

    QString name_;
    QTimer timer_;
    std::deque<std::function<void(QDialog&)>> acts_;
    int acted_ = 0;
    int unanswered_ = 0;
    bool busy_ = false;
};
