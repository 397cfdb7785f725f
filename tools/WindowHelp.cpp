/*
 * Wires one help action to three triggers of a window: the button's click, F1 through a
 * window-wide shortcut, and the title bar's help request, caught by an event filter that the
 * window owns. Each trigger runs the action through guarded.
 */
#include "tools/WindowHelp.h"

#include "core/AppException.h"

#include <QEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QToolButton>
#include <QWhatsThis>
#include <QWidget>

namespace {

class TitleBarHelp final : public QObject {
public:
    TitleBarHelp(QWidget* window, std::function<void()> show) : QObject(window), window_(window), show_(std::move(show))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_ || event->type() != QEvent::EnterWhatsThisMode || !window_->isVisible())
            return false;
        // Leaving the mode first stops the cursor from staying a question mark. Returning true
        // keeps the default What's This handling from running.
        QWhatsThis::leaveWhatsThisMode();
        guarded(show_);
        return true;
    }

private:
    QWidget* window_;
    std::function<void()> show_;
};

} // namespace

void installWindowHelp(QWidget* window, QToolButton* button, std::function<void()> show)
{
    button->setText(QStringLiteral("?"));
    button->setToolTip(QStringLiteral("Help (F1)"));
    QObject::connect(button, &QToolButton::clicked, window, [show] { guarded(show); });
    auto* f1 = new QShortcut(QKeySequence::HelpContents, window);
    f1->setContext(Qt::WindowShortcut);
    // Held down, the key repeats: one press opens help once.
    f1->setAutoRepeat(false);
    QObject::connect(f1, &QShortcut::activated, window, [show] { guarded(show); });
    // The window owns the filter through its QObject parent, so the filter lives as long as the
    // window.
    new TitleBarHelp(window, std::move(show));
}
