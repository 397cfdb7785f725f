#include "core/ServerReplyText.h"

#include "core/AppErrors.h"

QString replyAsMessage(const QString& reply, const QList<FmtArg>& args)
{
    // Replies may end with a line break; the key is what stands between.
    const QString key = reply.trimmed();
    if (key.isEmpty()) {
        // No answer at all: the table's text for it, when it has one.
        const QString noAnswer = trOrEmpty(QStringLiteral("empty"));
        return noAnswer.isEmpty() ? reply : noAnswer;
    }
    const QString text = trOrEmpty(key);
    if (text.isEmpty())
        return reply;
    try {
        return pascalFormat(text, args);
    } catch (const FormatError&) {
        return text;
    }
}
