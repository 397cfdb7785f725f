#include "tools/ClipboardListener.h"

#include "core/AppException.h"
#include "core/SecretClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QClipboard* systemClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

TClipboardListener::TClipboardListener(QObject* parent) : QObject(parent)
{
    QClipboard* clipboard = systemClipboard();
    if (!clipboard)
        return;
    // The selection X11 keeps for the mouse's middle button is another mode and signal: only the
    // clipboard proper counts.
    connect(clipboard, &QClipboard::dataChanged, this, [this] {
        if (OnClipboardChange)
            guarded([this] { OnClipboardChange(this); });
    });
}

QString clipboardText()
{
    QClipboard* clipboard = systemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    // A secret the program itself put there (a manager key) is not a text to keep.
    if (!data || !data->hasFormat(QStringLiteral("text/plain")) || isMarkedSecret(data))
        return QString();
    return data->text();
}
