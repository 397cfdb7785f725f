#include "tools/FormToolsContext.h"

#include <QStatusBar>

void FormToolsContext::setStatusText(const QString& text)
{
    form_.StatusBar1->showMessage(text);
}

void FormToolsContext::showHelpTopic(const QString& topic)
{
    session().helpTopic = topic;
    form_.showHelpTopic(false);
}

int FormToolsContext::mainWindowHeight() const
{
    return form_.height();
}
