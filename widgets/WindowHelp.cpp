#include "widgets/WindowHelp.h"

#include "core/AppException.h"
#include "core/ContextHelp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QWhatsThis>
#include <QWidget>

namespace {

QHash<const QObject*, QString>& windows()
{
    static QHash<const QObject*, QString> table;
    return table;
}

// The window a widget belongs to; a popup menu counts as part of the window that opened it.
QWidget* ownerWindow(QWidget* widget)
{
    QWidget* window = widget->window();
    while (window->windowType() == Qt::Popup && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

void openFor(QWidget* window)
{
    const QString topic = windows().value(window);
    guarded([&] { openHelpTopic(topic, window); });
}

// A window that shows the title bar's help button and can be asked through it now.
bool asksThroughTitleBar(const QWidget* window)
{
    return window && windows().contains(window) && window->isVisible()
           && window->windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
}

// F1 in every registered window, taken where the key arrives, before a control can use it; and the
// title bar's help, which Qt tells every top-level window (it would only turn the cursor into a
// question mark).
class HelpKeys final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            auto* widget = qobject_cast<QWidget*>(watched);
            // Held down, the key repeats: one press opens help once.
            if (!widget || key->key() != Qt::Key_F1 || key->isAutoRepeat())
                return false;
            QWidget* window = ownerWindow(widget);
            if (!windows().contains(window))
                return false;
            openFor(window);
            return true;
        }
        if (event->type() == QEvent::EnterWhatsThisMode && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            if (!asksThroughTitleBar(window))
                return false;
            // Of two such windows on screen, the one the member clicked in is the active one.
            QWidget* active = QApplication::activeWindow();
            if (active != window && asksThroughTitleBar(active))
                return false;
            QWhatsThis::leaveWhatsThisMode();
            openFor(window);
            return true;
        }
        return false;
    }
};

void watchHelpKeys()
{
    static QPointer<HelpKeys> keys;
    if (keys || !qApp)
        return;
    keys = new HelpKeys(qApp);
    qApp->installEventFilter(keys);
}

} // namespace

void installWindowHelp(QWidget* window, QAbstractButton* button, const QString& fixedTopic)
{
    if (!window)
        return;
    watchHelpKeys();
    if (!windows().contains(window))
        QObject::connect(window, &QObject::destroyed, [window] { windows().remove(window); });
    windows().insert(window, fixedTopic);
    if (button) {
        button->setText(QStringLiteral("?"));
        button->setToolTip(QStringLiteral("Help (F1)"));
        QObject::connect(button, &QAbstractButton::clicked, window, [window] { openFor(window); });
    }
}

std::optional<QString> helpWindowTopic(const QObject* window)
{
    const auto found = windows().constFind(window);
    if (found == windows().constEnd())
        return std::nullopt;
    return *found;
}
