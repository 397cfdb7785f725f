#pragma once
#include <QString>

class QObject;

// The help service of the program. The main window keeps the current help topic and opens its page;
// every window asks it through installWindowHelp (widgets/WindowHelp.h), which binds F1, the window's
// "?" button and the title bar's help to openHelpTopic.
class ContextHelp {
public:
    virtual ~ContextHelp() = default;
    [[nodiscard]] virtual QString helpTopic() const = 0;
    virtual void setHelpTopic(const QString& topic) = 0;
    // Opens the page of the current topic, asked for in `window` (nullptr: in none; over the message
    // window help is the message's own page).
    virtual void showHelpTopic(const QObject* window) = 0;
};

// The main window installs itself; uninstalling leaves another service that came later in place.
// While none is installed the calls below do nothing.
void installContextHelp(ContextHelp* help);
void uninstallContextHelp(ContextHelp* help);

// Makes `topic` the current help topic.
void setHelpTopic(const QString& topic);
// Opens help asked for in `window`: a non-empty `topic` (a window's fixed one) becomes the current
// topic first, an empty one leaves the topic the main window follows.
void openHelpTopic(const QString& topic, const QObject* window = nullptr);
