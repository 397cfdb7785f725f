#include "git/IgnoreList.h"

#include "git/NameChecks.h"
#include "git/Regex.h"
#include "git/RepoFileCache.h"

#include <QList>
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
    // Each file event reads the file again; the text rarely changed since the last time.
    thread_local std::pair<QString, QStringList> last;
    if (!last.first.isNull() && last.first == text)
        return last.second;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // A final line break ends the last line; it does not begin another one.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    last = {text, lines};
    return lines;
}

namespace {

// The lines of one ignore file made ready for matching. Every file event matches its name against
// the whole file, and compiling a line's expression costs far more than matching it; and since most
// names match no line, one look with all the lines at once settles most names.
struct IgnoreSet {
    QStringList lines;
    struct Pattern {
        QString text; // the line trimmed
        QRegularExpression rx;
    };
    QList<Pattern> patterns; // the lines that are neither blank nor comments, in order
    QList<Pattern> refused;  // those the engine refused
    QRegularExpression any;  // every accepted line at once; unused when not valid
};

IgnoreSet makeIgnoreSet(const QStringList& lines)
{
    IgnoreSet set;
    set.lines = lines;
    QStringList accepted;
    for (const QString& line : lines) {
        const QString pattern = trimCtl(line);
        if (pattern.isEmpty() || pattern.startsWith(QLatin1Char('#')))
            continue;
        const QString regex = wildcardToRegex(pattern);
        IgnoreSet::Pattern compiled{pattern, compileRegex(regex)};
        if (compiled.rx.isValid())
            accepted.append(QStringLiteral("(?:") + regex + QLatin1Char(')'));
        else
            set.refused.append(compiled);
        set.patterns.append(std::move(compiled));
    }
    if (!accepted.isEmpty())
        set.any = compileRegex(accepted.join(QLatin1Char('|')));
    return set;
}

// The sets of the ignore files matched last, on this thread.
const IgnoreSet& ignoreSetOf(const QStringList& lines)
{
    constexpr qsizetype capacity = 8;
    thread_local QList<IgnoreSet> recent;
    for (qsizetype i = 0; i < recent.size(); ++i) {
        if (recent.at(i).lines == lines) {
            if (i > 0)
                recent.move(i, 0);
            return recent.constFirst();
        }
    }
    if (recent.size() >= capacity)
        recent.removeLast();
    recent.prepend(makeIgnoreSet(lines));
    return recent.constFirst();
}

} // namespace

bool matchesIgnoreLines(const QString& name, const QStringList& lines, const BadPatternReport& badPattern)
{
    // A copy: telling a refused line may lead to another ignore file being matched meanwhile.
    const IgnoreSet set = ignoreSetOf(lines);
    // Matched by no line: every refused line was passed over on the way.
    if (set.any.isValid() && !set.any.match(name).hasMatch()) {
        if (badPattern)
            for (const IgnoreSet::Pattern& refused : set.refused)
                badPattern(refused.text, refused.rx.errorString());
        return false;
    }
    // The first line that matches ends the search: only the refused lines before it are told.
    for (const IgnoreSet::Pattern& pattern : set.patterns) {
        if (!pattern.rx.isValid()) {
            if (badPattern)
                badPattern(pattern.text, pattern.rx.errorString());
            continue;
        }
        if (pattern.rx.match(name).hasMatch())
            return true;
    }
    return false;
}
