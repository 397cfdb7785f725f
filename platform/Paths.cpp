/*
 * Resolves the client's own folder from an override, the environment or the binary's location, and
 * the profile folder from the environment, ending each with "/" unless empty.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

namespace {
QString& exeDirOverride()
{
    static QString value;
    return value;
}
} // namespace

QString withTrailingSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString Paths::exeDir()
{
    // The override wins over DUVAREZI_EXE_DIR, which wins over the binary's folder; a relative
    // value in the variable is made absolute against the current folder.
    if (!exeDirOverride().isEmpty())
        return exeDirOverride();
    const QString fromEnv = qEnvironmentVariable("DUVAREZI_EXE_DIR");
    if (!fromEnv.isEmpty())
        return withTrailingSlash(QDir(fromEnv).absolutePath());
    return withTrailingSlash(QCoreApplication::applicationDirPath());
}

void Paths::setExeDirOverride(const QString& dir)
{
    // An empty text clears the override, so exeDir falls back to the environment again.
    exeDirOverride() = dir.isEmpty() ? QString() : withTrailingSlash(QDir(dir).absolutePath());
}

QString Paths::profileDir()
{
    QString dir = qEnvironmentVariable("USERPROFILE");
    if (dir.isEmpty())
        dir = qEnvironmentVariable("HOME");
    return withTrailingSlash(dir);
}

} // namespace platform
