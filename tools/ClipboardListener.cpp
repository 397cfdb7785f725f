#include "tools/ClipboardListener.h"

#include "core/AppException.h"
#include "core/SecretClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringDecoder>

#include <optional>

namespace {

QClipboard* systemClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// The text of a "text/plain;charset=..." form; nothing for other forms, a character set this
// system does not know, or bytes that are not in it.
std::optional<QString> plainTextIn(const QString& format, const QByteArray& bytes)
{
    const QStringList parts = format.split(QLatin1Char(';'));
    if (parts.first().trimmed().compare(QLatin1String("text/plain"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QString charset = QStringLiteral("UTF-8");
    for (const QString& part : parts.mid(1)) {
        const QString parameter = part.trimmed();
        if (parameter.startsWith(QLatin1String("charset="), Qt::CaseInsensitive))
            charset = parameter.mid(8).remove(QLatin1Char('"'));
    }
    QStringDecoder decoder(charset.toLatin1().constData());
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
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
    if (!data || isMarkedSecret(data))
        return QString();
    // Qt's "text/plain" stands for the X11 string targets too; some programs offer the text only as
    // "text/plain" with a character set. A file list ("text/uri-list") is no text to capture.
    if (data->hasFormat(QStringLiteral("text/plain")))
        return data->text();
    for (const QString& format : data->formats())
        if (const std::optional<QString> text = plainTextIn(format, data->data(format)))
            return *text;
    return QString();
}
