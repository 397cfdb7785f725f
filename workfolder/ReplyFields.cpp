/*
 * Splits a reply into lines once, and looks a name up by scanning them in order.
 */
#include "workfolder/ReplyFields.h"

#include <QRegularExpression>

ReplyFields::ReplyFields(const QString& reply)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    lines_ = reply.split(lineEnd);
}

QString ReplyFields::value(const QString& name) const
{
    for (const QString& line : lines_) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        if (QStringView(line).left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return {};
}
