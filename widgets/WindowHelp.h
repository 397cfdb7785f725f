#pragma once
#include <QString>

#include <optional>

class QAbstractButton;
class QObject;
class QWidget;

// How every window of the program takes part in context help, called once in its constructor:
//   installWindowHelp(this, helpButton, QStringLiteral("searchdlg"));
// F1 inside the window (once per press, also in its popup menus), its "?" button when it has one
// and the title bar's help button, where the window manager shows one, then open `fixedTopic`, or
// without one the topic the main window follows, through the help service (core/ContextHelp.h).
// The entry goes with the window.
void installWindowHelp(QWidget* window, QAbstractButton* button = nullptr, const QString& fixedTopic = QString());

// nullopt when `window` takes no part in context help; else its fixed topic (empty: the main
// window's topic).
[[nodiscard]] std::optional<QString> helpWindowTopic(const QObject* window);
