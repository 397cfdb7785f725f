/*
 * Checks and builds new Kanban cards and sends them to the service's createNewCard call through
 * the tools context, which supplies the address, the session token and the log. The member sees
 * either the service's reply text as it came or a translated message when nothing came back.
 */
#include "tools/KanbanCards.h"

#include "core/Dialogs.h"
#include "core/TextTrim.h"
#include "core/Translations.h"
#include "tools/ToolsContext.h"

bool isCaptured(const QStringList& captures, const QString& text)
{
    return captures.contains(text, Qt::CaseInsensitive);
}

bool cardReady(const QString& content, const QString& title, const QString& groupName)
{
    return !trimCtl(content).isEmpty() && !trimCtl(title).isEmpty() && !groupName.isEmpty();
}

JsonBody newCardBody(const NewCard& card)
{
    // The window counts columns from 1 and the service from 0, so column 3 goes out as a bare
    // colno of 2.
    return JsonBody()
        .str(QStringLiteral("grpid"), card.groupId)
        .str(QStringLiteral("title"), trimCtl(card.title))
        .str(QStringLiteral("content"), trimCtl(card.content))
        .bare(QStringLiteral("colno"), QString::number(card.column - 1));
}

void KanbanCards::create(const NewCard& card)
{
    // Only the content is checked here; an empty title does not stop the card being sent.
    if (trimCtl(card.content).isEmpty())
        return;
    const QString reply = context_.post(context_.apiUrl(QStringLiteral("createNewCard")), newCardBody(card),
                                        context_.session().pbToken);
    if (reply.isEmpty()) {
        // A refused connection is only logged by the service client: the member would think the
        // card was made.
        context_.log(QStringLiteral("The card \"") + trimCtl(card.title) + QStringLiteral("\" was not created: no reply"));
        showMsg(::tr(QStringLiteral("msg652")));
        return;
    }
    dialogs().messageBox(DlgIcon::None, appTitle(), reply, {DlgButton::Ok});
}
