// Help for the current topic.
#include "core/TForm1.h"

#include "core/StayOnTop.h"
#include "core/Translations.h"
#include "platform/Desktop.h"

#include <QApplication>
#include <QUrl>

void TForm1::showHelpTopic(bool fromMessage)
{
    if (session_.helpTopic.isEmpty() || settings_.helpSite.isEmpty()) {
        QApplication::beep();
        return;
    }
    if (fromMessage) {
        // Over a message, help means the message's own page, when one is listed for its key.
        const QString key = Translations::current().lastTranslatedKey;
        if (stayOnTop && stayOnTop->hasExtraHelp(key)) {
            session_.helpTopic = key;
            platform::desktop().openUrl(QUrl(settings_.helpSite + key));
        }
        return;
    }
    showHelpPage(settings_.helpSite, session_.helpTopic);
}
