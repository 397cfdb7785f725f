#pragma once
#include <QString>

#include <optional>

class QAbstractButton;
class QObject;
class QWidget;

// How every window of the program takes part in context help, called once in its constructor, after
// its controls are made:
//   installWindowHelp(this, helpButton, QStringLiteral("searchdlg"));
// The hints of its controls (their tool tips) set the topic the main window follows, as the main
// window's own do, and F1 inside the window (once per press, also held down, also in its popup
// menus) opens that topic. Its "?" button when it has one and the title bar's help button, where the
// window manager shows one, open `fixedTopic`, or without one the topic followed as well. All go
// through the help service (core/ContextHelp.h). The entry goes with the window.
void installWindowHelp(QWidget* window, QAbstractButton* button = nullptr, const QString& fixedTopic = QString());

// nullopt when `window` takes no part in context help; else its fixed topic (empty: the main
// window's topic).
[[nodiscard]] std::optional<QString> helpWindowTopic(const QObject* window);
