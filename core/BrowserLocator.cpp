/*
 * Finds the executable of a Chromium-based browser. The "BrowserPath" setting is used first when
 * it is "any" or an existing file, then Chrome, then Chromium, then Brave, then Edge. Each browser
 * is looked for by its program names in the search folders and then at its fixed install paths.
 * The search folders are an injected list, or else PATH as read at that call. The install paths
 * may be rebased under an install root. browserLocator() hands out one shared instance, so
 * settings made on it hold for every later caller.
 */
#include "core/BrowserLocator.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// `key` is matched against the names callers pass. `programs` are bare names looked up in folders.
// `installPaths` are absolute paths checked directly.
struct Browser {
    const char* key;
    QStringList programs;
    QStringList installPaths;
};

const QList<Browser>& browsers()
{
    static const QList<Browser> list = {
        {"chrome",
         {QStringLiteral("google-chrome-stable"), QStringLiteral("google-chrome")},
         {QStringLiteral("/opt/google/chrome/chrome")}},
        {"chromium",
         {QStringLiteral("chromium"), QStringLiteral("chromium-browser")},
         {QStringLiteral("/usr/lib/chromium/chromium")}},
        {"brave",
         {QStringLiteral("brave-browser"), QStringLiteral("brave")},
         {QStringLiteral("/opt/brave.com/brave/brave")}},
        {"edge",
         {QStringLiteral("microsoft-edge-stable"), QStringLiteral("microsoft-edge")},
         {QStringLiteral("/opt/microsoft/msedge/msedge")}},
    };
    return list;
}

// Linear search that gives nullptr for an unknown key; findAppPath relies on that, while
// findBrowserPath only asks for keys present in the table.
const Browser* browser(const QString& key)
{
    for (const Browser& b : browsers())
        if (key == QLatin1String(b.key))
            return &b;
    return nullptr;
}

} // namespace

QString BrowserLocator::findOne(const QStringList& programs, const QStringList& installPaths) const
{
    // A set search path replaces PATH entirely rather than adding to it; empty PATH entries are
    // dropped.
    const QStringList folders =
        searchPath_.value_or(QString::fromLocal8Bit(qgetenv("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts));
    // An empty list would make Qt search the system's PATH after all.
    for (const QString& program : programs) {
        const QString found = folders.isEmpty() ? QString() : QStandardPaths::findExecutable(program, folders);
        if (!found.isEmpty())
            return found;
    }
    // Install paths are tried only after every program name failed in every folder. With a root of
    // "/r", "/opt/google/chrome/chrome" becomes "/r/opt/google/chrome/chrome".
    for (const QString& path : installPaths) {
        const QFileInfo file(installRoot_.isEmpty() ? path : QDir::cleanPath(installRoot_ + path));
        if (file.isFile() && file.isExecutable())
            return file.filePath();
    }
    return {};
}

QString BrowserLocator::findBrowserPath(const QString& browserPathSetting) const
{
    // "any" comes back as is although it names no file. An existing file is taken without an
    // executable check. A setting naming no file is ignored and the search goes on.
    if (browserPathSetting == QLatin1String("any") || (!browserPathSetting.isEmpty() && QFileInfo(browserPathSetting).isFile()))
        return browserPathSetting;
    for (const char* key : {"chrome", "chromium"}) {
        const Browser* b = browser(QLatin1String(key));
        const QString found = findOne(b->programs, b->installPaths);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString BrowserLocator::findAppPath(const QString& key) const
{
    const Browser* b = browser(key);
    return b ? findOne(b->programs, b->installPaths) : QString();
}

QString BrowserLocator::find(const QString& browserPathSetting) const
{
    // Brave is tried only when neither the setting, Chrome nor Chromium gave a path, and Edge only
    // when Brave also failed.
    QString path = findBrowserPath(browserPathSetting);
    if (path.isEmpty())
        path = findAppPath(QStringLiteral("brave"));
    if (path.isEmpty())
        path = findAppPath(QStringLiteral("edge"));
    return path;
}

BrowserLocator& browserLocator()
{
    static BrowserLocator locator;
    return locator;
}
