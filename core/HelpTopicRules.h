#pragma once
#include <QList>
#include <QString>

#include <optional>

// How the main window's help topic follows the member; the window feeds these with what happens.

// An action of the main window and the hint the status bar shows for it.
struct ActionHint {
    QString name;
    QString hint;
};

// The first action, in order, whose hint is exactly `hint`; nullopt when none is. An empty hint
// names no action (every action without a hint of its own would match it).
[[nodiscard]] std::optional<QString> actionForHint(const QString& hint, const QList<ActionHint>& actions);

// The topic the mouse over a control of the main window's own table gives (the start viewer is
// "start"); nullopt for other controls. `loggedIn`: the login button reads "Re-login".
[[nodiscard]] std::optional<QString> topicOverControl(const QString& control, bool loggedIn);

// A topic is a component name or a fixed word, which becomes a path on the help site: one holding
// "/", "\", "..", "#", "?", "%", a blank, a control or an invisible formatting character would reach
// other paths of the site, or get past the export marker that follows it. An empty topic is none.
[[nodiscard]] bool isHelpTopicName(const QString& topic);

// The name a help page is reported by: base + topic with the first "https://" removed.
[[nodiscard]] QString helpPageName(const QString& base, const QString& topic);

// True, and the page added to `reported` (",page" each), when no reported page contains it yet.
// A page contained in an earlier one's name counts as reported.
[[nodiscard]] bool recordHelpPage(QString& reported, const QString& page);
