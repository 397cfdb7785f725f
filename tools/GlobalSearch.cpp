/*
 * Turns the search service's comma-separated reply into hits and acts on a chosen hit. search
 * posts the text with the session token and hands any reply without an error marker to
 * splitSearchReply; open takes one of those hits and either shows a Kanban message or resolves it
 * to a file below the data folder and brings the Work page to it.
 */
#include "tools/GlobalSearch.h"

#include "core/Dialogs.h"
#include "core/JsonBody.h"
#include "core/TextTrim.h"
#include "tools/ToolsContext.h"

#include <QDir>
#include <QFileInfo>

QStringList splitSearchReply(const QString& reply)
{
    QStringList hits;
    if (reply.isEmpty())
        return hits;
    const QChar quote(QLatin1Char('"'));
    qsizetype at = 0;
    while (true) {
        QString hit;
        // Example: the reply "x,""y""" z,w gives the hits x,"y" z (the blank and z after the
        // closing quote kept) and w.
        if (at < reply.size() && reply.at(at) == quote) {
            // A quoted hit: to the quote that is not doubled; what follows it up to the comma stays.
            for (++at; at < reply.size(); ++at) {
                if (reply.at(at) != quote) {
                    hit.append(reply.at(at));
                } else if (at + 1 < reply.size() && reply.at(at + 1) == quote) {
                    hit.append(quote);
                    ++at;
                } else {
                    ++at;
                    break;
                }
            }
        }
        // An unclosed quote runs to the end of the reply: at then equals its size, no comma is
        // found, and the hit holds what the quote collected.
        const qsizetype comma = reply.indexOf(QLatin1Char(','), at);
        hit.append(reply.mid(at, comma < 0 ? -1 : comma - at));
        hits.append(hit);
        if (comma < 0)
            return hits;
        at = comma + 1;
    }
}

bool isFileHit(const QString& hit)
{
    return hit.startsWith(QLatin1Char('('));
}

QString kanbanHitMessage(const QString& hit)
{
    QString text = hit;
    text.remove(QStringLiteral("KB:"));
    // Example: "KB:Team=Fix%29now" becomes the group Team, a blank line, "Card Title: " and
    // Fix,now on the next line.
    text.replace(QLatin1Char('='), QStringLiteral("\n\nCard Title: \n"));
    text.replace(QStringLiteral("%29"), QStringLiteral(","));
    return QStringLiteral("Go to this Kanban group: ") + text;
}

QString fileHitPath(const QString& workFolderRoot, const QString& hit)
{
    // cleanPath resolves ".." before the prefix check: with root "/data/", the hit "(/../../x"
    // becomes "/x" and is refused.
    const QString path = QDir::cleanPath(workFolderRoot + hit);
    // A hit is the service's text: one that climbs out of the data folder is not followed.
    return path.startsWith(workFolderRoot) ? path : QString();
}

std::optional<QStringList> GlobalSearch::search(const QString& text)
{
    if (trimCtl(text).isEmpty())
        return std::nullopt;
    const QString reply = context_.post(context_.apiUrl(QStringLiteral("generalSearch")),
                                        JsonBody().str(QStringLiteral("srch"), text), context_.session().pbToken);
    // Any reply holding "rror:" counts as an error and is shown whole, so "Error:" and "error:"
    // both match.
    if (reply.contains(QStringLiteral("rror:"))) {
        dialogs().messageBox(DlgIcon::None, appTitle(), reply, {DlgButton::Ok});
        return std::nullopt;
    }
    return splitSearchReply(reply);
}

void GlobalSearch::open(const QString& hit)
{
    if (!isFileHit(hit)) {
        dialogs().messageBox(DlgIcon::None, appTitle(), kanbanHitMessage(hit), {DlgButton::Ok});
        return;
    }
    const QString path = fileHitPath(context_.settings().workFolderRoot, hit);
    if (path.isEmpty())
        return;
    // Only the last path part below the repository is kept as the name to select; the folder shown
    // is the file's own parent, ending with a slash.
    const QString fileName = context_.pathBelowRepo(path).section(QLatin1Char('/'), -1);
    context_.showWorkFolder(QFileInfo(path).path() + QLatin1Char('/'));
    if (!fileName.isEmpty())
        context_.selectListFile(fileName);
}
