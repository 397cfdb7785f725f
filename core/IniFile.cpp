/*
 * Parses INI text into a single hash keyed by the case-folded section and key. load reads the
 * file, or falls back to an empty reader. fromText applies the parsing rules, and the read methods
 * look up that hash.
 */
#include "core/IniFile.h"

#include "core/TextFile.h"

#include <QRegularExpression>

namespace {
QString slot(const QString& section, const QString& key)
{
    // Names come from single lines, so neither part can hold a line feed, and the joined slot
    // never mixes one section's key with another's.
    return section.toCaseFolded() + QLatin1Char('\n') + key.toCaseFolded();
}
} // namespace

IniFile IniFile::load(const QString& path)
{
    const std::optional<QString> text = readTextFile(path);
    return text ? fromText(*text) : IniFile();
}

IniFile IniFile::fromText(const QString& text)
{
    IniFile ini;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QString body = text;
    // The mark is removed before splitting because trimming does not remove it, and a first line
    // "[x]" would otherwise not start with "[".
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);

    QString section;
    bool inSection = false;
    for (const QString& raw : body.split(lineBreak)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // "[ Main ]" opens section "Main"; a later "[main]" folds to the same slots, so the
            // two sections merge.
            section = line.mid(1, line.size() - 2).trimmed();
            inSection = true;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || !inSection)
            continue; // a key before any section belongs to nothing the client reads
        const QString name = slot(section, line.left(eq).trimmed());
        // The first value is kept: "a=1" followed by "a=2" in the same section leaves "1".
        if (!ini.values_.contains(name))
            ini.values_.insert(name, line.mid(eq + 1).trimmed());
    }
    return ini;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const
{
    const auto it = values_.constFind(slot(section, key));
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    const std::optional<QString> text = value(section, key);
    if (!text || text->isEmpty())
        return defaultValue;
    // Only the first character counts: "10" reads as true, while "true" and "0" read as false.
    return text->at(0) == QLatin1Char('1');
}
