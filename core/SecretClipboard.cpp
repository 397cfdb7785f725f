/*
 * Builds clipboard data carrying a password-manager secret hint, and recognises that hint or
 * manager-key text.
 */
#include "core/SecretClipboard.h"

#include "core/TextTrim.h"

#include <QMimeData>

namespace {
const QString kHintFormat = QStringLiteral("x-kde-passwordManagerHint");
} // namespace

QMimeData* secretClipboardData(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(kHintFormat, QByteArrayLiteral("secret"));
    return data;
}

bool isMarkedSecret(const QMimeData* data)
{
    // A null pointer or data without the hint counts as not secret.
    return data && data->data(kHintFormat) == "secret";
}

bool isManagerKeyText(const QString& text)
{
    return trimCtl(text).startsWith(kManagerKeyLabel);
}
