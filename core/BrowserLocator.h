#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// Finds the Chromium-based browser that opens the web application in app mode: the "BrowserPath"
// setting ("any" or an existing file) first, then Chrome, Chromium, Brave and Edge, each by its
// program names on the search path and then at its usual install path.
class BrowserLocator {
public:
    // Searches the folders of PATH as it is at the time of each call.
    BrowserLocator() = default;

    // Folders to search in place of PATH.
    void setSearchPath(const QStringList& folders) { searchPath_ = folders; }
    // A folder that stands for "/" in the usual install paths.
    void setInstallRoot(const QString& root) { installRoot_ = root; }

    // The setting when it is "any" or names an existing file, else Chrome, else Chromium; empty
    // when none is found.
    [[nodiscard]] QString findBrowserPath(const QString& browserPathSetting) const;
    // Brave ("brave") or Edge ("edge"); empty when not found or unknown.
    [[nodiscard]] QString findAppPath(const QString& browser) const;
    // Everything in order: findBrowserPath, then Brave, then Edge.
    [[nodiscard]] QString find(const QString& browserPathSetting) const;

private:
    [[nodiscard]] QString findOne(const QStringList& programs, const QStringList& installPaths) const;

    std::optional<QStringList> searchPath_;
    QString installRoot_;
};

// The locator the client uses (tests point it at their own folders and put a fresh one back).
[[nodiscard]] BrowserLocator& browserLocator();
