/*
 * Sends the dialog's three help requests to one `show` callback: a click on its tool button, the
 * help-contents key while the window is active, and the title bar's help button. The last is
 * caught by a filter parented to the window, so it lives and dies with it.
 */
#include "core/WindowHelp.h"

#include "core/AppException.h"

#include <QDialog>
#include <QEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QToolButton>
#include <QWhatsThis>

namespace {

class TitleBarHelp final : public QObject {
public:
    TitleBarHelp(QDialog& window, std::function<void()> show) : QObject(&window), window_(window), show_(std::move(show))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &window_ || event->type() != QEvent::EnterWhatsThisMode || !window_.isVisible())
            return false;
        // Leaving What's This mode puts the question-mark cursor back to normal before help opens.
        // Returning true stops the event at this window.
        QWhatsThis::leaveWhatsThisMode();
        guarded(show_);
        return true;
    }

private:
    QDialog& window_;
    std::function<void()> show_;
};

} // namespace

void wireWindowHelp(QDialog& window, QToolButton& button, std::function<void()> show)
{
    QObject::connect(&button, &QToolButton::clicked, &window, [show] { guarded(show); });
    auto* f1 = new QShortcut(QKeySequence::HelpContents, &window);
    f1->setContext(Qt::WindowShortcut);
    QObject::connect(f1, &QShortcut::activated, &window, [show] { guarded(show); });
    new TitleBarHelp(window, std::move(show));
}
