/*
 * Normalises the watched folder once at construction and checks it when started. The platform's
 * watcher does the watching.
 */
#include "watcher/DirectoryWatcher.h"

#include <QFileInfo>

TDirectoryWatcher::TDirectoryWatcher(TDirectoryWatcherSettings settings) : settings_(std::move(settings))
{
    settings_.directory = withDelimiter(settings_.directory);
}

QString TDirectoryWatcher::withDelimiter(const QString& folder)
{
    // Either separator counts as a delimiter. An empty folder stays empty, so Start refuses it.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

void TDirectoryWatcher::Start()
{
    // isDir() follows links.
    if (settings_.directory.isEmpty() || !QFileInfo(settings_.directory).isDir())
        throw EDirectoryWatcher(QStringLiteral("TDirectoryWatcher: No or invalid folder"));
}
