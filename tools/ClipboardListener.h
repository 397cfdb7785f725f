#pragma once
#include <QObject>
#include <QString>

#include <functional>

// Tells its owner each time the system clipboard changes: one call of OnClipboardChange per change,
// on the main thread, with the listener as sender; nothing while no handler is set. Changes the
// program makes itself count too; filtering is the owner's business.
//
// It follows the clipboard of the platform Qt runs on. X11 reports every change of the clipboard's
// owner, other programs' included. Wayland reports changes only while one of the program's windows
// has the keyboard focus, so texts copied elsewhere are missed there (run with QT_QPA_PLATFORM=xcb
// under XWayland to see them). Without a GUI application, or on a platform that signals no
// changes, the listener stays silent.
class TClipboardListener : public QObject {
    Q_OBJECT
public:
    explicit TClipboardListener(QObject* parent = nullptr);

    std::function<void(QObject* sender)> OnClipboardChange;
};

// The clipboard's plain text; empty when it holds none. A list of copied files is not text, even
// though Qt offers its paths as such; a text marked secret (see core/SecretClipboard.h) is none either.
[[nodiscard]] QString clipboardText();
