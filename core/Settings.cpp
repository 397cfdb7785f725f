/*
 * Reads the client's settings from an ini file into one SettingsValues, each key under its section
 * with a default for when it is absent. Only two values are reshaped after reading: the data
 * folder is made absolute, cleaned and given a final "/", and the service API URL is given a final
 * "/". Every other value is kept exactly as read. The language is also readable on its own,
 * without the rest.
 */
#include "core/Settings.h"

#include "BuildInfo.h"
#include "core/IniFile.h"

#include <QDir>

namespace {
// The section names: "System" holds most keys, "Work" the data folder, its warning and automatic
// note reading, and "Browser" the browser path.
const QString kSystem = QStringLiteral("System");
const QString kWork = QStringLiteral("Work");
const QString kBrowser = QStringLiteral("Browser");
} // namespace

QString readTrLanguage(const IniFile& ini)
{
    return ini.readString(kSystem, QStringLiteral("TrLanguage"), QStringLiteral("ml"));
}

QString withFinalSlash(const QString& url)
{
    return url.endsWith(QLatin1Char('/')) ? url : url + QLatin1Char('/');
}

QString expandWorkFolder(const QString& value)
{
    // cleanPath drops the final separator, so it is put back after the expansion.
    return withFinalSlash(QDir::cleanPath(QDir::current().absoluteFilePath(value)));
}

SettingsValues readSettings(const IniFile& ini, const QString& exeDir)
{
    SettingsValues s;
    s.trLanguage = readTrLanguage(ini);
    s.debugTransMsg = ini.readBool(kSystem, QStringLiteral("DebugTransMsg"), false);
    // An empty value would make the file system's root the data folder (watched, listed and
    // offered to every Git action); it means "not set", so the default applies.
    QString workFolder = ini.readString(kWork, QStringLiteral("WorkFolderRoot"), QString());
    if (workFolder.isEmpty())
        workFolder = exeDir + QStringLiteral("data");
    s.workFolderRoot = expandWorkFolder(workFolder);
    s.workFolderWarn = ini.readBool(kWork, QStringLiteral("WorkFolderWarn"), true);
    // The slash is added after the default is chosen, so a value read from the file and the
    // built-in default both end in "/".
    s.systemApiUrl = withFinalSlash(ini.readString(kSystem, QStringLiteral("SystemAPIurl"),
                                                   QString::fromUtf8(buildinfo::defaultSystemApiUrl)));
    s.gitSys = ini.readString(kSystem, QStringLiteral("GitSys"), QStringLiteral("Gitlab"));
    s.dashboardUrl = ini.readString(kSystem, QStringLiteral("Dashboardurl"), QString::fromUtf8(buildinfo::defaultDashboardUrl));
    s.browserPath = ini.readString(kBrowser, QStringLiteral("BrowserPath"), QString());
    // The default Info page is a file beside the executable, built the same way as the default
    // data folder.
    s.infoHtml = ini.readString(kSystem, QStringLiteral("InfoHTML"), exeDir + QStringLiteral("defaultOffice.html"));
    s.autoReadNotes = ini.readBool(kWork, QStringLiteral("AutoReadNotes"), true);
    s.lockOnLaunch = ini.readBool(kSystem, QStringLiteral("LockOnLaunch"), false);
    s.greeting = ini.readBool(kSystem, QStringLiteral("Greeting"), true);
    s.greetMessage = ini.readString(kSystem, QStringLiteral("GreetMessage"), QString());
    s.helpSite = ini.readString(kSystem, QStringLiteral("HelpSite"), QString::fromUtf8(buildinfo::defaultHelpSite));
    s.saasHelpSite = ini.readString(kSystem, QStringLiteral("SaaSHelpSite"), QString::fromUtf8(buildinfo::defaultSaasHelpSite));
    s.launchOnlyExe = ini.readBool(kSystem, QStringLiteral("LaunchOnlyExe"), true);
    s.pauseCapture = ini.readBool(kSystem, QStringLiteral("pauseCapture"), false);
    s.countRepo = ini.readBool(kSystem, QStringLiteral("CountRepo"), true);
    s.showHints = ini.readBool(kSystem, QStringLiteral("ShowHints"), false);
    s.showStatusHints = ini.readBool(kSystem, QStringLiteral("ShowStatusHints"), false);
    s.showFloatingHints = ini.readBool(kSystem, QStringLiteral("ShowFloatingHints"), false);
    return s;
}
