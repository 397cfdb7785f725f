#include "core/ContextHelp.h"

#include <QHash>
#include <QObject>

namespace {

ContextHelp* installed = nullptr;

// The registered windows; an entry is dropped when its window is destroyed.
QHash<const QObject*, QString>& windows()
{
    static QHash<const QObject*, QString> table;
    return table;
}

} // namespace

void installContextHelp(ContextHelp* help)
{
    installed = help;
}

void registerHelpWindow(QObject* window, const QString& fixedTopic)
{
    if (!window)
        return;
    const bool known = windows().contains(window);
    windows().insert(window, fixedTopic);
    if (!known)
        QObject::connect(window, &QObject::destroyed, [window] { windows().remove(window); });
}

std::optional<QString> helpWindowTopic(const QObject* window)
{
    const auto found = windows().constFind(window);
    if (found == windows().constEnd())
        return std::nullopt;
    return *found;
}

void setHelpTopic(const QString& topic)
{
    if (installed)
        installed->setHelpTopic(topic);
}

void openHelpTopic(const QString& topic)
{
    if (!installed)
        return;
    installed->setHelpTopic(topic);
    installed->showHelpTopic(false);
}
