#pragma once
#include <QHash>
#include <QString>

#include <optional>

// A small reader for "duvarezi.ini". QSettings cannot read it: its section and key names are
// case-sensitive there, commas split values, ";" cuts values and backslashes are escapes.
// Rules: a leading UTF-8 BOM is ignored; lines are trimmed; empty lines and lines starting with ";"
// or "#" are skipped; "[name]" opens a section (repeated sections merge); "key=value" splits at the
// first "=", both sides trimmed; section and key names match without regard to case; the first
// occurrence of a key wins; values are kept as written (quotes, commas, backslashes).
class IniFile {
public:
    IniFile() = default;
    // A missing or unreadable file gives an empty reader (every lookup falls back to its default).
    [[nodiscard]] static IniFile load(const QString& path);
    [[nodiscard]] static IniFile fromText(const QString& text);

    [[nodiscard]] std::optional<QString> value(const QString& section, const QString& key) const;
    // Missing key -> defaultValue.
    [[nodiscard]] QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Missing key or empty value -> defaultValue; otherwise true exactly when the value begins with "1".
    [[nodiscard]] bool readBool(const QString& section, const QString& key, bool defaultValue) const;

private:
    QHash<QString, QString> values_; // "section\nkey", both case-folded
};
