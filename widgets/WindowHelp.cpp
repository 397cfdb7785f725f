#include "widgets/WindowHelp.h"

#include "core/AppException.h"
#include "core/ContextHelp.h"
#include "platform/KeyState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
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

// The window's own page: its "?" button and the title bar's help ask for it.
void openFixedTopic(QWidget* window)
{
    const QString topic = windows().value(window);
    guarded([&] { openHelpTopic(topic, window); });
}

// F1 asks for the topic the main window follows, the control under the mouse in any window.
void openFollowedTopic(QWidget* window)
{
    guarded([&] { openHelpTopic(QString(), window); });
}

// A hint shows in the status bar and sets the help topic through the status tip: every control of
// the window with a tool tip and no status tip gets the tool tip as its status tip.
void statusTipsFromToolTips(QWidget* window)
{
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (widget->statusTip().isEmpty() && !widget->toolTip().isEmpty())
            widget->setStatusTip(widget->toolTip());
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
    explicit HelpKeys(QObject* parent) : QObject(parent)
    {
        releaseWatch_.setInterval(releasePollMs);
        connect(&releaseWatch_, &QTimer::timeout, this, [this] {
            if (!platform::isKeyDown(Qt::Key_F1).value_or(false))
                keyUp();
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || key->key() != Qt::Key_F1)
                return false;
            if (event->type() == QEvent::KeyRelease) {
                released(key->timestamp());
                return false;
            }
            QWidget* window = ownerWindow(widget);
            if (!windows().contains(window))
                return false;
            // One press, one page: the presses of a key held down are swallowed too.
            const bool repeat = isRepeat(*key);
            if (platform::isKeyDown(Qt::Key_F1).has_value()) {
                held_ = true;
                releaseWatch_.start();
            }
            if (!repeat)
                openFollowedTopic(window);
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
            openFixedTopic(window);
            return true;
        }
        return false;
    }

private:
    // Qt marks a repeat only when the window system's events for it are queued already, which
    // they are not while help is being fetched. An X server repeats a held key as a release and a
    // press of one time. Where the keyboard can be asked, the key also counts as held from its
    // press until a release or until the keyboard says it is up: it may come up while another
    // program has the focus.
    [[nodiscard]] bool isRepeat(const QKeyEvent& key) const
    {
        return key.isAutoRepeat() || held_ || (key.timestamp() != 0 && key.timestamp() == lastRelease_);
    }

    void released(quint64 timestamp)
    {
        lastRelease_ = timestamp;
        keyUp();
    }

    void keyUp()
    {
        held_ = false;
        releaseWatch_.stop();
    }

    static constexpr int releasePollMs = 50;
    bool held_ = false;
    quint64 lastRelease_ = 0;
    QTimer releaseWatch_;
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
    // The window's hints set the topic as the main window's do. The "?" button's own hint does not:
    // F1 over it opens the topic followed so far.
    statusTipsFromToolTips(window);
    if (button) {
        button->setText(QStringLiteral("?"));
        button->setToolTip(QStringLiteral("Help (F1)"));
        QObject::connect(button, &QAbstractButton::clicked, window, [window] { openFixedTopic(window); });
    }
}

std::optional<QString> helpWindowTopic(const QObject* window)
{
    const auto found = windows().constFind(window);
    if (found == windows().constEnd())
        return std::nullopt;
    return *found;
}
