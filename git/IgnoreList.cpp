#include "git/IgnoreList.h"

#include "git/NameChecks.h"
#include "git/Regex.h"
#include "git/RepoFileCache.h"
#include "git/RepoModel.h"

#include <QHash>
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
    const std::optional<QString> read = repoFileCache().read(path);
    if (!read)
        return std::nullopt;
    const QString& text = *read;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // A final line break ends the last line; it does not begin another one.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

namespace {

// Every file event matches its name against each line of the ignore file, and compiling a line's
// expression costs far more than matching it: each thread keeps the expressions it compiled.
QRegularExpression ignoreExpression(const QString& pattern)
{
    constexpr qsizetype capacity = 1024;
    thread_local QHash<QString, QRegularExpression> compiled;
    if (const auto kept = compiled.constFind(pattern); kept != compiled.cend())
        return *kept;
    if (compiled.size() >= capacity)
        compiled.clear();
    return *compiled.insert(pattern, compileRegex(wildcardToRegex(pattern)));
}

} // namespace

bool matchesIgnoreLines(const QString& name, const QStringList& lines, const BadPatternReport& badPattern)
{
    for (const QString& line : lines) {
        const QString pattern = trimCtl(line);
        if (pattern.isEmpty() || pattern.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpression rx = ignoreExpression(pattern);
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
