#include "core/PostedActions.h"

#include "core/HelpTopicRules.h"
#include "core/Translations.h"

#include <QRegularExpression>

#include <cmath>

QString PostedValue::value(const QString& name) const
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text_.split(lineBreak);
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals >= 0 && line.left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return {};
}

bool isPlainRepoName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("\\A[A-Za-z0-9._-]{1,100}\\z"));
    // No repository is named by dots alone: "." and ".." are the file system's own folders, and
    // a script that takes the name apart can make more dots into them.
    static const QRegularExpression dotsOnly(QStringLiteral("\\A\\.+\\z"));
    return plain.match(name).hasMatch() && !name.startsWith(QLatin1Char('-')) && !dotsOnly.match(name).hasMatch();
}

bool isDecimalCoordinate(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("\\A-?[0-9]{1,3}(\\.[0-9]+)?\\z"));
    return decimal.match(text).hasMatch();
}

namespace {

bool coordinateWithin(const QString& text, double limit)
{
    return isDecimalCoordinate(text) && std::abs(text.toDouble()) <= limit;
}

} // namespace

bool isLatitude(const QString& text)
{
    return coordinateWithin(text, 90.0);
}

bool isLongitude(const QString& text)
{
    return coordinateWithin(text, 180.0);
}

namespace {

void runPushed(const PostedValue& posted, PostedActionTarget& target)
{
    const QString repo = posted.value(QStringLiteral("Repo"));
    target.logLine(posted.value(QStringLiteral("Msg")));
    target.forgetPulledRepo(repo);
    if (!target.buildScriptExists())
        return;
    // The name becomes an argument of a script: a page must not choose what the script gets.
    if (!isPlainRepoName(repo)) {
        target.logLine(QStringLiteral("build.sh was not run: \"") + repo
                       + QStringLiteral("\" is not a plain repository name"));
        return;
    }
    target.logLine(QStringLiteral("Attempting to run build.sh for ") + repo);
    const int result = target.runBuildScript(repo);
    if (result <= 32)
        target.showMessage(trFmt(QStringLiteral("msg099"), {QString::number(result)}));
}

} // namespace

void processPostedValue(const QString& text, PostedActionTarget& target)
{
    const PostedValue posted(text);
    const QString action = posted.value(QStringLiteral("action"));
    if (action == QLatin1String("setlatlong")) {
        const QString latitude = posted.value(QStringLiteral("Lat"));
        const QString longitude = posted.value(QStringLiteral("Long"));
        // The values go into the session file the scripts read: numbers only, and a place on earth.
        if (!isDecimalCoordinate(latitude) || !isDecimalCoordinate(longitude)) {
            target.logLine(QStringLiteral("A position that is not a pair of decimal numbers was ignored"));
            return;
        }
        if (!isLatitude(latitude) || !isLongitude(longitude)) {
            target.logLine(QStringLiteral("A position outside latitude -90..90 or longitude -180..180 was ignored"));
            return;
        }
        target.appendToSessionFile(QLatin1Char(',') + latitude + QLatin1Char(',') + longitude);
        target.setPosition(latitude, longitude);
    } else if (action == QLatin1String("pushed")) {
        runPushed(posted, target);
    } else if (action == QLatin1String("LOGINERROR")) {
        target.requestLoginErrorNotice();
    } else if (action.contains(QLatin1String("help:"))) {
        const QString topic = QString(action).remove(QStringLiteral("help:"));
        // The topic becomes a path on the help site: a page must not choose another one.
        if (!isHelpTopicName(topic)) {
            target.logLine(QStringLiteral("A help page was not opened: \"") + topic
                           + QStringLiteral("\" is not a help topic"));
            return;
        }
        target.requestSaasHelpPage(topic);
    }
}
