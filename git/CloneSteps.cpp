/*
 * Holds the window-free decisions behind cloning. These are reading a setting from config text,
 * mapping the GitHub API host to its web host, choosing the URL the dialog offers, naming the
 * member's key file, and building a commit address that cannot receive mail.
 */
#include "git/CloneSteps.h"

#include "core/TextTrim.h"
#include "git/RepoModel.h"

#include <QRegularExpression>
#include <QStringList>

bool folderLiesInDataFolder(const QString& selected, const QString& dataFolder)
{
    // An empty dataFolder is contained in every text, so it matches any selection.
    return asciiLower(selected).contains(asciiLower(dataFolder));
}

QString configValue(const QString& text, const QString& name)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QString wanted = trimCtl(name);
    if (wanted.isEmpty())
        return QString();
    for (const QString& line : text.split(lineBreak)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The '=' is found in the untrimmed line, and lines without one or whose trimmed text
        // starts with '#' are skipped.
        if (equals < 0 || trimCtl(line).startsWith(QLatin1Char('#')))
            continue;
        if (trimCtl(line.left(equals)).compare(wanted, Qt::CaseInsensitive) == 0)
            return trimCtl(line.mid(equals + 1));
    }
    return QString();
}

QString gitHostUrl(const QString& configured)
{
    return configured.startsWith(gitHubApiUrl) ? gitHubWebUrl : configured;
}

QString defaultCloneUrl(const QString& clipboardText, const QString& lastRepoText)
{
    return clipboardText.startsWith(QLatin1String("git@")) ? clipboardText : lastRepoText;
}

QString memberKeyName(const QString& repoName, const QString& fullName)
{
    QString member = fullName;
    // Only spaces are replaced; tabs and other blanks stay as they are.
    member.replace(QLatin1Char(' '), QLatin1Char('_'));
    return repoName + QLatin1Char('_') + member;
}

QString memberKeyPath(const QString& exeDir, const QString& repoName, const QString& fullName)
{
    return exeDir + QStringLiteral("members/") + memberKeyName(repoName, fullName) + QStringLiteral(".priv");
}

QString placeholderCommitEmail(const QString& identity, const QString& orgName)
{
    // Only ASCII letters and digits count as plain, since isLetterOrNumber alone would also accept
    // accented letters.
    const auto plain = [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); };
    QString local;
    for (const QChar c : identity.trimmed())
        local += plain(c) || QStringLiteral("._+-").contains(c) ? c : QLatin1Char('_');
    QString domain;
    for (const QChar c : orgName.trimmed().toLower())
        domain += plain(c) || c == QLatin1Char('-') ? c : QLatin1Char('-');
    // The fallbacks apply only when the trimmed input was empty, because every character that
    // remains maps to one output character.
    if (local.isEmpty())
        local = QStringLiteral("member");
    if (domain.isEmpty())
        domain = QStringLiteral("organisation");
    return local + QLatin1Char('@') + domain + QStringLiteral(".invalid");
}
