#include "core/BrowserProfile.h"

#include "platform/PrivateFolder.h"
#include "platform/SecretFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace {

// The history database with the files SQLite keeps beside it.
const QStringList kHistoryFiles{QStringLiteral("History"), QStringLiteral("History-journal"),
                                QStringLiteral("History-wal"), QStringLiteral("History-shm")};
// Chromium keeps its session files in "Sessions/" since version 100, before that in these.
const QStringList kOldSessionFiles{QStringLiteral("Current Session"), QStringLiteral("Current Tabs"),
                                   QStringLiteral("Last Session"), QStringLiteral("Last Tabs")};

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool removeFile(const QString& path, QString* error)
{
    QFile file(path);
    if (file.remove() || (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()))
        return true;
    return fail(error, path + QStringLiteral(": ") + file.errorString());
}

QString defaultFolder(const QString& folder)
{
    return folder + QStringLiteral("/Default/");
}

// The preferences of the profile as a JSON object; empty when there are none yet. A file that is
// no JSON object goes aside as "Preferences.bad". Nullopt, with `error` set, when it cannot be read.
std::optional<QJsonObject> readPreferences(const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return QJsonObject();
    // Only a plain file is read: opening a named pipe would wait for a writer.
    if (!info.isFile()) {
        fail(error, path + QStringLiteral(": not a plain file"));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, path + QStringLiteral(": ") + file.errorString());
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    file.close();
    if (document.isObject())
        return document.object();
    const QString bad = path + QStringLiteral(".bad");
    if (!removeFile(bad, error))
        return std::nullopt;
    if (!file.rename(bad)) {
        fail(error, path + QStringLiteral(": ") + file.errorString());
        return std::nullopt;
    }
    return QJsonObject();
}

} // namespace

bool prepareBrowserProfile(const QString& folder, QString* error, bool* folderMade)
{
    QString reason;
    const bool made = platform::makeOwnerOnlyFolder(folder, &reason);
    if (folderMade)
        *folderMade = made;
    if (!made)
        return fail(error, folder + QStringLiteral(": ") + reason);
    const QString profile = defaultFolder(folder);
    if (!platform::makeOwnerOnlyFolder(profile, &reason))
        return fail(error, profile + QStringLiteral(": ") + reason);

    const QString path = profile + QStringLiteral("Preferences");
    std::optional<QJsonObject> preferences = readPreferences(path, error);
    if (!preferences)
        return false;
    QJsonObject history = preferences->value(QStringLiteral("history")).toObject();
    if (history.value(QStringLiteral("saving_disabled")) != QJsonValue(true)) {
        // Kept while the browser still saved history: every visit of the dashboard, password and all.
        for (const QString& name : kHistoryFiles)
            if (!removeFile(profile + name, error))
                return false;
        history.insert(QStringLiteral("saving_disabled"), true);
        preferences->insert(QStringLiteral("history"), history);
        if (!platform::writeSecretFile(path, QJsonDocument(*preferences).toJson(QJsonDocument::Compact), &reason))
            return fail(error, path + QStringLiteral(": ") + reason);
    }
    return forgetBrowserSessions(folder, error);
}

bool forgetBrowserSessions(const QString& folder, QString* error)
{
    const QString profile = defaultFolder(folder);
    const QString sessions = profile + QStringLiteral("Sessions");
    if (!QDir(sessions).removeRecursively())
        return fail(error, sessions + QStringLiteral(": could not be removed"));
    for (const QString& name : kOldSessionFiles)
        if (!removeFile(profile + name, error))
            return false;
    return true;
}
