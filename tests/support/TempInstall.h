#pragma once
#include "core/OutsideAddresses.h"
#include "tests/support/LoopbackOnly.h"
#include "tests/support/ScopedEnvironment.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

struct TempInstallOptions {
    // Language codes whose translation files ("<code>.*.txt") are copied; nullopt copies all, an
    // empty list none.
    std::optional<QStringList> languages;
    // Shipped files to leave out, relative to the exe folder ("duvarezi.html", "translations/en.hints.txt").
    QStringList omit;
    // Written as "duvarezi.ini" when set. "${EXE}", "${DATA}" and "${PROFILE}" are replaced by the
    // folders (each ending in "/").
    std::optional<QString> ini;
    // More files for the exe folder: relative path -> content.
    QMap<QString, QByteArray> extraFiles;
    // Where the folders go; empty: a temporary folder of the install's own. Must exist.
    QString root;
    // Folder names below the root.
    QString exeName = QStringLiteral("app");
    QString dataName = QStringLiteral("data");
    QString profileName = QStringLiteral("profile");
    // The shipped files' source; empty: the source tree's resources/ folder.
    QString resourcesDir;
};

// A temporary install of the client: an exe folder with the shipped files from resources/ (the
// translations, the HTML pages, the text templates; whatever exists at the time), a data folder and
// a profile folder. While it lives:
// - platform::Paths::exeDir() is the exe folder and USERPROFILE the profile folder, in which
//   XDG_DATA_HOME lies too (the trash is the install's own);
// - the outside parties (analytics, product site, probe, payment page) are a closed port on
//   127.0.0.1, requests to any other host are refused and the desktop opens nothing (LoopbackOnly);
// - the local server binds a free port instead of 9919, so that tests can run side by side.
// All are put back afterwards.
class TempInstall {
public:
    explicit TempInstall(const TempInstallOptions& options = {});
    ~TempInstall();
    TempInstall(const TempInstall&) = delete;
    TempInstall& operator=(const TempInstall&) = delete;

    // False when a folder or file could not be made; errorString() says which.
    [[nodiscard]] bool isValid() const { return error_.isEmpty(); }
    [[nodiscard]] QString errorString() const { return error_; }

    // Folders, each ending in "/".
    [[nodiscard]] QString root() const { return root_; }
    [[nodiscard]] QString exeDir() const { return exeDir_; }
    [[nodiscard]] QString dataDir() const { return dataDir_; }
    [[nodiscard]] QString profileDir() const { return profileDir_; }
    // exeDir() + name.
    [[nodiscard]] QString exeFile(const QString& name) const { return exeDir_ + name; }

    // What the install kept from leaving the machine (see LoopbackOnly).
    [[nodiscard]] QStringList heldBack() const { return loopbackOnly_.heldBack(); }

    // The shipped files copied, relative to the exe folder, sorted.
    [[nodiscard]] QStringList copiedFiles() const { return copied_; }

    // Writes a file below one of the folders, making parent folders; false on failure.
    [[nodiscard]] bool writeExeFile(const QString& relativePath, const QByteArray& content);
    [[nodiscard]] bool writeDataFile(const QString& relativePath, const QByteArray& content);
    [[nodiscard]] bool writeProfileFile(const QString& relativePath, const QByteArray& content);
    // Writes "duvarezi.ini", with the placeholders of TempInstallOptions::ini replaced.
    [[nodiscard]] bool writeIni(const QString& text);

    // The source tree, and its resources/ and tests/fixtures/ folders, each ending in "/".
    [[nodiscard]] static QString sourceDir();
    [[nodiscard]] static QString resourcesSourceDir();
    [[nodiscard]] static QString fixturesDir();

    // Writes `content` to `path`, making parent folders; false on failure.
    [[nodiscard]] static bool writeFile(const QString& path, const QByteArray& content);

private:
    void copyShipped(const TempInstallOptions& options);
    void copyOne(const QString& from, const QString& relative);

    std::unique_ptr<QTemporaryDir> temp_;
    QString root_, exeDir_, dataDir_, profileDir_;
    QStringList copied_;
    QString error_;
    ScopedEnvironment env_;
    std::optional<QString> previousExeDirOverride_;
    OutsideAddresses previousOutside_;
    std::optional<quint16> previousServerPort_;
    LoopbackOnly loopbackOnly_;
};
