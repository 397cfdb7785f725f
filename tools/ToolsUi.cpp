/*
 * Builds the bottom bar's search button, kept in `search` for wiring.
 */
#include "tools/ToolsUi.h"

#include "core/NamedComponent.h"

#include <QPushButton>

QWidget* ToolsUi::buildToolButtons()
{
    search = makeNamed<QPushButton>("search", QStringLiteral("Search"));
    return search;
}
