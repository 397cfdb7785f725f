#include "tools/KanbanCards.h"

#include "core/Dialogs.h"
#include "core/TextTrim.h"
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
    return JsonBody()
        .str(QStringLiteral("grpid"), card.groupId)
        .str(QStringLiteral("title"), trimCtl(card.title))
        .str(QStringLiteral("content"), trimCtl(card.content))
        .bare(QStringLiteral("colno"), QString::number(card.column - 1));
}

void KanbanCards::create(const NewCard& card)
{
    if (trimCtl(card.content).isEmpty())
        return;
    const QString reply = context_.post(context_.apiUrl(QStringLiteral("createNewCard")), newCardBody(card),
                                        context_.session().pbToken);
    if (!reply.isEmpty())
        dialogs().messageBox(DlgIcon::None, appTitle(), reply, {DlgButton::Ok});
}
