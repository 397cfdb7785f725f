#include "core/UserFiles.h"

#include "core/AppErrors.h"
#include "core/Dialogs.h"
#include "core/ServiceClient.h"
#include "core/TextFile.h"
#include "core/TextTrim.h"
#include "core/Translations.h"
#include "platform/AppControl.h"
#include "platform/Paths.h"
#include "platform/SecretFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The profile folder ending in "/", or empty after telling the member and asking the program to end.
QString profileFolderOrEnd()
{
    const QString folder = platform::Paths::profileDir();
    if (folder.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg010")));
        platform::AppControl::requestTerminate();
    }
    return folder;
}

// The Git scripts read these files: one that is missing or stale makes them fail later for no
// reason the member could see, so the member hears of it now.
bool tellNotWritten(const QString& path, const QString& name, const QString& reason)
{
    serviceLog(QStringLiteral("Could not write ") + name + QStringLiteral(": ") + reason);
    showMsg(trFmt(QStringLiteral("msg670"), {path, reason}));
    return false;
}

bool writeUserBytes(const QByteArray& bytes, const QString& name)
{
    const QString folder = profileFolderOrEnd();
    if (folder.isEmpty())
        return false;
    QString error;
    if (platform::writeSecretFile(folder + name, bytes, &error))
        return true;
    return tellNotWritten(folder + name, name, error);
}

} // namespace

bool writeStringToUserFile(const QString& text, const QString& name)
{
    return writeUserBytes(text.toUtf8(), name);
}

bool copyFileToUserFile(const QString& sourcePath, const QString& name)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        const QString folder = profileFolderOrEnd();
        if (folder.isEmpty())
            return false;
        return tellNotWritten(folder + name, name, sourcePath + QStringLiteral(": ") + source.errorString());
    }
    return writeUserBytes(source.readAll(), name);
}

void appendToSessionFile(const QString& text)
{
    const QString folder = platform::Paths::profileDir();
    if (folder.isEmpty())
        return;
    const QString path = folder + QStringLiteral(".zav-git-token");
    QFile file(path);
    // A link there is not ours: neither read through it nor replace it.
    if (QFileInfo(path).isSymLink() || !file.open(QIODevice::ReadOnly))
        return;
    const QString content = QString::fromUtf8(file.readAll());
    file.close();
    const QString firstLine = content.section(QRegularExpression(QStringLiteral("\r\n|\r|\n")), 0, 0);
    if (firstLine.split(QLatin1Char(',')).size() != 3)
        return;
    writeStringToUserFile(trimCtl(firstLine) + trimCtl(text), QStringLiteral(".zav-git-token"));
}

QString readFileToString(const QString& path)
{
    QString error;
    const std::optional<QString> text = readTextFile(path, &error);
    if (!text)
        throw AppError(QStringLiteral("Cannot open file \"") + path + QStringLiteral("\": ") + error);
    return *text;
}

void deleteSessionFiles()
{
    const QString profile = platform::Paths::profileDir();
    if (profile.isEmpty())
        return;
    for (const char* name : {".zav-sshpriv-key", ".zav-git-token", ".zav-pb-token"}) {
        const QString path = profile + QString::fromLatin1(name);
        if (QFileInfo::exists(path))
            QFile::remove(path);
    }
}
