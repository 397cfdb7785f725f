#pragma once
#include <QString>

class IniFile;

// The values of "duvarezi.ini" as the client uses them, read once at start.
struct SettingsValues {
    QString trLanguage;
    bool debugTransMsg = false;
    QString workFolderRoot; // full path ending in "/"
    bool workFolderWarn = true;
    QString systemApiUrl;   // ends in "/"
    QString gitSys;
    QString dashboardUrl;
    QString browserPath;
    QString infoHtml;
    bool autoReadNotes = true;
    bool lockOnLaunch = false;
    bool greeting = true;
    QString greetMessage;
    QString helpSite;
    QString saasHelpSite;
    bool launchOnlyExe = true;
    bool pauseCapture = false;
    bool countRepo = true;
    bool showHints = false;
    bool showStatusHints = false;
    bool showFloatingHints = false;

    friend bool operator==(const SettingsValues&, const SettingsValues&) = default;
};

// The language code alone ("System"/"TrLanguage", default "ml"): the translations are loaded
// before the other settings are read.
[[nodiscard]] QString readTrLanguage(const IniFile& ini);

// Every setting, in the table's reading order, with its default; `exeDir` ends in "/".
// Values are kept as written: "\" is a legal name character here and is never rewritten.
[[nodiscard]] SettingsValues readSettings(const IniFile& ini, const QString& exeDir);

// A data folder value made full (relative values resolve against the current folder), ending in "/".
[[nodiscard]] QString expandWorkFolder(const QString& value);

// Appends "/" unless the URL already ends with one.
[[nodiscard]] QString withFinalSlash(const QString& url);
