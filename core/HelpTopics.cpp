// Help for the current topic.
#include "core/TForm1.h"

#include "core/StayOnTop.h"
#include "core/Translations.h"
#include "platform/Desktop.h"

#include <QApplication>
#include <QUrl>

void TForm1::showHelpTopic(bool fromMessage)
{
    if (helpTopic.isEmpty() || helpSite.isEmpty()) {
        QApplication::beep();
        return;
    }
    if (fromMessage) {
        // Over a message, help means the message's own page, when one is listed for its key.
        const QString key = Translations::current().lastTranslatedKey;
        if (stayOnTop && stayOnTop->hasExtraHelp(key)) {
            helpTopic = key;
            platform::desktop().openUrl(QUrl(helpSite + key));
        }
        return;
    }
    showHelpPage(helpSite, helpTopic);
}
