#pragma once
#include "core/JsonBody.h"

#include <QString>
#include <QStringList>

class ToolsContext;

// A card as the member put it together in the capture window.
struct NewCard {
    QString groupId;
    QString title;   // trimmed when sent
    QString content; // trimmed when sent
    int column = 1;  // 1 to 4, as the window shows it
};

// A clipboard text counts as captured already when the list holds it in any letter case. The one
// rule for the clipboard listener and for the capture hot key.
[[nodiscard]] bool isCaptured(const QStringList& captures, const QString& text);

// A card can be sent once its trimmed content and title and the shown group name are not empty.
[[nodiscard]] bool cardReady(const QString& content, const QString& title, const QString& groupName);

// The "createNewCard" body: group id, trimmed title, trimmed content, then the column counted from 0.
[[nodiscard]] JsonBody newCardBody(const NewCard& card);

// Cards on the member's Kanban boards.
class KanbanCards {
public:
    explicit KanbanCards(ToolsContext& context) : context_(context) {}

    // Sends the card and shows the service's reply as it is. A card without content is not sent.
    // Without a reply (the service could not be reached, or answered nothing) the member is told
    // with "msg652" that the card was not created.
    void create(const NewCard& card);

private:
    ToolsContext& context_;
};
