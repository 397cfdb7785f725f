/*
 * Builds a throwaway client install on disk and, while it lives, points the program's globals at
 * it: the outside addresses, the local server's port, the exe folder override and the profile
 * environment variables. The constructor saves each of these globals before changing it, and the
 * destructor puts each one back. A file problem does not stop construction; it leaves a message in
 * error_, and the last message written wins. A folder problem ends construction early. The static
 * helpers find the source tree given at build time through DUV_SOURCE_DIR.
 */
#include "tests/support/TempInstall.h"

#include "core/LocalHttpServer.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

#ifndef DUV_SOURCE_DIR
#error "testkit needs DUV_SOURCE_DIR, the source tree's root"
#endif

using platform::Paths;
using platform::withTrailingSlash;

TempInstall::TempInstall(const TempInstallOptions& options)
    : previousOutside_(outsideAddresses()), previousServerPort_(LocalHttpServer::currentPortOverride())
{
    // Nothing a test starts may reach beyond this machine, nor take the local server's real port.
    OutsideAddresses closed = previousOutside_;
    // Port 1 on loopback is the closed port, so a request fails at once instead of leaving the
    // machine; fields not set here keep their previous values.
    closed.analyticsHost = QStringLiteral("http://127.0.0.1:1");
    closed.productSite = QStringLiteral("http://127.0.0.1:1");
    closed.probeUrl = QStringLiteral("http://127.0.0.1:1/");
    closed.paymentPage = QStringLiteral("http://127.0.0.1:1/pay");
    setOutsideAddresses(closed);
    // 0 asks for a free port; the previous override was saved in the initialiser list, and the
    // destructor restores it.
    LocalHttpServer::setPortOverride(0);

    if (options.root.isEmpty()) {
        // The temporary folder and everything below it are removed when temp_ is destroyed, which
        // happens last because it is declared first.
        temp_ = std::make_unique<QTemporaryDir>();
        if (!temp_->isValid()) {
            error_ = QStringLiteral("cannot make a temporary folder: ") + temp_->errorString();
            return;
        }
        root_ = withTrailingSlash(temp_->path());
    } else {
        root_ = withTrailingSlash(QDir(options.root).absolutePath());
    }
    exeDir_ = root_ + options.exeName + QLatin1Char('/');
    dataDir_ = root_ + options.dataName + QLatin1Char('/');
    profileDir_ = root_ + options.profileName + QLatin1Char('/');
    // Every folder is tried even after one fails; error_ then names the last one that could not be
    // made.
    for (const QString& dir : {exeDir_, dataDir_, profileDir_})
        if (!QDir().mkpath(dir))
            error_ = QStringLiteral("cannot make folder ") + dir;
    // Without the folders nothing can be copied; the outside addresses and the port override stay
    // as set above until the destructor restores them.
    if (!isValid())
        return;

    // Shipped files come first, then the ini, then extraFiles, so an extra file with the same
    // relative path replaces a shipped file or the ini.
    copyShipped(options);
    if (options.ini && !writeIni(*options.ini))
        error_ = QStringLiteral("cannot write ") + exeFile(QStringLiteral("duvarezi.ini"));
    for (auto it = options.extraFiles.cbegin(); it != options.extraFiles.cend(); ++it)
        if (!writeExeFile(it.key(), it.value()))
            error_ = QStringLiteral("cannot write ") + exeFile(it.key());

    // Paths keeps no record of an earlier override; tell one apart from the natural folder.
    const QString before = Paths::exeDir();
    // Clearing the override reveals the natural folder. If that differs from `before`, then
    // `before` was an earlier override and is kept for the destructor. Example: with natural
    // /opt/app/ and override /tmp/a/, /tmp/a/ is kept; with no override both readings match and
    // nullopt stays, which the destructor turns back into no override.
    Paths::setExeDirOverride(QString());
    if (Paths::exeDir() != before)
        previousExeDirOverride_ = before;
    Paths::setExeDirOverride(exeDir_);

    // The profile folder ends in "/"; chop(1) drops it so USERPROFILE names the folder itself.
    QString profile = profileDir_;
    profile.chop(1);
    env_.set("USERPROFILE", profile);
    // Files deleted to the trash go to a trash of the install's own, never the member's.
    env_.set("XDG_DATA_HOME", profile + QStringLiteral("/.local/share"));
}

TempInstall::~TempInstall()
{
    // Restores what the constructor changed; the temporary folder goes afterwards, when temp_ is
    // destroyed.
    Paths::setExeDirOverride(previousExeDirOverride_.value_or(QString()));
    LocalHttpServer::setPortOverride(previousServerPort_);
    env_.restore();
    setOutsideAddresses(previousOutside_);
    // At the end of the install's life, reports whatever LoopbackOnly held back from leaving the
    // machine.
    const QStringList heldBack = loopbackOnly_.heldBack();
    if (!heldBack.isEmpty())
        qInfo("Kept on this machine: %s", qUtf8Printable(heldBack.join(QStringLiteral(", "))));
}

QString TempInstall::sourceDir()
{
    // DUV_SOURCE_DIR is a build-time string; the #error above stops the build when it is not
    // defined.
    return withTrailingSlash(QStringLiteral(DUV_SOURCE_DIR));
}

QString TempInstall::resourcesSourceDir()
{
    return sourceDir() + QStringLiteral("resources/");
}

QString TempInstall::fixturesDir()
{
    return sourceDir() + QStringLiteral("tests/fixtures/");
}

void TempInstall::copyShipped(const TempInstallOptions& options)
{
    // resourcesDir lets a test copy from a folder of its own; withTrailingSlash makes the
    // concatenations below hold whether or not it ends in "/".
    const QString source = withTrailingSlash(options.resourcesDir.isEmpty() ? resourcesSourceDir() : options.resourcesDir);
    const QDir translations(source + QStringLiteral("translations"));
    for (const QString& name : translations.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        if (options.languages) {
            const bool wanted = std::any_of(options.languages->cbegin(), options.languages->cend(), [&](const QString& code) {
                // A file belongs to a language when its name starts with the code and a dot: "en"
                // takes "en.hints.txt" but not "eng.hints.txt". An empty list therefore skips
                // every file.
                return name.startsWith(code + QLatin1Char('.'));
            });
            if (!wanted)
                continue;
        }
        const QString relative = QStringLiteral("translations/") + name;
        // omit is compared with the path relative to the exe folder, so translation files must be
        // named with their "translations/" prefix.
        if (!options.omit.contains(relative))
            copyOne(translations.filePath(name), relative);
    }
    const QDir top(source);
    // Only top-level .html and .txt files are copied here; other subfolders of the resources
    // folder are not.
    for (const QString& name : top.entryList({QStringLiteral("*.html"), QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
        if (!options.omit.contains(name))
            copyOne(top.filePath(name), name);
    // Translations and top-level files are appended in two passes; sorting gives copiedFiles() the
    // single sorted order it promises.
    copied_.sort();
}

void TempInstall::copyOne(const QString& from, const QString& relative)
{
    QFile in(from);
    // A failed copy is recorded in error_, but the remaining files are still copied; the failed
    // path is not added to copied_.
    if (!in.open(QIODevice::ReadOnly) || !writeExeFile(relative, in.readAll())) {
        error_ = QStringLiteral("cannot copy ") + from;
        return;
    }
    copied_.append(relative);
}

bool TempInstall::writeFile(const QString& path, const QByteArray& content)
{
    // The parent folders are made first, so a relative path with subfolders needs no preparation.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file and renames it only on commit, so a failed or short
    // write leaves nothing partial at path; a short write counts as failure.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

bool TempInstall::writeExeFile(const QString& relativePath, const QByteArray& content)
{
    return writeFile(exeDir_ + relativePath, content);
}

bool TempInstall::writeDataFile(const QString& relativePath, const QByteArray& content)
{
    return writeFile(dataDir_ + relativePath, content);
}

bool TempInstall::writeProfileFile(const QString& relativePath, const QByteArray& content)
{
    return writeFile(profileDir_ + relativePath, content);
}

bool TempInstall::writeIni(const QString& text)
{
    QString expanded = text;
    // Each folder ends in "/", so "${DATA}notes" becomes the data folder followed by notes, and
    // "WorkFolderRoot=${DATA}" names the data folder with its slash.
    expanded.replace(QLatin1String("${EXE}"), exeDir_);
    expanded.replace(QLatin1String("${DATA}"), dataDir_);
    expanded.replace(QLatin1String("${PROFILE}"), profileDir_);
    // Written as UTF-8 into the exe folder, replacing any earlier ini.
    return writeExeFile(QStringLiteral("duvarezi.ini"), expanded.toUtf8());
}
