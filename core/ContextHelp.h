#pragma once
#include <QString>

#include <optional>

class QObject;

// Context help for every window of the program. The main window keeps the current help topic and
// opens its page; a companion window calls these to take part:
//   registerHelpWindow(this, QStringLiteral("searchdlg"));   // in its constructor: F1 there opens "searchdlg"
//   openHelpTopic(QStringLiteral("searchdlg"));              // its "?" button
// F1 reacts only in registered windows (and the message window), once per press.
class ContextHelp {
public:
    virtual ~ContextHelp() = default;
    [[nodiscard]] virtual QString helpTopic() const = 0;
    virtual void setHelpTopic(const QString& topic) = 0;
    // Opens the page of the current topic; `fromMessage`: F1 over the message window.
    virtual void showHelpTopic(bool fromMessage) = 0;
};

// The main window installs itself; nullptr uninstalls. Until then the calls below do nothing.
void installContextHelp(ContextHelp* help);

// F1 in `window` opens help: `fixedTopic` when given, else the topic the main window follows.
// The entry goes with the window.
void registerHelpWindow(QObject* window, const QString& fixedTopic = QString());
// nullopt when `window` is not registered; else its fixed topic (empty: the main window's topic).
[[nodiscard]] std::optional<QString> helpWindowTopic(const QObject* window);

// Makes `topic` the current help topic.
void setHelpTopic(const QString& topic);
// Makes `topic` the current help topic and opens its page (what a help button does).
void openHelpTopic(const QString& topic);
