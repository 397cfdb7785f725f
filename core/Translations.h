#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

// One argument of a Pascal-style format: text for %s, a whole number for %d/%u/%x.
using FmtArg = std::variant<QString, qint64>;

// Pascal Format subset: %s %d %u %x %%, optional "index:", "-", width and precision.
// Extra arguments are ignored; a missing or mismatched argument throws FormatError.
[[nodiscard]] QString pascalFormat(const QString& format, const QList<FmtArg>& args);

// The program-wide key=value table of the chosen language. Keys are matched without regard to case;
// an empty value counts as no translation.
class Translations {
public:
    // The installed table (a default one exists before any window); tests install their own.
    [[nodiscard]] static Translations& current();
    static void install(Translations* table); // nullptr restores the default table

    // Merges one file into the table (later keys replace earlier ones). False when it cannot be read.
    bool loadFile(const QString& path);
    void clear();

    [[nodiscard]] QString tr(const QString& key);
    [[nodiscard]] QString trFmt(const QString& key, const QList<FmtArg>& args);
    [[nodiscard]] QString trDefault(const QString& key, const QString& defaultText);
    [[nodiscard]] QString trOrEmpty(const QString& key);
    [[nodiscard]] QString translateServerMsg(const QString& reply);

    bool debugTransMsg = false;
    QString lastTranslatedKey;

private:
    QHash<QString, QString> table_; // case-folded key -> non-empty value
};

// Loads one translation file into the current table. When the file is missing, shows the
// "Fatal Error" dialog naming the file and the TrLanguage line, asks the application to end and
// loads nothing. `languageCode` is the TrLanguage value shown in that dialog.
bool loadTranslations(const QString& path, const QString& languageCode);

// Finds "translations/<code><suffix>" beside the executable: the exact name, else a name that
// matches without regard to case (the language code is typed by the member). Returns the path
// to use (the exact one when nothing matches).
[[nodiscard]] QString translationFilePath(const QString& code, const QString& suffix);

// Shorthands on the current table. Inside QObject subclasses call them as ::tr(...), since the
// class's own tr() would hide this one.
[[nodiscard]] QString tr(const QString& key);
[[nodiscard]] QString trFmt(const QString& key, const QList<FmtArg>& args);
[[nodiscard]] QString trDefault(const QString& key, const QString& defaultText);
[[nodiscard]] QString trOrEmpty(const QString& key);
[[nodiscard]] QString translateServerMsg(const QString& reply);
