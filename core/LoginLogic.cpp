/*
 * Reads the service's plain-text replies and local files into the values the login needs, and
 * sends one reset request; nothing here touches a window. LoginReply splits its text once in the
 * constructor, and has() and value() then scan those lines in order, so the earliest matching line
 * decides.
 */
#include "core/LoginLogic.h"

#include "core/Dialogs.h"
#include "core/JsonBody.h"
#include "core/ServiceClient.h"
#include "core/Translations.h"

#include <QRegularExpression>

namespace {
QStringList splitLines(const QString& text)
{
    // Built once; "\r\n" comes first in the alternation, so a CR LF pair ends one line instead of
    // leaving an empty line between two.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineEnd);
}
} // namespace

LoginReply::LoginReply(const QString& text) : lines_(splitLines(text)) {}

bool LoginReply::has(const QString& key) const
{
    for (const QString& line : lines_) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the text before the first "=" is the key; a line without "=" never matches, and for
        // "a=b=c" value() returns "b=c".
        if (eq >= 0 && QStringView(line).left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString LoginReply::value(const QString& key) const
{
    for (const QString& line : lines_) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

QString getGreeting(const QTime& time)
{
    const int hour = time.hour();
    // Hour 0 falls through to evening, as do 17 to 23.
    if (hour >= 1 && hour <= 11)
        return QStringLiteral("Welcome! Good morning");
    if (hour >= 12 && hour <= 16)
        return QStringLiteral("Welcome! Good afternoon");
    return QStringLiteral("Welcome! Good evening");
}

QList<KanbanGroup> parseMemberships(const QString& reply)
{
    QList<KanbanGroup> groups;
    if (reply.isEmpty())
        return groups;
    for (const QString& part : reply.split(QLatin1Char(','))) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        // -1 (no colon) and 0 (empty name) both skip the part: "Team:7" gives {Team, 7}, ":7" is
        // dropped.
        if (colon <= 0)
            continue;
        groups.append({part.left(colon), part.mid(colon + 1)});
    }
    return groups;
}

QStringList parseEarlierWork(const QString& text)
{
    QStringList folders;
    for (const QString& line : splitLines(text))
        if (!line.isEmpty())
            folders.append(line);
    return folders;
}

void requestPasswordResetEmail(const QString& apiBase, const QString& caption, const QString& prompt)
{
    const std::optional<QString> address = dialogs().inputQuery(caption, prompt, QString());
    // Nothing is sent when no address comes back; an empty one is still posted.
    if (!address)
        return;
    const QString reply = httpPostJson(::apiUrl(apiBase, QStringLiteral("gbresetEmail")),
                                       JsonBody().str(QStringLiteral("gb_email"), *address), QString());
    showMsg(translateServerMsg(reply));
}
