/*
 * Forwards help calls to the one installed ContextHelp, held by plain pointer and not owned; with
 * none installed, each call returns without effect.
 */
#include "core/ContextHelp.h"

namespace {

ContextHelp* installed = nullptr;

} // namespace

void installContextHelp(ContextHelp* help)
{
    installed = help;
}

void uninstallContextHelp(ContextHelp* help)
{
    if (installed == help)
        installed = nullptr;
}

void setHelpTopic(const QString& topic)
{
    if (installed)
        installed->setHelpTopic(topic);
}

void openHelpTopic(const QString& topic, const QObject* window)
{
    if (!installed)
        return;
    // An empty topic keeps the current one, so the page shown is whatever was set last.
    if (!topic.isEmpty())
        installed->setHelpTopic(topic);
    installed->showHelpTopic(window);
}
