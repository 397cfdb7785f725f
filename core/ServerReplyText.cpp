#include "core/ServerReplyText.h"

#include "core/AppErrors.h"

QString serverReplyText(const QString& reply, const QList<FmtArg>& args)
{
    const QString translation = ::tr(reply);
    if (translation == reply)
        return reply;
    try {
        return pascalFormat(translation, args);
    } catch (const FormatError&) {
        return translation;
    }
}
