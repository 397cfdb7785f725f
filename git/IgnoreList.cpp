#include "git/IgnoreList.h"

#include "git/NameChecks.h"
#include "git/Regex.h"
#include "git/RepoModel.h"

#include <QFileInfo>
#include <QRegularExpression>

QString wildcardToRegex(const QString& pattern)
{
    QString rx = QStringLiteral("^");
    for (const QChar c : pattern) {
        switch (c.unicode()) {
        case '*':
            rx += QStringLiteral(".*");
            break;
        case '?':
            rx += QLatin1Char('.');
            break;
        case '.':
        case '\\':
        case '[':
        case ']':
        case '(':
        case ')':
        case '$':
        case '+':
        case '^':
            rx += QLatin1Char('\\');
            rx += c;
            break;
        default:
            rx += c;
        }
    }
    rx += QLatin1Char('$');
    return rx;
}

std::optional<QStringList> readIgnoreFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const QString text = readRepoFile(path);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // A final line break ends the last line; it does not begin another one.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

bool matchesIgnoreLines(const QString& name, const QStringList& lines, const BadPatternReport& badPattern)
{
    for (const QString& line : lines) {
        const QString pattern = trimCtl(line);
        if (pattern.isEmpty() || pattern.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpression rx = compileRegex(wildcardToRegex(pattern));
        if (!rx.isValid()) {
            if (badPattern)
                badPattern(pattern, rx.errorString());
            continue;
        }
        if (rx.match(name).hasMatch())
            return true;
    }
    return false;
}
