/*
 * Keeps the key-to-text table of the chosen language and answers lookups from it. loadTranslations
 * fills the current table file by file; each key=value line is merged over what earlier files set.
 * The free functions forward to whichever table is installed, or to a built-in default one. A
 * lookup that finds nothing returns the key itself, and trDefault and trOrEmpty rely on that to
 * tell a miss from a hit. translateServerMsg pulls a code out of a server reply and looks it up
 * under an "smsg" prefix.
 */
#include "core/Translations.h"

#include "core/Dialogs.h"
#include "core/TextFile.h"
#include "platform/AppControl.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Holds the table set by install(); while it is null, current() answers with its default table.
Translations*& installedTable()
{
    static Translations* table = nullptr;
    return table;
}

const QString kMarker = QStringLiteral("/smsg/");
} // namespace

Translations& Translations::current()
{
    // Exists from the first use on, which is before any window is made.
    static Translations defaultTable;
    Translations* table = installedTable();
    return table ? *table : defaultTable;
}

void Translations::install(Translations* table)
{
    installedTable() = table;
}

bool Translations::loadFile(const QString& path)
{
    const std::optional<QString> content = readTextFile(path);
    if (!content)
        return false;
    const QString& text = *content;
    // Splitting on '\n' alone leaves a '\r' at the end of CRLF lines; trimmed() removes it
    // together with the blanks.
    for (const QStringView raw : QStringView(text).split(QLatin1Char('\n'))) {
        const QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Only the first '=' splits the line, so a value may hold '=' itself: "a=b=c" maps key "a"
        // to "b=c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // Keys are stored case-folded, so tr() finds "MSG011" and "msg011" alike.
        const QString key = line.left(eq).trimmed().toString().toCaseFolded();
        QString value = line.mid(eq + 1).trimmed().toString();
        // A literal backslash followed by n in the file becomes a CRLF line break in the text.
        value.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
        // An empty value counts as no translation, also over an earlier file's value.
        if (value.isEmpty())
            table_.remove(key);
        else
            table_.insert(key, value);
    }
    return true;
}

void Translations::clear()
{
    table_.clear();
    lastTranslatedKey.clear();
}

QString Translations::tr(const QString& key)
{
    // A blank or whitespace-only key looks up the entry named "empty", giving an empty string when
    // no file defines it.
    if (key.trimmed().isEmpty())
        return table_.value(QStringLiteral("empty"));
    const auto it = table_.constFind(key.toCaseFolded());
    // A miss returns the key unchanged and leaves lastTranslatedKey as it was.
    if (it == table_.constEnd())
        return key;
    lastTranslatedKey = key;
    // With debugTransMsg on, key "k" with text "Saved" comes back as "Saved", two line breaks,
    // then "(k)".
    if (debugTransMsg)
        return *it + QStringLiteral("\n\n(") + key + QLatin1Char(')');
    return *it;
}

QString Translations::trFmt(const QString& key, const QList<FmtArg>& args)
{
    return pascalFormat(tr(key), args);
}

QString Translations::trDefault(const QString& key, const QString& defaultText)
{
    const QString text = tr(key);
    // A text equal to its own key cannot be told from a miss, so it also yields defaultText.
    return text == key ? defaultText : text;
}

QString Translations::trOrEmpty(const QString& key)
{
    const QString text = tr(key);
    return text == key ? QString() : text;
}

QString Translations::translateServerMsg(const QString& reply)
{
    // The first "/smsg/<code>/" whose code is not empty and holds no "/".
    QString code;
    // The search resumes one character past each marker, so a marker with an empty code, as in
    // "/smsg//", is passed over; a marker with no closing '/' ends the search with no code.
    for (qsizetype at = reply.indexOf(kMarker); at >= 0; at = reply.indexOf(kMarker, at + 1)) {
        const qsizetype start = at + kMarker.size();
        const qsizetype end = reply.indexOf(QLatin1Char('/'), start);
        if (end < 0)
            break;
        if (end > start) {
            code = reply.mid(start, end - start);
            break;
        }
    }
    if (code.isEmpty())
        return reply;

    const QString key = QStringLiteral("smsg") + code;
    const QString text = tr(key);
    if (text != key)
        return text;
    // The code comes from the server: it is removed as literal text, never read as a pattern.
    QString rest = reply;
    // remove() drops every occurrence: "Denied /smsg/42/" with no "smsg42" entry becomes "Denied
    // ".
    rest.remove(kMarker + code + QLatin1Char('/'), Qt::CaseSensitive);
    return rest;
}

bool loadTranslations(const QString& path, const QString& languageCode)
{
    Translations& table = Translations::current();
    if (!QFileInfo(path).isFile()) {
        const QString text =
            QStringLiteral("The translation file ./translations/%1 was not found. The application will quit.\n\n"
                           "In duvarezi.ini, change the line\n    TrLanguage=%2\nto a language code whose "
                           "translation file is present in the translations folder, then restart the application.")
                .arg(QFileInfo(path).fileName(), languageCode);
        dialogs().messageBox(DlgIcon::Warning, QStringLiteral("Fatal Error"), text, {DlgButton::Ok});
        // This only asks the application to end; FormCreate checks terminateRequested at its end
        // and reports the request to its caller.
        platform::AppControl::requestTerminate();
        return false;
    }
    // A file that exists but cannot be read returns false without any dialog.
    return table.loadFile(path);
}

QString translationFilePath(const QString& code, const QString& suffix)
{
    const QString folder = platform::Paths::exeDir() + QStringLiteral("translations/");
    const QString name = code + suffix;
    const QString exact = folder + name;
    if (QFileInfo::exists(exact))
        return exact;
    // Hidden files are listed too and names are tried in sorted order, so the first
    // case-insensitive match wins.
    const QStringList candidates = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& candidate : candidates) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return folder + candidate;
    }
    return exact;
}

QString tr(const QString& key)
{
    // Each shorthand looks up current() on every call, so a table installed later takes effect at
    // once.
    return Translations::current().tr(key);
}

QString trFmt(const QString& key, const QList<FmtArg>& args)
{
    return Translations::current().trFmt(key, args);
}

QString trDefault(const QString& key, const QString& defaultText)
{
    return Translations::current().trDefault(key, defaultText);
}

QString trOrEmpty(const QString& key)
{
    return Translations::current().trOrEmpty(key);
}

QString translateServerMsg(const QString& reply)
{
    return Translations::current().translateServerMsg(reply);
}
