/*
 * Sets the title and name at construction. It then passes each event to QApplication::notify
 * inside the exception guard; `handled` stays false when that call does not return.
 */
#include "core/window/ClientApplication.h"

#include "core/AppException.h"
#include "core/Dialogs.h"

ClientApplication::ClientApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setAppTitle(QStringLiteral("DuvArezi Client"));
    setApplicationName(QStringLiteral("duvarezi"));
    setQuitOnLastWindowClosed(false);
}

bool ClientApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
