#include "core/ServerReplyText.h"

#include "core/AppErrors.h"

QString replyAsMessage(const QString& reply, const QList<FmtArg>& args)
{
    // Replies may end with a line break; the key is what stands between.
    const QString key = reply.trimmed();
    if (key.isEmpty())
        return reply;
    const QString text = trOrEmpty(key);
    if (text.isEmpty())
        return reply;
    try {
        return pascalFormat(text, args);
    } catch (const FormatError&) {
        return text;
    }
}
