/*
 * Holds the main window's context-help rules as plain functions. They map a status hint to an
 * action and a control under the mouse to a topic, and they check whether a topic name may become
 * a site path. They also build the name a page is reported by and keep the comma-joined list of
 * pages already reported, so each page is reported once.
 */
#include "core/HelpTopicRules.h"

#include <QStringList>

std::optional<QString> actionForHint(const QString& hint, const QList<ActionHint>& actions)
{
    if (hint.isEmpty())
        return std::nullopt;
    for (const ActionHint& action : actions)
        if (action.hint == hint)
            return action.name;
    return std::nullopt;
}

std::optional<QString> topicOverControl(const QString& control, bool loggedIn)
{
    static const QStringList ownName = {QStringLiteral("currFolder"), QStringLiteral("FileDateTime"),
                                        QStringLiteral("dataFolderBtn"), QStringLiteral("creditsval"),
                                        QStringLiteral("PageControl1")};
    static const QStringList managePanels = {QStringLiteral("Panel10"), QStringLiteral("Panel11"),
                                             QStringLiteral("Panel12"), QStringLiteral("Panel13")};
    if (ownName.contains(control))
        return control;
    if (control == QLatin1String("start"))
        return loggedIn ? QStringLiteral("tsStart") : QStringLiteral("start");
    if (control == QLatin1String("StatusBar1") || control == QLatin1String("Panel1"))
        return QStringLiteral("start");
    if (managePanels.contains(control))
        return QStringLiteral("tsManage2");
    if (control == QLatin1String("Panel3"))
        return QStringLiteral("tsLog");
    return std::nullopt;
}

bool isHelpTopicName(const QString& topic)
{
    // The ".." test runs on the whole text because it spans two characters; single characters are
    // refused in the loop below.
    if (topic.isEmpty() || topic.contains(QLatin1String("..")))
        return false;
    static const QString refused = QStringLiteral("/\\#?%");
    for (const QChar c : topic)
        if (refused.contains(c) || c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    return true;
}

QString helpPageName(const QString& base, const QString& topic)
{
    QString page = base + topic;
    const qsizetype scheme = page.indexOf(QLatin1String("https://"));
    if (scheme >= 0)
        page.remove(scheme, 8);
    return page;
}

bool recordHelpPage(QString& reported, const QString& page)
{
    // This is a plain substring test: when "a/b1" is already recorded, "a/b" is found inside it
    // and returns false.
    if (reported.contains(page))
        return false;
    reported += QLatin1Char(',') + page;
    return true;
}
